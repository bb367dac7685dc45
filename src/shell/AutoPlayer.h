#pragma once
// A simple built-in player for the headless game. Every quarter second of game time it plays as a
// person would, by tapping the screens' views by name through the input layer (so every autoplay
// run exercises the real screens): it closes the popup on top, taps the rigs of the idle lines
// without a bot, taps the header's exchange button while auto-exchange is off, and buys the cheapest
// affordable next step: a rig or a new line on its card, an upgrade or a bot. It resets for
// investors once that at least doubles them.
// The screens it needs but that are not built yet are reached through the operation their button
// would run (PlayerData, the generators), until a view of that name exists:
//   "ExchangeButton" (header), "UpgradeButton<MinerType>/BuyUpgradeButton" (upgrades screen),
//   "BotsButton<MinerType>/BuyBotButton" (bots screen), "ResetButton" (investors screen).
// Main thread only; it acts only while the main scene is loaded.

#include "reactive/Subscription.h"

#include <cstdint>
#include <string>

namespace idlerig {

class GameApp;
class UiScene;
class WindowedScreens;

class AutoPlayer {
public:
    static constexpr double ActSeconds = 0.25;
    static constexpr double AutoExchangeSeconds = 5.0; // the header's auto-exchange period

    AutoPlayer(GameApp& app, WindowedScreens& screens);
    void Act();

    std::int32_t Purchases() const { return _purchases; }
    std::int32_t Resets() const { return _resets; }
    std::int32_t Taps() const { return _taps; }

private:
    bool Tap(UiScene& ui, const std::string& path); // a player's tap; true when the view took it
    bool Usable(UiScene& ui, const std::string& path) const;
    void ClosePopups(UiScene& ui);
    void MineIdleLines(UiScene& ui);
    void Exchange(UiScene& ui);
    void BuyBestNext(UiScene& ui);
    void ResetForInvestorsWhenItPays(UiScene& ui);

    GameApp& _app;
    WindowedScreens& _screens;
    Subscription _timer;
    std::int32_t _purchases = 0;
    std::int32_t _resets = 0;
    std::int32_t _taps = 0;
    double _lastAutoExchange = 0; // game time of the last exchange standing in for the header's
};

} // namespace idlerig
