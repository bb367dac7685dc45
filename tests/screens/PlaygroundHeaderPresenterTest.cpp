// The header and both side panels as a player uses them, through taps on the real views: the
// exchange button and auto exchange with its countdown (also across a restart), the run's line,
// the time skip by rewarded ad with both outcomes, the contest button's looks, quick run.

#include "HudFixture.h"

#include "engine/ServerTime.h"
#include "persistence/PlayerPrefsHelper.h"
#include "screens/header/PlaygroundBottomSidePanelPresenter.h"
#include "screens/header/PlaygroundHeaderPresenter.h"
#include "screens/header/PlaygroundTopSidePanelPresenter.h"
#include "services/ApplovinManager.h"
#include "ui/CustomToggle.h"
#include "ui/Image.h"
#include "ui/NavigationSystem.h"

#include <set>

namespace idlerig::testing {
namespace {

class HeaderTest : public HudTest {
protected:
    PlaygroundHeaderPresenter& Header() const {
        return static_cast<PlaygroundHeaderPresenter&>(*Main().parts.header);
    }
    PlaygroundTopSidePanelPresenter& TopSide() const {
        return static_cast<PlaygroundTopSidePanelPresenter&>(*Main().parts.topSidePanel);
    }
    CustomToggle& AutoToggle() const { return *Find("AutoExchangeToggle")->GetComponent<CustomToggle>(); }
    float Ring() const { return Find("ExchangeCircleLoader")->GetComponent<Image>()->fillAmount; }
};

TEST_F(HeaderTest, AutoExchangeCountsFourToZeroAndExchangesAtEveryFiveSeconds) {
    StartReturningPlayer();
    ASSERT_FALSE(Player().IsAutoExchange().Value());
    EXPECT_FALSE(IsActive("ExchangeTimerText"));
    Tap("AutoExchangeToggle");
    ASSERT_TRUE(Player().IsAutoExchange().Value());
    EXPECT_TRUE(IsActive("ExchangeTimerText"));
    EXPECT_EQ(Events("clicked_auto_exchange").size(), 1u);

    // The first frame at or after the 5 s mark exchanges; the digits count 4 ... 0, never 5.
    std::set<std::string> shown;
    Player().AddMinedAmount(LargeNumber(0.5));
    float before = 0, ring = 0;
    for (int frame = 0; frame < 200 && !(Player().BtcAmount().Value() == LargeNumber()); ++frame) {
        before = Header().ExchangeTimer();
        ring = Ring();
        Step(Frame);
        shown.insert(TextOf("ExchangeTimerText"));
    }
    EXPECT_LT(before, PlaygroundHeaderPresenter::autoExchangeDuration);
    EXPECT_GE(before + Frame, PlaygroundHeaderPresenter::autoExchangeDuration - 1e-4);
    EXPECT_GT(ring, 0.95F);
    EXPECT_EQ(shown, (std::set<std::string>{"0", "1", "2", "3", "4"}));

    // A tap at 3 s exchanges and restarts the countdown: nothing more happens until 5 s after it.
    Step(3.0);
    Player().AddMinedAmount(LargeNumber(0.5));
    Tap("ExchangeButton");
    EXPECT_TRUE(Player().BtcAmount().Value() == LargeNumber());
    EXPECT_EQ(Events("quick_exchnage_clicked").size(), 1u);
    Player().AddMinedAmount(LargeNumber(0.5));
    Step(4.5);
    EXPECT_FALSE(Player().BtcAmount().Value() == LargeNumber());
    Step(0.6);
    EXPECT_TRUE(Player().BtcAmount().Value() == LargeNumber());

    // Off and on again: from 5 s, with an empty ring.
    Step(2.0);
    Tap("AutoExchangeToggle");
    EXPECT_FALSE(IsActive("ExchangeTimerText"));
    EXPECT_FLOAT_EQ(Ring(), 0);
    Tap("AutoExchangeToggle");
    EXPECT_LT(Header().ExchangeTimer(), 0.1F);
    EXPECT_EQ(TextOf("ExchangeTimerText"), "4");
}

TEST_F(HeaderTest, AutoExchangeStaysAsThePlayerLeftItAcrossARestart) {
    StartReturningPlayer();
    Tap("AutoExchangeToggle");
    ASSERT_TRUE(PlayerPrefsHelper::IsAutoExchange());
    ComeBackLater();
    EXPECT_TRUE(AutoToggle().IsOn);
    EXPECT_TRUE(Player().IsAutoExchange().Value());
    EXPECT_TRUE(Header().IsExchangeLoopRunning());
    Tap("AutoExchangeToggle");
    ComeBackLater();
    EXPECT_FALSE(AutoToggle().IsOn);
    EXPECT_FALSE(Player().IsAutoExchange().Value());
    EXPECT_FALSE(IsActive("ExchangeTimerText"));
}

TEST_F(HeaderTest, TheRunLineStaysOnOneLineInsideTheHeaderWhateverTheAmount) {
    StartReturningPlayer();
    Player().AddMinedAmount(LargeNumber(987.65, 17)); // a long unit name
    Step(Frame);
    const Rect row = Find("RunEarnings")->WorldBounds();
    for (const char* name : {"RunEarningsCaption", "RunEarningsText", "RunEarningsDesText"}) {
        Text& text = *Find(name)->GetComponent<Text>();
        const Rect box = text.GetView().WorldBounds();
        EXPECT_LE(box.x + box.w, row.x + row.w + 1) << name;
        EXPECT_GE(box.x, row.x - 1) << name;
        EXPECT_LE(text.Layout().size.y, text.GetView().Size().y) << name << " wraps";
    }
    EXPECT_EQ(TextOf("RunEarningsText"), "987.65");
    EXPECT_TRUE(TextOf("RunEarningsDesText").ends_with(" BTC"));
}

TEST_F(HeaderTest, AWatchedAdSkipsADayAndTheButtonWaitsForItsCooldown) {
    StartGame();
    PlayerPrefsHelper::SaveTutorFinished();
    Line(0).SetAutomaticMiner(true); // the time skip is for players with a bot
    ComeBackLater();
    ASSERT_TRUE(PumpUntil([this] { return IsUsable("SkipButton"); }));
    EXPECT_FALSE(IsActive("SkipDescText"));

    // Skipping the ad changes nothing.
    Tap("SkipButton");
    EXPECT_EQ(TextOf("InfoPopup/Title"), "1-DAY time warp");
    Watch();
    app->AdsSimulator().SkipShownAd();
    PumpFor(0.5);
    EXPECT_TRUE(IsUsable("SkipButton"));
    EXPECT_EQ(TopSide().WarpUsedId(), -1);
    EXPECT_TRUE(Events("watched_ads").empty());

    // A watched ad: a day of the bot's mining at once, shown in the reward popup, then the cooldown.
    const LargeNumber before = Player().GetLifetimeBtc();
    Tap("SkipButton");
    Watch();
    app->AdsSimulator().CompleteShownAd();
    ASSERT_TRUE(PumpUntil([this] { return TopSide().WarpUsedId() != -1 && IsShown("InfoPopup"); }));
    EXPECT_EQ(TextOf("InfoPopup/Title"), "enjoy your reward!");
    EXPECT_TRUE(Player().GetLifetimeBtc() > before);
    EXPECT_FALSE(IsActive("SkipButton"));
    EXPECT_TRUE(IsActive("SkipDescText"));
    Step(1.5);
    EXPECT_TRUE(TextOf("SkipDescText").starts_with("7h 5")) << TextOf("SkipDescText");
    EXPECT_EQ(Events("clicked_ads_time_skip").size(), 2u);
    const auto watched = Events("watched_ads");
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0]["type"], "TimeSkip");

