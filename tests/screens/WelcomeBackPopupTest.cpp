// The welcome-back popup after an absence (the server's clock moved on while the app was in the
// background): the amount mined offline counted up and the time away, the offer of three times the
// amount, and its three ways out: the ad watched (the time-warp reward popup adds twice the amount
// more), the ad closed early (nothing more), and no ad loaded (the button waits, greyed, until one
// is). Each closing opens the house ad the sign-in brought.

#include "PopupsFixture.h"

#include "engine/SceneManager.h"
#include "numbers/Utils.h"
#include "screens/welcomeback/WelcomeBackPopup.h"
#include "services/ApplovinManager.h"
#include "services/SimulatedAdsService.h"
#include "ui/Image.h"
#include "ui/NavigationSystem.h"

#include <fmt/format.h>

namespace idlerig::testing {
namespace {

class WelcomeBackPopupTest : public PopupsTest {
protected:
    void SetUp() override {
        PopupsTest::SetUp();
        proxy = std::make_unique<DevServerProxy>(*server);
        StartPastTutorial(proxy->BaseAddress());
        // A line with a bot mines while the player is away.
        Line(1).Own();
        Line(1).SetAutomaticMiner(true);
        app->Controller()->ForceSaveData();
        PumpFor(0.5);
    }
    // The app goes to the background for an hour of the server's time and comes back. Meanwhile
    // the frame loop runs `loopSeconds` (a desktop window's loop goes on while it is hidden).
    void BeAwayForAnHour(double loopSeconds = 0) {
        loop->NotifyBackground();
        Step(loopSeconds);
        PumpFor(0.2);
        proxy->AdvanceClock(3630); // "1h 0m" whatever second the last save fell on
        lifetimeBefore = Player().GetLifetimeBtc();
        loop->NotifyReturn();
        ASSERT_TRUE(PumpUntil([&] { return IsShown("WelcomeBackPopup"); }));
        mined = Playground().LastOfflineResult();
        ASSERT_TRUE(mined > LargeNumber());
        Step(WelcomeBackPopup::CountSeconds + 0.1);
    }
    ApplovinManager& Ads() const { return *app->Container().Resolve<ApplovinManager>(); }
    // Within a hundredth of the expected amount (the bot line goes on mining a little meanwhile).
    static bool Near(const LargeNumber& actual, const LargeNumber& expected) {
        return (actual - expected).Standard() < expected.Standard() * 0.01 &&
               (expected - actual).Standard() < expected.Standard() * 0.01;
    }
    void CloseHouseAd() {
        ASSERT_TRUE(PumpUntil([&] { return IsShown("CustomAdPopup"); })) << "the house ad follows the popup";
        Tap("CustomAdPopup/CloseButton");
        Step(0.5);
    }

