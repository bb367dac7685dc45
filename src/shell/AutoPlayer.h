#pragma once
// A simple built-in player for the headless game. Every quarter second of game time it plays as a
// person would, only by tapping the screens' views by name through the input layer, so every
// autoplay run exercises the real screens:
//   - a tutorial step showing: it taps the highlighted control;
//   - a screen or popup open: it goes on with what it opened it for, or closes it (its call to
//     action, OK or close button);
//   - otherwise it taps the rigs of the idle lines without a bot, the header's exchange button
//     while auto-exchange is off, and buys the cheapest affordable next step: a rig or a new line
//     on its card, an upgrade ("MenuButton", "MenuScreen/UpgradesButton",
//     "UpgradeScreen/UpgradeButton<MinerType>/BuyUpgradeButton") or a bot (the same through
//     "MenuScreen/BotsButton" and "BotsScreen/BotsButton<MinerType>/BuyBotButton"); and it resets
//     for investors ("MenuScreen/WhaleInvestorsButton", "InvestorsScreen/RestartButton", then the
//     confirmation's "InfoPopup/CtaButton") once that at least doubles them.
// A plan of several taps (menu, entry, buy) goes one tap per turn, the screens' animations
// between; a tap that stays impossible for a few turns drops the plan.
// Main thread only; it acts only while the main scene is loaded.

#include "reactive/Subscription.h"

#include <cstdint>
#include <string>
#include <vector>

namespace idlerig {

class GameApp;
class UiScene;
class WindowedScreens;

class AutoPlayer {
public:
    static constexpr double ActSeconds = 0.25;
    static constexpr int PlanPatience = 12; // turns a planned tap may wait for its view

    AutoPlayer(GameApp& app, WindowedScreens& screens);
    void Act();

    std::int32_t Purchases() const { return _purchases; }
    std::int32_t Resets() const { return _resets; }
    std::int32_t Taps() const { return _taps; }

private:
    bool Tap(UiScene& ui, const std::string& path); // a player's tap; false when it cannot be made
    bool Usable(UiScene& ui, const std::string& path) const;
    bool FollowTutorial(UiScene& ui);
    bool FollowPlan(UiScene& ui);
    bool ClosePopups(UiScene& ui);
    void MineIdleLines(UiScene& ui);
    void Exchange(UiScene& ui);
    void BuyBestNext(UiScene& ui);
    bool ResetForInvestorsWhenItPays();

    GameApp& _app;
    WindowedScreens& _screens;
    Subscription _timer;
    std::vector<std::string> _plan; // taps still to make, first first
    int _planWaits = 0;
    bool _planIsReset = false;
    std::int32_t _purchases = 0;
    std::int32_t _resets = 0;
    std::int32_t _taps = 0;
};

} // namespace idlerig
