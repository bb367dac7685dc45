#pragma once
// The built-in player. Every quarter second of game time it plays as a person would, only by
// tapping the screens' views by name through the input layer, so every autoplay run exercises the
// real screens. Its habits, in the order it minds them:
//   - an ad on screen: it watches it to the end, then closes it ("RewardedAd/AdCloseButton");
//   - a tutorial step showing: it taps the highlighted control;
//   - a plan of taps under way (menu, entry, buy): the next tap, one a turn, the screens'
//     animations between; a tap that stays impossible for a few turns drops the plan;
//   - a popup or screen on top: the welcome-back popup's offer ("WatchAdButton", three times the
//     earnings for an ad), a reward claimed ("ClaimButton"), or it is sent away (its call to action,
//     OK or close button);
//   - then, in the main game: it taps the rigs of the idle lines without a bot, switches
//     auto-exchange on ("AutoExchangeToggle"), taps the tap booster when it is ready
//     ("ClickBoosterButton"), and buys the cheapest next step again and again while its money
//     pays: a rig or a new line on its card, an upgrade or a bot through the menu and their
//     screens, exchanging by hand ("HeaderRoot/ExchangeButton") when the USD alone cannot pay the
//     step but USD and BTC together can;
//   - and then one of: an ad for the profit booster when none runs ("BoostButton", then
//     "InfoPopup/CtaButton"), or for the time skip when it shows ("SkipButton"); kept boosters and
//     warps used (a claimed contest reward's show once the shop is opened) or the dearest shop
//     booster its gems pay for bought ("ShopButton", then
//     "ShopScreen/BoostShopButton<id>/ActiveButton"); the running contest visited once after the
//     first hour ("ContestButton", "ContestScreen/JoinButton"; about ten minutes later
//     "ContestScreen/SwitchStateButton" back to the main game); a reset for investors when the
//     reset at least doubles its profit factor;
//   - in a contest it only taps its lines and buys.
// The economy report (idlerig-economy-report) models these habits; keep the two the same.
// Main thread only; it acts only while the main scene is loaded; the app and the screens must
// outlive it.

#include "numbers/LargeNumber.h"
#include "reactive/Subscription.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace idlerig {

class GameApp;
class UiScene;
class View;
class WindowedScreens;

struct AutoPlayerHabits {
    bool adBooster = true;            // an ad for the profit booster whenever none runs
    bool adTimeSkip = true;           // an ad for the time skip whenever it shows
    bool welcomeBackAd = true;        // the welcome-back popup's ad for three times the earnings
    bool clickBooster = true;         // one tap on the tap booster whenever it is ready
    bool gemBoosters = true;          // kept items used at once, the dearest booster the gems pay for
    bool contests = true;             // one visit of each running contest
    double contestVisitAfter = 3600;  // game seconds played before the first visit
    double contestVisitSeconds = 600; // game seconds played in the contest
    bool resets = true;               // reset for investors when it pays
    double minimumInvestors = 10;     // the smallest reset taken
};

// What the player did, for the run's summary.
struct AutoPlayerCounts {
    std::int32_t taps = 0;
    std::int32_t purchases = 0; // rigs, lines, upgrades, bots
    std::int32_t resets = 0;
    std::int32_t manualExchanges = 0;
    std::int32_t adBoosters = 0, timeSkips = 0, welcomeBackAds = 0; // ads watched to the end
    std::int32_t clickBoosters = 0;
    std::int32_t shopBoosters = 0, keptItemsUsed = 0; // bought with gems / used from the kept ones
    std::int32_t contestVisits = 0;
    std::int32_t rewardsClaimed = 0;
};

class AutoPlayer {
public:
    static constexpr double ActSeconds = 0.25;
    static constexpr int PlanPatience = 12;         // turns a planned tap may wait for its view
    static constexpr int MostPurchasesAnAct = 1000; // it buys while it can pay; this only bounds it

    AutoPlayer(GameApp& app, WindowedScreens& screens, AutoPlayerHabits habits = {});
    void Act();

    const AutoPlayerCounts& Counts() const { return _counts; }
    std::int32_t Purchases() const { return _counts.purchases; }
    std::int32_t Resets() const { return _counts.resets; }
    std::int32_t Taps() const { return _counts.taps; }
    double PlayedSeconds() const { return _played; } // game time it has spent in the main scene

private:
    enum class Intent {
        Purchase,
        Reset,
        AdBooster,
        TimeSkip,
        WelcomeBackAd,
        ShopBooster,
        KeptItem,
        LookInShop,
        JoinContest,
        LeaveContest
    };

    // A step of the economy: one more rig of a line, a line unlocked, its next upgrade, its bot.
    struct Step {
        enum class Kind { Rig, Unlock, Upgrade, Bot };
        Kind kind = Kind::Rig;
        std::size_t line = 0;
        LargeNumber usd;
    };
    // The views of a line's card and of its offers in the menu's screens.
    struct LinePaths {
        std::string activate, buy, unlock, upgrade, bot;
    };

    bool Tap(UiScene& ui, View* view); // a player's tap; false when it cannot be made
    bool Tap(UiScene& ui, const std::string& path);
    static bool Usable(const View* view);
    static bool Shows(const View* view);
    // A view built with the main scene and kept as long as it (the panels, the cards): looked up
    // once a scene.
    View* Stable(UiScene& ui, const std::string& path);
    void Plan(Intent intent, std::vector<std::string> taps);

    bool WatchAd(UiScene& ui);
    bool FollowTutorial(UiScene& ui);
    bool FollowPlan(UiScene& ui);
    bool AnswerPopups(UiScene& ui);
    void MineIdleLines(UiScene& ui);
    void SwitchAutoExchangeOn(UiScene& ui);
    void TapClickBooster(UiScene& ui);
    bool WatchAdsForBoosters(UiScene& ui);
    bool SpendGems(UiScene& ui);
    bool VisitContest(UiScene& ui);
    bool LeaveContestWhenDone();
    bool ResetForInvestorsWhenItPays();
    void BuyCheapestSteps(UiScene& ui);
    std::optional<Step> CheapestStep(const std::vector<std::size_t>& failed) const;
    bool Take(UiScene& ui, const Step& step); // true: bought now; false: a plan started, or refused
    bool InContest() const;

    GameApp& _app;
    WindowedScreens& _screens;
    AutoPlayerHabits _habits;
    AutoPlayerCounts _counts;
    std::vector<LinePaths> _paths; // by line, in the generators' order
    std::unordered_map<std::string, View*> _stable;
    const UiScene* _stableScene = nullptr;
    std::int32_t _stableLoad = -1;
    Subscription _timer;
    std::vector<std::string> _plan; // taps still to make, first first; "A|B": whichever is usable
    Intent _planIntent = Intent::Purchase;
    int _planWaits = 0;
    Intent _adFor = Intent::AdBooster;        // what the ad on screen was asked for
    int _popupWaits = 0;                      // turns spent waiting on the popup on top
    const void* _marketAtShopVisit = nullptr; // the catalogue seen when the shop was last visited
    bool _lookInShop = false;                 // a reward claimed: its kept items show in the shop
    double _played = 0;
    std::int32_t _visitedContest = -1;   // id of the contest visited
    double _contestEnteredAt = -1;       // played seconds when the contest's state was entered
    double _clickBoosterTappedAt = -1e9; // played seconds of the last tap that asked for the booster
};

} // namespace idlerig
