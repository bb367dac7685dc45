/*
 * Plays an authentication by scheduling a one-shot timer that sets the local player from the
 * configured outcome and then reports to the caller.
 */
#include "net/SimulatedGamesSignInService.h"

namespace idlerig {

SimulatedGamesSignInService::SimulatedGamesSignInService(Timers& timers, Settings settings)
    : _timers(timers), _settings(std::move(settings)) {}

void SimulatedGamesSignInService::Authenticate(std::function<void(bool)> callback) {
    ++_calls;
    _pending += _timers.Once(_settings.answerDelaySeconds, [this, callback = std::move(callback)] {
        // The outcome is read when the timer fires, so settings changed during the wait still
        // count; the delay is fixed at the call.
        switch (_settings.outcome) {
        case Outcome::SignedIn:
            _userId = _settings.playerId;
            _userName = _settings.userName;
            break;
        case Outcome::Unusable:
            _userId = "1000";
            _userName.clear();
            break;
        case Outcome::Failed:
            _userId.clear();
            _userName.clear();
            break;
        }
        // Runs after the ids are set, so the callback can read them. Unusable also reports
        // success.
        if (callback)
            callback(_settings.outcome != Outcome::Failed);
    });
}

} // namespace idlerig
