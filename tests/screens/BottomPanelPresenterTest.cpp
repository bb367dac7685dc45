// The bottom panel and the menu as a player uses them, through taps on the real views: the ad
// profit booster with both outcomes of its ad (and a tap while it runs), its pick-up after a
// restart, the menu badge, every menu entry, the menu's staggered entrance.

#include "HudFixture.h"

#include "net/BuildSettingsSO.h"
#include "screens/menu/BottomPanelPresenter.h"
#include "screens/menu/MenuButton.h"
#include "screens/menu/MenuScreenPresenter.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/ScreenPresenter.h"

namespace idlerig::testing {
namespace {

class BottomPanelTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        StartReturningPlayer();
    }
    BottomPanelPresenter& Panel() const {
        return static_cast<BottomPanelPresenter&>(*Main().parts.bottomPanel);
    }
    MenuScreenPresenter& Menu() const { return static_cast<MenuScreenPresenter&>(*Main().parts.menuScreen); }
    LargeNumber MineOnce() {
        const LargeNumber before = Player().GetLifetimeBtc();
        Tap("MinerJunkcoin/ActivateMinerButton");
        Step(Line(0).GetCurrentPeriod().Value() + 0.1);
        return Player().GetLifetimeBtc() - before;
    }
    void OpenMenu() {
        Tap("MenuButton");
        Step(0.5);
        ASSERT_TRUE(IsShown("MenuScreen"));
    }
};

TEST_F(BottomPanelTest, AWatchedAdStartsTheServersBoosterAndASkippedOneNothing) {
    ASSERT_TRUE(PumpUntil([this] { return IsActive("BoostBtnFree"); })) << "an ad is ready";
    EXPECT_EQ(Find("BoostBtnLogo")->GetComponent<Image>()->color, BottomPanelPresenter::ReadyLogoColor);
    EXPECT_FALSE(IsActive("BoostBtnTimerText"));
    const LargeNumber plain = MineOnce();

    Tap("BoostButton");
    EXPECT_EQ(TextOf("InfoPopup/Title"), "wanna a quick boost?");
    Watch();
    app->AdsSimulator().SkipShownAd();
    PumpFor(0.5);
    EXPECT_EQ(Panel().BoosterSubscribeId(), -1);
    EXPECT_TRUE(MineOnce() == plain);

    Tap("BoosterButton"); // the second button of the same offer
    Watch();
    app->AdsSimulator().CompleteShownAd();
    ASSERT_TRUE(PumpUntil([this] { return Panel().BoosterSubscribeId() != -1 && IsShown("InfoPopup"); }));
    EXPECT_EQ(TextOf("InfoPopup/Title"), "enjoy your 2X boost!");
    Main().Navigation().BackToMainScreen();
    Step(1.0);
    EXPECT_TRUE(MineOnce() == plain * 2.0);
    EXPECT_TRUE(IsActive("BoostBtnTimerText"));
    EXPECT_TRUE(TextOf("BoostBtnTimerText").starts_with("3h 5")) << TextOf("BoostBtnTimerText");
    EXPECT_EQ(TextOf("BoosterDescText"), TextOf("BoostBtnTimerText"));
    const auto watched = Events("watched_ads");
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0]["type"], "Boost2X");

    // While it runs a tap shows its time left again, and no ad.
    Tap("BoostButton");
    Step(0.5);
    EXPECT_EQ(TextOf("InfoPopup/Title"), "enjoy your 2X boost!");
    EXPECT_EQ(app->AdsSimulator().ShownAd(), nullptr);
    EXPECT_EQ(Events("clicked_ads_booster").size(), 3u);

    // The server lists it as running: after a restart it is picked up.
    const auto id = Panel().BoosterSubscribeId();
    ComeBackLater();
    EXPECT_EQ(Panel().BoosterSubscribeId(), id);
    Step(0.5);
    EXPECT_TRUE(TextOf("BoostBtnTimerText").starts_with("3h 5")) << TextOf("BoostBtnTimerText");
}

