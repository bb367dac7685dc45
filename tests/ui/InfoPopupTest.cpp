/*
 * Drives the one information popup through the navigation system's Show calls and checks what it
 * displays and does. The fixture builds the popup in the test scene and wires it to a fake miner
 * manager and a simulated ad service, and the tests then step time and tap its buttons. A
 * parameterized test covers the texts and blocks of each listed kind; the others follow ads,
 * countdowns, closing and retries. The same popup object is reconfigured by every call, so several
 * tests check that nothing of an earlier configuration stays behind.
 */
#include "FakeMinerManager.h"
#include "UiTestFixture.h"

#include "services/ApplovinManager.h"
#include "services/SimulatedAdsService.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/InfoPopupPresenter.h"
#include "ui/InfoPopupView.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/Text.h"

#include <fmt/format.h>
#include <functional>
#include <tuple>

namespace idlerig {
namespace {

class InfoPopup : public UiTest {
protected:
    // The ad manager is built but not initialized, so a test starts with no ad ready and must call
    // Initialize itself to get one. The short times of the simulated service keep that wait under
    // a second of stepped time.
    InfoPopup() {
        SimulatedAdsSettings settings;
        settings.initializeSeconds = 0.1;
        settings.loadSeconds = 0.5;
        ads = std::make_shared<SimulatedAdsService>(loop.GetTimers(), settings);
        applovin = std::make_unique<ApplovinManager>(ads, loop.GetTimers(), ApplovinSettings{});
        popup = &InfoPopupView::Build(scene.Root());
        popup->Construct(nav, &miners, applovin.get());
        nav.infoPopupPresenter = popup;
        Step();
    }
    ScreenPresenter* Screen() { return popup->GetScreenPresenter(); }
    // A null pointer counts as hidden. Only the view's own active flag is asked, so this does not
    // tell whether the popup is open; the tests read the canvas group's alpha and the navigation
    // stack for that.
    bool Visible(Component* c) const { return c && c->GetView().ActiveSelf(); }
    bool Visible(View* v) const { return v && v->ActiveSelf(); }
    float CtaAlpha() const { return popup->ctaButton->GetView().GetComponent<Image>()->color.a; }
    void TapCta() { scene.Tap(popup->ctaButton->GetView()); }

