#pragma once
// Stand-in for the platform's games sign-in service: answers an authentication after a delay,
// succeeding with the configured player, succeeding with the unusable id "1000", or failing.
// Answers through the main loop's timers. Main thread only.

#include "engine/Timers.h"
#include "net/IGamesSignInService.h"

#include <string>

namespace idlerig {

class SimulatedGamesSignInService final : public IGamesSignInService {
public:
    enum class Outcome { SignedIn, Unusable, Failed };
    struct Settings {
        double answerDelaySeconds = 0.5;
        Outcome outcome = Outcome::SignedIn;
        std::string playerId = "g07734189";
        std::string userName = "Player";
    };

    SimulatedGamesSignInService(Timers& timers, Settings settings);
    explicit SimulatedGamesSignInService(Timers& timers) : SimulatedGamesSignInService(timers, Settings{}) {}

    void Activate() override { _activated = true; }
    void Authenticate(std::function<void(bool succeeded)> callback) override;
    std::string LocalUserId() const override { return _userId; }
    std::string LocalUserName() const override { return _userName; }

    Settings& GetSettings() { return _settings; }
    bool IsActivated() const { return _activated; }
    int AuthenticateCalls() const { return _calls; }

private:
    Timers& _timers;
    Settings _settings;
    bool _activated = false;
    int _calls = 0;
    std::string _userId;
    std::string _userName;
    CompositeSubscription _pending;
};

} // namespace idlerig
