// The built-in player's habits, seen through what the game did for it: it plays only by taps on the
// real screens against the development server, so each test checks the game's answer (a booster
// applied, a warp credited, gems spent, a contest's state entered and left, a reset made) rather
// than the player's own bookkeeping.

#include "../screens/DevServerProxy.h"
#include "../screens/PopupsFixture.h"

#include "mining/IMinerManager.h"
#include "net/ApiInterface.h"
#include "net/Messages.h"
#include "numbers/Utils.h"
#include "persistence/AvailableBoosterResponse.h"
#include "shell/AutoPlayer.h"
#include "ui/NavigationSystem.h"

#include <functional>
#include <iterator>
#include <vector>

namespace idlerig::testing {
namespace {

// Habits with everything optional switched off: the player only taps its lines and buys.
AutoPlayerHabits Only(const std::function<void(AutoPlayerHabits&)>& enable) {
    AutoPlayerHabits habits;
    habits.adBooster = habits.adTimeSkip = habits.welcomeBackAd = habits.clickBooster = false;
    habits.gemBoosters = habits.contests = habits.resets = false;
    enable(habits);
    return habits;
}

// This-run BTC that brings `investors` with the server's default coefficients:
// 150 x sqrt(btc x 10^-14).
LargeNumber BtcFor(double investors) {
    const double root = investors / 150;
    return LargeNumber(root * root * 1e14);
}

// The player's waits are bounded generously (180 s of real time): a whole contest with its reward
// takes about 40 s in the sanitizer build on a busy machine, and only a fault comes near the bound.
class AutoPlayerTest : public PopupsTest {
protected:
    void TearDown() override {
        player.reset(); // its timer lives on the game's loop
        PopupsTest::TearDown();
    }
    // A player past the tutorial whose first line has a bot, back at the main scene (the bot makes
    // the time skip, the warps and the welcome-back popup available).
    void StartWithABot(const std::string& address) {
        StartPastTutorial(address);
        Line(0).SetAutomaticMiner(true);
        app->Controller()->ForceSaveData();
        PumpFor(0.5);
        loop->NotifyQuit();
        PumpFor(1.0);
        Launch({562, 1218}, address);
        ASSERT_TRUE(ReachMainScene());
        ASSERT_TRUE(PumpUntil([this] { return app->RequestsInFlight() == 0; }));
        PumpFor(0.3);
        if (IsShown("CustomAdPopup")) {
            Tap("CustomAdPopup/CloseButton");
            Step(0.5);
        }
        ASSERT_TRUE(Line(0).IsAutoMiner());
    }
    void Play(AutoPlayerHabits habits) { player = std::make_unique<AutoPlayer>(*app, *screens, habits); }
    const AutoPlayerCounts& Counts() const { return player->Counts(); }
    bool NothingOpen() const { return Main().Navigation().navigationStack.empty(); }
    std::string StateName() const { return Player().GetLastUserResponse()->user->current_state_name; }
    // The user record read again: the server's gem balance, now also the game's.
    int ServerGems() {
        int pushes = 0;
        auto counting = Player().UserResponseSubject.Subscribe([&](const auto&) { ++pushes; });
        Player().TryToGetMe();
        EXPECT_TRUE(PumpUntil([&] { return pushes > 0; }));
        return Player().PremiumCredits().Value();
    }
    // The coefficients of the boosters the miner manager applies from now on.
    std::shared_ptr<std::vector<float>> RecordBoosters() {
        auto applied = std::make_shared<std::vector<float>>();
        boosters = Main().MinerManager().onBoosterAppliedSubject().Subscribe(
            [applied](const std::shared_ptr<FiniteBooster>& b) { applied->push_back(b->coof); });
        return applied;
    }