    // The server keeps the cooldown: after a restart it is shown at once.
    ComeBackLater();
    EXPECT_FALSE(IsActive("SkipButton"));
    EXPECT_TRUE(IsActive("SkipDescText"));
    const std::string left = TextOf("SkipDescText"); // the server's 8 h, less what has passed
    EXPECT_TRUE(left == "8h 0m" || left.starts_with("7h 5")) << left;
    EXPECT_NE(TopSide().WarpUsedId(), -1);
}

TEST_F(HeaderTest, WithoutABotLineTheTimeSkipIsNeverOffered) {
    StartReturningPlayer();
    EXPECT_TRUE(PumpUntil([this] { return Main().Ads().IsRewardedAdReady().Value(); }));
    Step(0.5);
    EXPECT_FALSE(IsActive("SkipButton"));
    Player().UserResponseSubject.Push(Player().GetLastUserResponse());
    EXPECT_FALSE(IsActive("SkipButton"));
}

// A player without a bot watches the ad booster (the ads service reloads meanwhile), then buys a
// first bot: no stale "0s" countdown stands in the panel before, and the time skip is offered at
// once after, not only after the next restart.
TEST_F(HeaderTest, TheFirstBotBoughtInPlayOffersTheTimeSkipAndNoCountdownShowsBefore) {
    StartReturningPlayer();
    ASSERT_TRUE(PumpUntil([this] { return Main().Ads().IsRewardedAdReady().Value(); }));
    Tap("BoostButton");
    Watch();
    app->AdsSimulator().CompleteShownAd();
    ASSERT_TRUE(PumpUntil([this] { return IsShown("InfoPopup"); }));
    Main().Navigation().BackToMainScreen();
    ASSERT_TRUE(PumpUntil([this] { return Main().Ads().IsRewardedAdReady().Value(); }));
    Step(0.5);
    EXPECT_FALSE(IsActive("SkipButton"));
    EXPECT_FALSE(IsActive("SkipDescText")) << "a countdown with no cooldown: " << TextOf("SkipDescText");

    GiveUsd(Line(0).GetBotPrice() * 2.0);
    Tap("MenuButton");
    Step(0.6);
    Tap("MenuScreen/BotsButton");
    Step(0.8);
    Tap("BotsScreen/BuyBotButton");
    ASSERT_TRUE(Line(0).IsAutoMiner());
    Main().Navigation().BackToMainScreen();
    Step(0.5);
    EXPECT_TRUE(IsUsable("SkipButton"));
    EXPECT_FALSE(IsActive("SkipDescText"));
}

