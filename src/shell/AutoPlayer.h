#pragma once
// A simple built-in player for the headless game. Every quarter second of game time it acts as a
// person would, through the same operations the screens use: taps the idle lines without a bot,
// exchanges BTC when auto-exchange is off, buys the cheapest affordable next step (a rig, a new
// line, an upgrade or a bot), and resets for investors once that at least doubles them.
// Main thread only; it acts only while the main scene is loaded.

#include "reactive/Subscription.h"

#include <cstdint>

namespace idlerig {

class GameApp;

class AutoPlayer {
public:
    static constexpr double ActSeconds = 0.25;

    explicit AutoPlayer(GameApp& app);
    void Act();

    std::int32_t Purchases() const { return _purchases; }
    std::int32_t Resets() const { return _resets; }

private:
    void BuyBestNext();
    void ResetForInvestorsWhenItPays();

    GameApp& _app;
    Subscription _timer;
    std::int32_t _purchases = 0;
    std::int32_t _resets = 0;
};

} // namespace idlerig