    std::unique_ptr<DevServerProxy> proxy;
    std::unique_ptr<AutoPlayer> player;
    Subscription boosters;
};

TEST_F(AutoPlayerTest, AdsWatchedToTheirEndBringTheBoosterAndTheTimeWarpOnce) {
    StartWithABot(server->BaseAddress());
    const auto applied = RecordBoosters();
    LargeNumber warped;
    auto warps = Main().MinerManager().GetSkipMinedResult().Subscribe(
        [&](const LargeNumber& btc) { warped = warped + btc; });
    const LargeNumber lifetimeBefore = Player().GetLifetimeBtc();
    Play(Only([](AutoPlayerHabits& h) { h.adBooster = h.adTimeSkip = true; }));

    // Done when the game has answered both: the booster applied, the warp mined, the popups closed.
    ASSERT_TRUE(PumpUntil([&] { return !applied->empty() && warped > LargeNumber() && NothingOpen(); }, 180));
    EXPECT_EQ(Counts().adBoosters, 1);
    EXPECT_EQ(Counts().timeSkips, 1);
    ASSERT_EQ(Events("watched_ads").size(), 2u);
    EXPECT_EQ(Events("watched_ads")[0]["type"], "Boost2X");
    EXPECT_EQ(Events("watched_ads")[1]["type"], "TimeSkip");
    ASSERT_EQ(applied->size(), 1u);
    EXPECT_FLOAT_EQ(applied->front(), 2.0F);
    EXPECT_GT(warped, LargeNumber());
    EXPECT_FALSE(Player().GetLifetimeBtc() < lifetimeBefore + warped) << "the warp's BTC reached the balance";
    EXPECT_FALSE(IsActive("SkipButton")) << "the time skip cools down";
    EXPECT_TRUE(IsActive("SkipDescText"));

    // The booster runs and the warp cools down: the player leaves both buttons alone.
    PumpFor(10);
    EXPECT_EQ(Events("clicked_ads_booster").size(), 1u);
    EXPECT_EQ(Events("clicked_ads_time_skip").size(), 1u);
    EXPECT_EQ(Counts().adBoosters, 1);
    EXPECT_TRUE(NothingOpen());
}

TEST_F(AutoPlayerTest, TheTapBoosterIsTappedOnceWhenReadyAndLeftToRunOut) {
    // A slow server: the booster starts only with its answer, many frames after the tap.
    proxy = std::make_unique<DevServerProxy>(*server);
    StartPastTutorial(proxy->BaseAddress());
    proxy->Delay("/api/v2/users/click_booster_cooldown", 0.5);
    Play(Only([](AutoPlayerHabits& h) { h.clickBooster = true; }));
    ASSERT_TRUE(PumpUntil([&] { return IsActive("ClickBoosterButton/ActivePanel"); }));
    EXPECT_EQ(Counts().clickBoosters, 1);
    EXPECT_EQ(TextOf("ClickBoosterButton/TitleText"), "boost");
    Step(14.0);
    EXPECT_EQ(TextOf("ClickBoosterButton/TitleText"), "boost");
    // Its 15 s, not one half second more (each tap while it runs would add one).
    Step(1.5);
    EXPECT_EQ(TextOf("ClickBoosterButton/TitleText"), "boost cooldown");
    EXPECT_EQ(Counts().clickBoosters, 1);
}

// A request the game does not wait for (the leaderboard that follows each upload) holds nothing
// back: the tap booster is tapped while it is out, so the tap's moment does not depend on the network.
TEST_F(AutoPlayerTest, TheTapBoosterDoesNotWaitForABackgroundRequest) {
    proxy = std::make_unique<DevServerProxy>(*server);
    StartPastTutorial(proxy->BaseAddress());
    proxy->Delay("/api/v2/events/leaderboards", 6);
    Player().TryToGetLeaderboards();
    Play(Only([](AutoPlayerHabits& h) { h.clickBooster = true; }));
    ASSERT_TRUE(PumpUntil([&] { return IsActive("ClickBoosterButton/ActivePanel"); }, 5));
    EXPECT_EQ(Counts().clickBoosters, 1);
    EXPECT_GT(app->RequestsInFlight(), 0u) << "the leaderboard is still out";
}

TEST_F(AutoPlayerTest, BackFromAnAbsenceItWatchesTheWelcomeBackAdForThreeTimesTheEarnings) {
    proxy = std::make_unique<DevServerProxy>(*server);
    StartWithABot(proxy->BaseAddress());
    Play(Only([](AutoPlayerHabits& h) { h.welcomeBackAd = true; }));
    loop->NotifyBackground();
    PumpFor(0.2);
    proxy->AdvanceClock(3630); // an hour away
    const LargeNumber lifetimeBefore = Player().GetLifetimeBtc();
    loop->NotifyReturn();
    ASSERT_TRUE(PumpUntil([&] { return IsShown("WelcomeBackPopup"); }));
    const LargeNumber mined = Playground().LastOfflineResult();
    ASSERT_GT(mined, LargeNumber());

    // Three times the offline amount, and a little the bot mined meanwhile.
    const auto gained = [&] { return (Player().GetLifetimeBtc() - lifetimeBefore).Standard(); };
    ASSERT_TRUE(PumpUntil([&] { return gained() >= 3 * mined.Standard() * 0.999 && NothingOpen(); }, 180));
    EXPECT_EQ(Counts().welcomeBackAds, 1);
    ASSERT_EQ(Events("offline_earnings_claimed").size(), 1u);
    EXPECT_EQ(Events("offline_earnings_claimed")[0]["type"], "ads");
    EXPECT_LE(gained(), 3 * mined.Standard() * 1.05);
}

TEST_F(AutoPlayerTest, KeptItemsAreUsedAndTheGemsBuyTheDearestBoosterTheyPayFor) {
    StartWithABot(server->BaseAddress());
    const std::string user = std::to_string(Player().GetLastUserResponse()->user->id);
    server->Admin({"grant-gems", "--user", user, "--amount", "120"});
    // A one-day warp kept for later (30 gems); 90 left: the x5 booster (90), not the x10 (160).
    bool kept = false;
    app->Api().BuyBooster(21, [&](std::shared_ptr<AvailableBoosterResponse>) { kept = true; }, {});
    ASSERT_TRUE(PumpUntil([&] { return kept; }));
    ASSERT_EQ(ServerGems(), 90);
    Player().FetchMarket();
    PumpFor(0.5);
    const auto applied = RecordBoosters();
    Play(Only([](AutoPlayerHabits& h) { h.gemBoosters = true; }));

    ASSERT_TRUE(PumpUntil(
        [&] { return Counts().keptItemsUsed == 1 && Counts().shopBoosters == 1 && NothingOpen(); }, 180));
    ASSERT_EQ(Events("purchased_time_warp").size(), 1u);
    ASSERT_EQ(Events("purchased_booster").size(), 1u);
    EXPECT_EQ(Events("purchased_booster")[0]["price"], 90);
    ASSERT_EQ(applied->size(), 1u);
    EXPECT_FLOAT_EQ(applied->front(), 5.0F);
    EXPECT_EQ(ServerGems(), 0);
    // No gems and nothing kept: the shop is left alone.
    const auto visits = Events("shop_showed").size();
    PumpFor(5);
    EXPECT_EQ(Events("shop_showed").size(), visits);
}

// Joined, played a while and left; once it has ended, its reward claimed and the reward's kept
// boosters and warps used (place 1: 30 gems, two one-day warps, one five-day warp, three x5).
TEST_F(AutoPlayerTest, AContestIsVisitedOnceAndItsRewardClaimedAndUsed) {
    // Contests only by the admin command, so the test knows one runs.
    server = std::make_unique<DevServerProcess>(nlohmann::json{{"contest", {{"auto_schedule", false}}}});
    const std::string out = server->Admin({"contest-start", "--duration", "300"});
    ASSERT_NE(out.find("contest "), std::string::npos) << out;
    const std::string contest = std::to_string(std::stoi(out.substr(out.find("contest ") + 8)));
    StartWithABot(server->BaseAddress());
    Play(Only([](AutoPlayerHabits& h) {
        h.contests = h.gemBoosters = true;
        h.contestVisitAfter = 20;
        h.contestVisitSeconds = 30;
    }));
    PumpFor(10);
    EXPECT_EQ(StateName(), "default") << "not before the time played it waits for";

    ASSERT_TRUE(PumpUntil([&] { return StateName() == contest && CardsShown(); }, 180));
    const double entered = player->PlayedSeconds();
    // It plays there: the contest's own lines.
    ASSERT_TRUE(PumpUntil([&] { return Line(0).GetMinerCount().Value() > 1; }));
    ASSERT_TRUE(PumpUntil([&] { return StateName() == "default" && CardsShown(); }, 180));
    EXPECT_NEAR(player->PlayedSeconds() - entered, 30, 5);
    ASSERT_EQ(Events("joined_event").size(), 1u);
    ASSERT_EQ(Events("switch_to_state").size(), 1u);
    EXPECT_EQ(Events("switch_to_state")[0]["state_name"], "default");
    PumpFor(5);
    EXPECT_EQ(StateName(), "default") << "one visit a contest";
    EXPECT_EQ(Counts().contestVisits, 1);

    const auto applied = RecordBoosters(); // by the main game's scene, loaded again
    server->Admin({"contest-finish"});
    Step(300 - player->PlayedSeconds()); // the game's countdown to the contest's end
    ASSERT_TRUE(PumpUntil(
        [&] { return Events("purchased_time_warp").size() == 3 && !applied->empty() && NothingOpen(); },
        180));
    EXPECT_EQ(Counts().rewardsClaimed, 1);
    EXPECT_EQ(Counts().keptItemsUsed, 4);
    EXPECT_EQ(ServerGems(), 30);
    // Of the three x5 boosters one runs; the others wait for its end.
    PumpFor(3);
    ASSERT_EQ(applied->size(), 1u);
    EXPECT_FLOAT_EQ(applied->front(), 5.0F);
    EXPECT_EQ(Counts().shopBoosters, 0) << "30 gems buy no booster (the cheapest is 40)";
}

// The reset is taken when it brings at least ten investors and at least doubles the profit factor
// (prestigeCoef 0.2: as many more as 1 / 0.2 = 5 on top of those owned), and not one investor sooner.
TEST_F(AutoPlayerTest, ItResetsForInvestorsWhenTheResetDoublesItsProfitFactor) {
    StartPastTutorial(server->BaseAddress());
    Play(Only([](AutoPlayerHabits& h) { h.resets = true; }));
    struct Case {
        double waitsAt, resetsAt; // expected investors: too few, enough
        double owned;             // after the reset
    };
    const Case cases[] = {{9.5, 10.2, 10}, {14.5, 15.2, 25}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Player().AddMinedAmount(BtcFor(c.waitsAt));
        PumpFor(3);
        EXPECT_EQ(Counts().resets, static_cast<std::int32_t>(i)) << c.waitsAt << " expected: a reset";
        Player().AddMinedAmount(BtcFor(c.resetsAt) - Player().GetThisRunBtc());
        ASSERT_TRUE(ReachNextMainScene()) << c.resetsAt << " expected: no reset";
        EXPECT_EQ(Player().PrestigeAmount().Value(), LargeNumber(c.owned));
        EXPECT_EQ(Player().GetThisRunBtc(), LargeNumber());
    }
    EXPECT_EQ(Counts().resets, 2);
    EXPECT_EQ(Events("presige_performed").size(), 2u);
}

TEST_F(AutoPlayerTest, ItExchangesByHandWhenOnlyUsdAndBtcTogetherPayTheNextStepAndKeepsAutoExchangeOn) {
    StartPastTutorial(server->BaseAddress());
    if (Player().IsAutoExchange().Value()) {
        Tap("AutoExchangeToggle"); // switched off
        Step(0.5);
    }
    ASSERT_FALSE(Player().IsAutoExchange().Value());
    Play(Only([](AutoPlayerHabits&) {}));
    // BTC worth one and a half of the next rig, no USD for it.
    Player().ExchangeCurrentBitcoins();
    const LargeNumber usd = Player().UsdAmount().Value();
    const auto& card = *Playground().MinerPresenters().front();
    Player().AddMinedAmount(Utils::ExchangeUsdToBtc(card.rigsCost * 1.5 - usd));
    const auto rigs = Line(0).GetMinerCount().Value();

    PumpFor(1.0); // well within the automatic exchange's 5 s
    EXPECT_TRUE(Player().IsAutoExchange().Value()) << "switched on again";
    EXPECT_GE(Counts().manualExchanges, 1);
    EXPECT_EQ(Events("quick_exchnage_clicked").size(), static_cast<std::size_t>(Counts().manualExchanges));
    EXPECT_GT(Line(0).GetMinerCount().Value(), rigs);
}

} // namespace
} // namespace idlerig::testing
