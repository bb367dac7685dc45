// The tap booster as a player uses it, through taps on the real view: ready, running (each tap
// half a second more, never past its length), cooldown and ready again; a contest player's variant.

#include "HudFixture.h"

#include "engine/ServerTime.h"
#include "persistence/PlayerPrefsHelper.h"
#include "screens/clickbooster/ClickAnoncer.h"
#include "screens/clickbooster/ClickBoosterItem.h"
#include "screens/clickbooster/ClickBoosterPresenter.h"
#include "ui/Image.h"

namespace idlerig::testing {
namespace {

class ClickBoosterTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        StartReturningPlayer();
    }
    ClickBoosterPresenter& Booster() const {
        return static_cast<ClickBoosterPresenter&>(*Main().parts.clickBooster);
    }
    float LeftTime() const { return Booster().ActiveBooster() ? Booster().ActiveBooster()->leftTime : 0.F; }
    // The BTC one tap on the first line's rig brings in once its cycle is over.
    LargeNumber MineOnce() {
        const LargeNumber before = Player().GetLifetimeBtc();
        Tap("MinerJunkcoin/ActivateMinerButton");
        Step(Line(0).GetCurrentPeriod().Value() + 0.1);
        return Player().GetLifetimeBtc() - before;
    }
    void StartBooster() {
        Tap("ClickBoosterButton");
        ASSERT_TRUE(PumpUntil([this] { return Booster().ActiveBooster().has_value(); }));
    }
};

TEST_F(ClickBoosterTest, ItRunsFromReadyThroughItsTimeAndCooldownToReadyAgain) {
    // The dev server's parameters: x3 for 15 s, then 300 s of cooldown.
    ASSERT_EQ(Player().ClickBoosterMultiplier(), 3);
    EXPECT_EQ(TextOf("BoostCoeffText"), "x3");
    EXPECT_EQ(TextOf("TitleText"), "boost");
    EXPECT_TRUE(IsActive("InactivePanel"));
    EXPECT_TRUE(IsUsable("ClickBoosterButton"));
    const LargeNumber plain = MineOnce();

    StartBooster();
    EXPECT_TRUE(IsActive("ActivePanel"));
    EXPECT_FALSE(IsActive("InactivePanel"));
    EXPECT_TRUE(MineOnce() == plain * 3.0);
    // Taps early on add nothing past the full length; later each adds half a second.
    for (int i = 0; i < 10; ++i)
        Tap("ClickBoosterButton");
    EXPECT_LE(LeftTime(), 15.F);
    EXPECT_GT(LeftTime(), 14.F);
    Step(8);
    // The bar shows the share of the run that is left.
    const Rect track = Find("ClickBoosterButton/Progress")->WorldBounds();
    const Rect fill = Find("ClickBoosterButton/ProgressFill")->WorldBounds().Intersect(track);
    EXPECT_NEAR(fill.w / track.w, LeftTime() / 15.F, 0.03);
    const float before = LeftTime();
    Tap("ClickBoosterButton");
    Tap("ClickBoosterButton");
    EXPECT_NEAR(LeftTime(), before + 1.F - 2 * Frame, 0.02);
    EXPECT_TRUE(TextOf("TimeText").ends_with(" sec"));

    // Out of time: the multiplier goes and the cooldown counts from the start of the run.
    Step(LeftTime() + 0.1);
    EXPECT_FALSE(Booster().ActiveBooster().has_value());
    EXPECT_TRUE(MineOnce() == plain);
    EXPECT_EQ(TextOf("TitleText"), "boost cooldown");
    EXPECT_FALSE(IsUsable("ClickBoosterButton"));
    EXPECT_TRUE(TextOf("TimeText").starts_with("4m ")) << TextOf("TimeText");
    // One second before its end it comes to "0s", still not ready, and is ready within two ticks
    // of its timer. The server clock's tick starts on the frame its reply landed and the booster's
    // own tick on another, so the test steps frame by frame rather than assuming their order.
    ServerTime::UtcNowTotalSeconds =
        Player().GetLastUserResponse()->user->click_booster_cooldown_start + 300 - 1;
    bool showedZeroBeforeReady = false;
    for (double waited = 0; waited < 2.5 && !Booster().IsBoosterReady(); waited += Frame) {
        Step(Frame);
        showedZeroBeforeReady |= !Booster().IsBoosterReady() && TextOf("TimeText") == "0s";
    }
    EXPECT_TRUE(showedZeroBeforeReady);
    EXPECT_TRUE(Booster().IsBoosterReady());
    EXPECT_EQ(TextOf("TitleText"), "boost");
    EXPECT_TRUE(IsUsable("ClickBoosterButton"));
}

TEST_F(ClickBoosterTest, EveryTapOnTheMainScreenClicks) {
    auto& announcer = *Find("ClickBoosterRoot")->GetComponent<ClickAnoncer>();
    const auto before = announcer.Clicks();
    Tap("MinerJunkcoin/ActivateMinerButton");
    Ui().TapAt(Find("MinerNEM")->WorldBounds().Center()); // not a button
    Step(Frame);
    EXPECT_EQ(announcer.Clicks(), before + 2);
}

TEST_F(ClickBoosterTest, APlayerInAContestGetsTheContestVariantAtTheNextChange) {
    StartBooster();
    // The player is now in a joined, active contest.
    auto response = Player().GetLastUserResponse();
    response->current_event = std::make_shared<EventResponse>();
    response->current_event->status = "active";
    response->current_event->is_joined = true;
    response->user->current_state_name = "7";
    Step(Frame);
    EXPECT_EQ(TextOf("BoostCoeffText"), "x3") << "the running booster keeps its variant";
    Step(LeftTime() + 0.1);
    // The contest's own cooldown has never started: its booster is ready, with its look.
    EXPECT_EQ(TextOf("BoostCoeffText"), "x" + std::to_string(Player().EventClickBoosterMultiplier()));
    EXPECT_TRUE(Booster().IsBoosterReady());
    auto& item = *Booster().clickBoosterItem;
    EXPECT_EQ(Find("ClickBoosterButton")->GetComponent<Image>()->color, item.eventButtonColor);
    EXPECT_EQ(item.tapCTAText->GetColor(), item.eventCTATextColor);
}

} // namespace
} // namespace idlerig::testing