TEST_F(HeaderTest, TheContestButtonShowsWhetherTheContestIsOpenToJoin) {
    StartReturningPlayer();
    struct Case {
        const char* name;
        const char* status; // "" for no contest status
        bool joined;
        bool shown;
        bool available;
    };
    const Case cases[] = {{"none", "", false, false, false},
                          {"active, not joined", "active", false, true, true},
                          {"active, joined", "active", true, true, false},
                          {"finished", "finished", false, true, false}};
    auto* image = Find("ContestButtonImage")->GetComponent<Image>();
    for (const auto& c : cases) {
        auto response = std::make_shared<UserResponse>(*Player().GetLastUserResponse());
        response->current_event = std::make_shared<EventResponse>();
        response->current_event->status = c.status;
        response->current_event->is_joined = c.joined;
        Player().UserResponseSubject.Push(response);
        EXPECT_EQ(IsActive("ContestButton"), c.shown) << c.name;
        if (c.shown) {
            EXPECT_EQ(image->sprite,
                      c.available ? TopSide().eventAvailableSprite : TopSide().eventUnavailableSprite)
                << c.name;
        }
    }
}

TEST_F(HeaderTest, QuickRunStartsTheMostValuableIdleLineAndCountsTheIdleOnes) {
    StartReturningPlayer();
    auto& side = static_cast<PlaygroundBottomSidePanelPresenter&>(*Main().parts.bottomSidePanel);
    Line(2).Own();
    Line(5).Own();
    Step(Frame);
    EXPECT_EQ(side.QuickRunGenerator(), &Line(5));
    EXPECT_EQ(TextOf("QuickrunBadgeText"), "3");
    Tap("ForgottenMinerButton");
    EXPECT_TRUE(Line(5).IsActivated());
    EXPECT_EQ(side.QuickRunGenerator(), &Line(2));
    EXPECT_EQ(TextOf("QuickrunBadgeText"), "2");
    Tap("ForgottenMinerButton");
    Tap("ForgottenMinerButton");
    EXPECT_TRUE(Line(0).IsActivated());
    EXPECT_FALSE(IsActive("ForgottenMinerButton")) << "no idle line is left";
}

} // namespace
} // namespace idlerig::testing