TEST_F(BottomPanelTest, TheMenuBadgeShowsWhileABotOrAnUpgradeCanBeBought) {
    // The first line's bot is the cheapest offer, then its upgrade; every other offer costs more.
    const LargeNumber bot = Line(0).GetBotPrice(), upgrade = Line(0).GetNextUpgradePrice();
    ASSERT_TRUE(bot * 1.5 < upgrade && upgrade * 1.2 < Line(1).GetBotPrice());
    struct Case {
        const char* name;
        LargeNumber btc; // the USD balance, in BTC at the stored rate
        bool junkBot;    // the first line has its bot already
        bool bot, upgrade;
    };
    const Case cases[] = {{"neither", LargeNumber(), false, false, false},
                          {"a bot only", bot * 1.5, false, true, false},
                          {"both", upgrade * 1.2, false, true, true},
                          {"an upgrade only", upgrade * 1.2, true, false, true},
                          {"neither again", LargeNumber(), true, false, false}};
    for (const auto& c : cases) {
        Player().TryToBuyForUsd(Player().UsdAmount().Value(), [] {});
        if (c.btc > LargeNumber())
            GiveUsd(c.btc);
        Line(0).SetAutomaticMiner(c.junkBot);
        Player().CheckBotsAvailable();
        Player().CheckUpgradeAvailable();
        Step(Frame);
        EXPECT_EQ(IsActive("MenuButton/Badge"), c.bot || c.upgrade) << c.name;
        EXPECT_EQ(IsActive("BotsButtonBadge"), c.bot) << c.name;
        EXPECT_EQ(IsActive("UpgradesButtonBadge"), c.upgrade) << c.name;
        EXPECT_EQ(Menu().botsButton->IsAccent(), c.bot) << c.name;
        EXPECT_EQ(Menu().upgradesButton->IsAccent(), c.upgrade) << c.name;
    }
}

TEST_F(BottomPanelTest, EachMenuEntryOpensItsScreenAloneOnTheStack) {
    auto& nav = Main().Navigation();
    const std::pair<const char*, ScreenPresenter * NavigationSystem::*> entries[] = {
        {"UpgradesButton", &NavigationSystem::upgradeScreen},
        {"BotsButton", &NavigationSystem::botsScreen},
        {"WhaleInvestorsButton", &NavigationSystem::whaleInvestors},
        {"ExchangeButton", &NavigationSystem::exchangePopup},
        {"SupportButton", &NavigationSystem::supportPopup},
        {"ShopButton", &NavigationSystem::shopScreen},
        {"LeaderboardsButton", &NavigationSystem::leaderboardScreen}};
    for (const auto& [entry, screen] : entries) {
        OpenMenu();
        Tap(std::string("MenuScreen/") + entry);
        Step(0.5);
        ASSERT_EQ(nav.navigationStack.size(), 1u) << entry;
        EXPECT_EQ(nav.Top(), nav.*screen) << entry;
        EXPECT_TRUE(nav.Top()->IsShown()) << entry;
        EXPECT_FALSE(IsShown("MenuScreen")) << entry;
        nav.BackToMainScreen();
        Step(Frame);
    }
    // The proof-of-stake entry does nothing; the close button closes the menu.
    OpenMenu();
    Tap("MenuScreen/ProofOfStakeButton");
    EXPECT_EQ(nav.Top(), nav.menuScreen);
    Tap("MenuScreen/CloseButton");
    Step(0.5);
    EXPECT_TRUE(nav.navigationStack.empty());
    EXPECT_EQ(Events("menu_clicked").size(), 8u);
}

// A second tap on an opener while its screen is still coming in (it takes taps only once shown)
// opens nothing more, so closing the screen leaves the stack empty.
TEST_F(BottomPanelTest, ASecondTapWhileTheScreenComesInOpensItOnce) {
    auto& nav = Main().Navigation();
    for (const char* opener : {"MenuButton", "ShopButton", "BoostButton"})
        for (const double between : {0.0, 0.05}) { // the same frame, three frames later
            ASSERT_TRUE(ViewPath::Tap(Ui(), *Find(opener))) << opener;
            Step(between);
            ViewPath::Tap(Ui(), *Find(opener)); // reaches the opener while the screen lets it
            Step(0.5);
            ASSERT_EQ(nav.navigationStack.size(), 1u) << opener << " " << between;
            nav.Close(nav.Top());
            Step(0.5);
            EXPECT_TRUE(nav.navigationStack.empty()) << opener << " " << between;
        }
}

TEST_F(BottomPanelTest, TheMenuEntriesAppearOneAfterAnother) {
    Tap("MenuButton");
    const auto& groups = Menu().ButtonList();
    ASSERT_EQ(groups.size(), 8u);
    EXPECT_TRUE(Menu().IsPlaying());
    for (CanvasGroup* group : groups)
        EXPECT_EQ(group->alpha, 0.F);
    // After the menu's own 0.1 s, the first entry fades in while the last still waits its turn.
    loop->StepFrames(1, Menu().durationAnimation + MenuScreenPresenter::EntryFadeSeconds);
    EXPECT_FALSE(Menu().IsPlaying());
    EXPECT_GT(groups.front()->alpha, 0.F);
    EXPECT_EQ(groups.back()->alpha, 0.F);
    Step(0.5);
    for (CanvasGroup* group : groups)
        EXPECT_EQ(group->alpha, 1.F);
    EXPECT_FALSE(IsActive("MenuScreen/MediationSettingsButton") && !BuildSettingsSO::IsTestMode());
}

} // namespace
} // namespace idlerig::testing
