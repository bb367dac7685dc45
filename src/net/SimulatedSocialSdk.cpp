/*
 * Init announces the cover at once, then leaves the rest to timers held in _pending: one shows the
 * game again, the other settles the outcome. Purchases and activations are recorded as text
 * whether or not initialisation has succeeded.
 */
#include "net/SimulatedSocialSdk.h"

#include <fmt/format.h>

namespace idlerig {

SimulatedSocialSdk::SimulatedSocialSdk(Timers& timers, Settings settings)
    : _timers(timers), _settings(settings) {}

void SimulatedSocialSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity) {
    ++_initCalls;
    if (_settings.coverSeconds > 0 && onHideUnity) {
        onHideUnity(false);
        _pending += _timers.Once(_settings.coverSeconds, [onHideUnity] { onHideUnity(true); });
    }
    _pending += _timers.Once(_settings.initDelaySeconds, [this, onInitComplete = std::move(onInitComplete)] {
        // Read when the timer fires, so a change through GetSettings() during the delay still
        // counts. onInitComplete runs on failure too.
        if (_settings.initSucceeds)
            _initialized = true;
        if (onInitComplete)
            onInitComplete();
    });
}

void SimulatedSocialSdk::LogPurchase(float amount, const std::string& currency,
                                     const std::map<std::string, std::string>& parameters) {
    std::string event = fmt::format("purchase {} {}", amount, currency);
    for (const auto& [name, value] : parameters)
        event += fmt::format(" {}={}", name, value);
    _events.push_back(std::move(event));
}

} // namespace idlerig
