#pragma once
// Stand-in for the social SDK: initialises after a delay (succeeding or not, as configured),
// optionally covering the game with its own interface for a while, and records the app events it
// receives. Answers through the main loop's timers. Main thread only.

#include "engine/Timers.h"
#include "net/ISocialSdk.h"

#include <string>
#include <vector>

namespace idlerig {

class SimulatedSocialSdk final : public ISocialSdk {
public:
    struct Settings {
        double initDelaySeconds = 0.3;
        bool initSucceeds = true;
        double coverSeconds = 0; // > 0: hides the game for this long during initialisation
    };

    SimulatedSocialSdk(Timers& timers, Settings settings);
    explicit SimulatedSocialSdk(Timers& timers) : SimulatedSocialSdk(timers, Settings{}) {}

    bool IsInitialized() const override { return _initialized; }
    void Init(std::function<void()> onInitComplete,
              std::function<void(bool isGameShown)> onHideUnity) override;
    void ActivateApp() override { _events.push_back("activate_app"); }
    void LogPurchase(float amount, const std::string& currency,
                     const std::map<std::string, std::string>& parameters) override;

    Settings& GetSettings() { return _settings; }
    // App events received, e.g. "activate_app", "purchase 4.99 USD sku=gems_100".
    const std::vector<std::string>& Events() const { return _events; }
    int InitCalls() const { return _initCalls; }

private:
    Timers& _timers;
    Settings _settings;
    bool _initialized = false;
    int _initCalls = 0;
    std::vector<std::string> _events;
    CompositeSubscription _pending;
};

} // namespace idlerig
