// The rewarded ad as the player meets it in the game: the ads simulator's full-screen ad drawn over
// the main screen, closed by its own button (no test command finishes it), early for nothing or
// after its countdown for the reward; either way the next ad loads and can be watched. An ad still
// open when the game reloads (a contest's end switches the game) stays on screen in the new scene.

#include "HudFixture.h"

#include "engine/SceneManager.h"
#include "screens/menu/BottomPanelPresenter.h"
#include "services/ApplovinManager.h"
#include "ui/RewardedAdView.h"

namespace idlerig::testing {
namespace {

class RewardedAdScreenTest : public HudTest {
protected:
    BottomPanelPresenter& Panel() const {
        return static_cast<BottomPanelPresenter&>(*Main().parts.bottomPanel);
    }
    bool AdOnScreen() const {
        View* ad = Find("RewardedAd");
        return ad && ad->GetComponent<RewardedAdView>()->IsShowing();
    }
    // The ad booster's offer, watched from its popup: the ad's own screen comes up over the game.
    void OpenTheAd() {
        ASSERT_TRUE(PumpUntil([this] { return IsActive("BoostBtnFree"); })) << "no ad was ready";
        Tap("BoostButton");
        Watch();
        Step(0.2);
        ASSERT_TRUE(AdOnScreen()) << "the ad is not on screen";
    }
};

TEST_F(RewardedAdScreenTest, TheAdIsOnScreenAndItsCloseButtonSkipsOrClaimsItAndTheNextOneLoads) {
    StartReturningPlayer();

    OpenTheAd();
    EXPECT_EQ(TextOf("RewardedAd/AdCountdown"), "Reward in 15 s");
    // The ad covers the game: a tap meant for the menu reaches the ad.
    View* menu = Find("MenuButton");
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(ViewPath::Tap(Ui(), *menu));
    Step(3);
    Tap("RewardedAd/AdCloseButton");
    PumpFor(0.5);
    EXPECT_FALSE(AdOnScreen());
    EXPECT_EQ(Panel().BoosterSubscribeId(), -1) << "a skipped ad gave its reward";

    OpenTheAd(); // the next ad loaded after the skipped one
    Step(15.5);
    EXPECT_EQ(TextOf("RewardedAd/AdCountdown"), "Reward earned!");
    Tap("RewardedAd/AdCloseButton");
    ASSERT_TRUE(PumpUntil([this] { return Panel().BoosterSubscribeId() != -1; }))
        << "no booster after the ad";
    EXPECT_FALSE(AdOnScreen());
    EXPECT_EQ(Events("watched_ads").size(), 1u);
    EXPECT_TRUE(PumpUntil([this] {
        return app->Container().Resolve<ApplovinManager>()->IsRewardedAdReady().Value();
    })) << "no ad loaded after the watched one";
}

TEST_F(RewardedAdScreenTest, AnAdOpenWhileTheGameReloadsStaysOnScreenAndCanBeClosed) {
    StartReturningPlayer();
    OpenTheAd();
    const auto loads = app->MainSceneLoads();
    app->SceneManager().LoadScene(Scenes::LoadingScene); // as a contest's end does
    ASSERT_TRUE(PumpUntil([&] { return app->MainSceneLoads() > loads && CardsShown(); }));
    Step(0.2);
    EXPECT_TRUE(AdOnScreen()) << "the open ad is not shown by the new scene";
    Step(15.5); // the reward comes to a panel that has gone with its scene: nothing happens
    Tap("RewardedAd/AdCloseButton");
    PumpFor(0.5);
    EXPECT_FALSE(AdOnScreen());
    EXPECT_TRUE(PumpUntil([this] {
        return app->Container().Resolve<ApplovinManager>()->IsRewardedAdReady().Value();
    })) << "no ad loaded after the one that outlived its scene";
}

} // namespace
} // namespace idlerig::testing