    FakeMinerManager miners;
    std::shared_ptr<SimulatedAdsService> ads;
    std::unique_ptr<ApplovinManager> applovin;
    NavigationSystem nav;
    InfoPopupPresenter* popup = nullptr;
};

// One way to open the popup and what it must then show. The three flags at the end stand for the
// time-skip block, the gems block and the remaining-time text.
struct KindCase {
    const char* name;
    std::function<void(NavigationSystem&)> open;
    const char* title;
    const char* subtitle; // nullptr: hidden
    const char* caption;
    const char* logoArt; // nullptr: hidden
    bool timeSkip, gems, remaining;
};
// Printed by name: the default printer would show the bytes of the pointers inside.
void PrintTo(const KindCase& k, std::ostream* out) {
    *out << k.name;
}

// Runs the fixture's constructor afresh for each case, so no kind inherits the state of the one
// before.
class InfoPopupKinds : public InfoPopup, public ::testing::WithParamInterface<KindCase> {};

TEST_P(InfoPopupKinds, ShowTheirTextsIconAndBlocks) {
    const KindCase& k = GetParam();
    k.open(nav);
    EXPECT_EQ(popup->title->GetText(), k.title);
    // Visibility is checked apart from the text, because a hidden subtitle may still hold the
    // words of an earlier configuration.
    EXPECT_EQ(Visible(popup->subtitle), k.subtitle != nullptr);
    if (k.subtitle) {
        EXPECT_EQ(popup->subtitle->GetText(), k.subtitle);
    }
    EXPECT_EQ(popup->ctaButtonText->GetText(), k.caption);
    EXPECT_EQ(Visible(popup->logo), k.logoArt != nullptr);
    if (k.logoArt) {
        EXPECT_EQ(popup->logo->sprite->path, k.logoArt);
    }
    EXPECT_EQ(Visible(popup->timeSkipReward), k.timeSkip);
    EXPECT_EQ(Visible(popup->gemsSkipReward), k.gems);
    EXPECT_EQ(Visible(popup->timeRemaining), k.remaining);
    // Comparing the whole stack shows that the call pushed the popup's screen once and nothing
    // else.
    EXPECT_EQ(nav.navigationStack, (std::vector<ScreenPresenter*>{Screen()}));
}

// The function at the end turns each case's name into part of the test's name, so names must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    All, InfoPopupKinds,
    ::testing::Values(
        KindCase{
            "BoostInvite", [](NavigationSystem& n) { n.ShowBoostInvite({}); }, "wanna a quick boost?",
            "Watch this fine quality ad and your mining rigs will receive a x2 Profit Boost for 4 hours!",
            "watch", "rocket", false, false, false},
        KindCase{"BoostReward", [](NavigationSystem& n) { n.ShowBoostReward({}, 7, 2); },
                 "enjoy your 2X boost!", "You will get x2 earnings during this time!", "continue", "rocket",
                 false, false, true},
        KindCase{"ShopBoostReward", [](NavigationSystem& n) { n.ShowBoostShopReward({}, 7, 3); },
                 "enjoy your 3X boost!", nullptr, "OK", "boost_shop", false, false, true},
        KindCase{"WarpInvite", [](NavigationSystem& n) { n.ShowTimeWarpInvite({}, "1-DAY"); },
                 "1-DAY time warp", "Get 1-DAY worth profit instantly by watching this ad!", "watch", "warp",
                 false, false, false},
        KindCase{"WarpReward",
                 [](NavigationSystem& n) { n.ShowTimeWarpReward({}, LargeNumber(5), false, false); },
                 "enjoy your reward!", nullptr, "claim", "warp", true, false, false},
        KindCase{"ShopWarpReward",
                 [](NavigationSystem& n) { n.ShowTimeWarpReward({}, LargeNumber(5), true, false); },
                 "enjoy your reward!", nullptr, "claim", "warp_shop", true, false, false},
        KindCase{"WelcomeBackWarpReward",
                 [](NavigationSystem& n) { n.ShowTimeWarpReward({}, LargeNumber(5), true, true); },
                 "EnJOY YOUR x3 earnings!", nullptr, "claim", "welcome_back", true, false, false},
        KindCase{"GemsReward", [](NavigationSystem& n) { n.ShowGemsReward(500); }, "congratulations!",
                 nullptr, "OK", "gem_pack", false, true, false},
        KindCase{"RegularInfo", [](NavigationSystem& n) { n.ShowInfoPopup({}, "Title", "Body", "GOT IT"); },
                 "Title", "Body", "GOT IT", nullptr, false, false, false},
        KindCase{"NoInternet",
                 [](NavigationSystem& n) {
                     n.ShowNoInternetPopup({}, "No Internet Connection", "low", "RECONNECT");
                 },
                 "No Internet Connection", "low", "RECONNECT", nullptr, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows an invite from waiting to usable. The first tap is ignored because no ad is ready, and
// the popup then has to notice the loaded ad while it is already open.
TEST_F(InfoPopup, InviteWaitsForAnAdAndBecomesUsableWithoutReopening) {
    int watched = 0;
    nav.ShowBoostInvite([&] { ++watched; });
    EXPECT_TRUE(Visible(popup->loader));
    EXPECT_FALSE(popup->ctaButton->interactable);
    EXPECT_FLOAT_EQ(CtaAlpha(), 0.7f);
    StepSeconds(0.4);
    TapCta();
    EXPECT_EQ(watched, 0);

    // With 0.1 s to initialize and 0.5 s to load, the simulated service needs about 0.6 s, which
    // the one second stepped below covers.
    applovin->Initialize(); // the ad loads a moment later
    StepSeconds(1);
    EXPECT_TRUE(popup->ctaButton->interactable);
    EXPECT_FALSE(Visible(popup->loader));
    EXPECT_FLOAT_EQ(CtaAlpha(), 1);
    TapCta();
    EXPECT_EQ(watched, 1);
    EXPECT_TRUE(nav.navigationStack.empty()); // closed at once, before the action ran
    EXPECT_EQ(Screen()->GetCanvasGroup()->alpha, 0);

    nav.ShowTimeWarpInvite({}, "1-DAY"); // an ad is ready now
    EXPECT_TRUE(popup->ctaButton->interactable);
    EXPECT_FALSE(Visible(popup->loader));
}

// A booster already announced by the miner manager overrides the multiplier passed in. Booster 9
// was applied with 10, so passing 2 still shows 10; booster 7 was not announced, so the passed 5
// is shown.
TEST_F(InfoPopup, TheShopBoostersIconCarriesItsOwnMultiplier) {
    // The badge is switched on and off through the parent of its text, so the parent's flag is the
    // one to ask.
    auto badgeShown = [this] { return Visible(popup->logoBadge->GetView().Parent()); };
    auto booster = std::make_shared<FiniteBooster>();
    booster->id = 9;
    booster->coof = 10;
    miners.Apply(booster);
    for (const auto& [id, coof, shown] : {std::tuple{7, 5, "5"}, std::tuple{9, 2, "10"}}) {
        nav.ShowBoostShopReward({}, id, coof);
        EXPECT_EQ(popup->title->GetText(), fmt::format("enjoy your {}X boost!", shown));
        EXPECT_TRUE(badgeShown());
        EXPECT_EQ(popup->logoBadge->GetText(), fmt::format("x{}", shown));
    }
    nav.ShowBoostReward({}, 7, 2); // the ad booster's popup has the plain rocket
    EXPECT_FALSE(badgeShown());
}

TEST_F(InfoPopup, BoostRewardFollowsItsBoosterOnly) {
    nav.ShowBoostReward({}, 7, 2);
    // 3725 s is 1 h 2 min 5 s, and the seconds are dropped once hours are shown. Below an hour
    // they return: 61 s reads as 1m 1s, and 45 s has no minutes part.
    miners.Report(7, 3725);
    EXPECT_EQ(popup->timeRemaining->GetText(), "1h 2m Remaining");
    // A report for another booster's id must leave the text as it was.
    miners.Report(8, 10);
    EXPECT_EQ(popup->timeRemaining->GetText(), "1h 2m Remaining");
    miners.Report(7, 45);
    EXPECT_EQ(popup->timeRemaining->GetText(), "45s Remaining");
    // Other kinds keep following booster 7 with the text hidden.
    nav.ShowGemsReward(10);
    miners.Report(7, 61);
    EXPECT_EQ(popup->timeRemaining->GetText(), "1m 1s Remaining");
    EXPECT_FALSE(Visible(popup->timeRemaining));
}

TEST_F(InfoPopup, WarpRewardWritesTheAmountWithItsUnitAndBtc) {
    // The second argument selects the unit, here million, and 12.345 is rounded to two decimals.
    // Without a unit, as in the second call, the description keeps the space that would have
    // followed it.
    nav.ShowTimeWarpReward({}, LargeNumber(12.345, 2), true, true);
    EXPECT_EQ(popup->rewardLargeNumber->GetText(), "12.35");
    EXPECT_EQ(popup->rewardLargeNumberDescription->GetText(), "Million BTC");
    nav.ShowTimeWarpReward({}, LargeNumber(0.5), false, false);
    EXPECT_EQ(popup->rewardLargeNumber->GetText(), "0.5");
    EXPECT_EQ(popup->rewardLargeNumberDescription->GetText(), " BTC");
}

TEST_F(InfoPopup, GemsRewardClosesWithItsAnimationAndNoAction) {
    nav.ShowGemsReward(500);
    EXPECT_EQ(popup->gemsPurchased->GetText(), "500");
    StepSeconds(0.4);
    TapCta();
    // Right after the tap the popup still blocks touches, so nothing behind it can be hit during
    // the fade. It leaves the stack only when the animation ends.
    EXPECT_TRUE(Screen()->GetCanvasGroup()->blocksRaycasts); // fading out
    StepSeconds(0.4);
    EXPECT_TRUE(nav.navigationStack.empty());
    EXPECT_EQ(Screen()->GetCanvasGroup()->alpha, 0);
}

// The action records whether the popup is still on the stack when it runs. For a reward it is,
// because the pop waits for the closing animation; an invite is popped before its action.
TEST_F(InfoPopup, ARewardActionRunsRightAfterTheCloseStarts) {
    std::vector<std::string> order;
    nav.ShowBoostReward([&] { order.push_back(nav.navigationStack.empty() ? "after pop" : "before pop"); }, 1,
                        2);
    StepSeconds(0.4);
    TapCta();
    EXPECT_EQ(order, (std::vector<std::string>{"before pop"}));
    StepSeconds(0.4);
    EXPECT_TRUE(nav.navigationStack.empty());
}

// Configuring twice without closing must replace the button's listener. If listeners piled up, one
// tap would run both actions, so the count is checked as well as the result.
TEST_F(InfoPopup, OnlyTheNewestConfigurationsActionRuns) {
    std::vector<int> ran;
    nav.ShowInfoPopup([&] { ran.push_back(1); }, "a", "b", "c");
    nav.ShowInfoPopup([&] { ran.push_back(2); }, "a", "b", "c");
    StepSeconds(0.4);
    TapCta();
    EXPECT_EQ(ran, (std::vector<int>{2}));
    EXPECT_EQ(popup->ctaButton->ListenerCount(), 1u);
}

TEST_F(InfoPopup, CancelClosesThroughTheStack) {
    nav.ShowInfoPopup({}, "a", "b", "c");
    StepSeconds(0.4);
    scene.Tap(popup->cancelButton->GetView());
    StepSeconds(0.4);
    EXPECT_TRUE(nav.navigationStack.empty());
}

// A tap starts a wait of about a second before the retry runs. After 0.5 s it has not run;
// returning to the game restores the button at once but does not cancel the pending retry, which
// arrives by 1.1 s.
TEST_F(InfoPopup, NoInternetRetriesAfterASecondAndRecoversOnReturn) {
    int retries = 0;
    nav.ShowNoInternetPopup([&] { ++retries; }, "No Internet Connection", "low", "RECONNECT");
    EXPECT_FALSE(Visible(popup->cancelButton));
    StepSeconds(0.4);
    TapCta();
    EXPECT_TRUE(Visible(popup->loader));
    EXPECT_FALSE(Visible(popup->ctaButtonText));
    EXPECT_FALSE(popup->ctaButton->interactable);
    StepSeconds(0.5);
    EXPECT_EQ(retries, 0);
    // No time is stepped between these two calls, so the button's recovery comes from the return
    // itself and not from a timer.
    loop.NotifyBackground();
    loop.NotifyReturn(); // back before the retry answered
    EXPECT_TRUE(popup->ctaButton->interactable);
    EXPECT_FALSE(Visible(popup->loader));
    EXPECT_TRUE(Visible(popup->ctaButtonText));
    StepSeconds(0.6);
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(nav.navigationStack.size(), 1u); // the popup stays open
}

// Closes the popup while the tapped button is still in its waiting state. Other kinds use the same
// button, so hiding has to bring back its caption, its full alpha and its response to taps.
TEST_F(InfoPopup, HidingRestoresTheButton) {
    nav.ShowNoInternetPopup({}, "t", "s", "c");
    StepSeconds(0.4);
    TapCta();
    nav.ForceCloseNoInternetPopup();
    EXPECT_TRUE(popup->ctaButton->interactable);
    EXPECT_TRUE(Visible(popup->ctaButtonText));
    EXPECT_FLOAT_EQ(CtaAlpha(), 1);
}

} // namespace
} // namespace idlerig