    std::unique_ptr<DevServerProxy> proxy;
    LargeNumber lifetimeBefore, mined;
};

TEST_F(WelcomeBackPopupTest, TheAdWatchedToItsEndTriplesTheOfflineEarnings) {
    BeAwayForAnHour();
    EXPECT_TRUE(Near(Player().GetLifetimeBtc() - lifetimeBefore, mined))
        << "credited once on return: " << Player().GetLifetimeBtc() - lifetimeBefore << " for " << mined;
    EXPECT_EQ(TextOf("WelcomeBackPopup/TimeSpent"), "1h 0m");
    EXPECT_EQ(TextOf("WelcomeBackPopup/OfflineEarningsNumber"), fmt::format("{:.2f}", mined.coefficient));
    EXPECT_TRUE(TextOf("WelcomeBackPopup/OfflineEarningsDescription").ends_with(" BTC"));
    EXPECT_EQ(TextOf("WelcomeBackPopup/WatchAdForMoney"),
              fmt::format("Watch Ad for <color=#CB36FF><font=\"Tomorrow-SemiBold\">{}",
                          Utils::LNToString(mined * 3.0, 4)));
    ASSERT_EQ(Events("offline_popup_showed").size(), 1u);
    EXPECT_EQ(Events("offline_popup_showed")[0]["time_offline"], "1h 0m");
    EXPECT_EQ(Events("offline_popup_showed")[0]["btc_earned"], mined.ToString());
    EXPECT_EQ(TextOf("WelcomeBackPopup/CtaText"), WelcomeBackPopup::claimX3);
    EXPECT_TRUE(IsUsable("WelcomeBackPopup/WatchAdButton"));
    EXPECT_TRUE(IsActive("WelcomeBackPopup/PlayIcon"));
    Screenshot("welcome_back.png");

    // A double tap, both in one frame (the next frame the ad covers the popup): one ad.
    View* watch = Find("WelcomeBackPopup/WatchAdButton");
    ASSERT_NE(watch, nullptr);
    EXPECT_TRUE(ViewPath::Tap(Ui(), *watch));
    EXPECT_TRUE(ViewPath::Tap(Ui(), *watch));
    Step(0.1);
    ASSERT_NE(app->AdsSimulator().ShownAd(), nullptr);
    app->AdsSimulator().CompleteShownAd();
    ASSERT_TRUE(PumpUntil([&] { return IsShown("InfoPopup"); }));
    Step(0.5);
    EXPECT_FALSE(IsShown("WelcomeBackPopup"));
    EXPECT_EQ(TextOf("InfoPopup/Title"), "EnJOY YOUR x3 earnings!");
    ASSERT_EQ(Events("watched_ads").size(), 1u);
    EXPECT_EQ(Events("watched_ads")[0]["type"], "welcomeBackAdsKey");
    Tap("InfoPopup/CtaButton");
    Step(0.5);
    EXPECT_TRUE(Near(Player().GetLifetimeBtc() - lifetimeBefore, mined * 3.0)) << "three times in all";
    ASSERT_EQ(Events("offline_earnings_claimed").size(), 1u);
    EXPECT_EQ(Events("offline_earnings_claimed")[0]["type"], "ads");
    CloseHouseAd();
    EXPECT_TRUE(Main().Navigation().navigationStack.empty()) << "every popup closed through the stack";
}

TEST_F(WelcomeBackPopupTest, TheWholeAbsenceCountsThoughTheLoopRanOnWhileAway) {
    BeAwayForAnHour(130); // two ticks of the minute's save timer while away
    EXPECT_EQ(TextOf("WelcomeBackPopup/TimeSpent"), "1h 0m");
}

TEST_F(WelcomeBackPopupTest, AnAdWatchedWhileTheGameReloadsEndsWithoutThePopup) {
    BeAwayForAnHour();
    Tap("WelcomeBackPopup/WatchAdButton");
    Step(0.1);
    ASSERT_NE(app->AdsSimulator().ShownAd(), nullptr);
    const auto loads = app->MainSceneLoads();
    app->SceneManager().LoadScene(Scenes::LoadingScene); // a contest's end switches the game meanwhile
    ASSERT_TRUE(PumpUntil([&] { return app->MainSceneLoads() > loads && CardsShown(); }));
    const LargeNumber lifetime = Player().GetLifetimeBtc();
    Step(15.5); // the reward comes after the popup has gone with its scene
    Tap("RewardedAd/AdCloseButton");
    PumpFor(0.5);
    EXPECT_TRUE(Near(Player().GetLifetimeBtc(), lifetime)) << "a popup that has gone gave its reward";
}

TEST_F(WelcomeBackPopupTest, AnAdClosedEarlyOnlyClosesThePopup) {
    BeAwayForAnHour();
    Tap("WelcomeBackPopup/WatchAdButton");
    Step(0.1);
    app->AdsSimulator().SkipShownAd();
    Step(0.6);
    EXPECT_FALSE(IsShown("WelcomeBackPopup"));
    EXPECT_FALSE(IsShown("InfoPopup"));
    EXPECT_TRUE(Events("watched_ads").empty());
    EXPECT_TRUE(Near(Player().GetLifetimeBtc() - lifetimeBefore, mined))
        << "nothing more than the offline amount";
    CloseHouseAd();
}

TEST_F(WelcomeBackPopupTest, WithoutALoadedAdTheButtonWaitsUntilOneIsLoaded) {
    app->AdsSimulator().FailNextLoads(2);
    Ads().LoadRewardedAd(); // the loaded ad is dropped; this load and its first retry fail
    Step(Frame);
    ASSERT_FALSE(Ads().IsAdsReady());
    BeAwayForAnHour();
    EXPECT_EQ(TextOf("WelcomeBackPopup/CtaText"), "LOADING...");
    EXPECT_FALSE(IsUsable("WelcomeBackPopup/WatchAdButton"));
    EXPECT_TRUE(IsActive("WelcomeBackPopup/Loading"));
    EXPECT_FALSE(IsActive("WelcomeBackPopup/PlayIcon"));
    EXPECT_FLOAT_EQ(Find("WelcomeBackPopup/WatchAdButton")->GetComponent<Image>()->color.a, 0.7f);
    Screenshot("welcome_back_loading.png");

    Step(ApplovinManager::RetryDelaySeconds(1) +
         ApplovinManager::RetryDelaySeconds(2)); // the second retry loads
    ASSERT_TRUE(Ads().IsAdsReady());
    EXPECT_EQ(TextOf("WelcomeBackPopup/CtaText"), WelcomeBackPopup::claimX3);
    EXPECT_TRUE(IsUsable("WelcomeBackPopup/WatchAdButton"));
    EXPECT_FLOAT_EQ(Find("WelcomeBackPopup/WatchAdButton")->GetComponent<Image>()->color.a, 1.f);

    Tap("WelcomeBackPopup/ContinueButton");
    Step(0.5);
    EXPECT_FALSE(IsShown("WelcomeBackPopup"));
    ASSERT_EQ(Events("offline_earnings_claimed").size(), 1u);
    EXPECT_EQ(Events("offline_earnings_claimed")[0]["type"], "free");
    CloseHouseAd();
}

} // namespace
} // namespace idlerig::testing
