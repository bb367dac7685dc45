/*
 * Drives a NavigationSystem through shows, closes and interrupted transitions, and checks its
 * stack together with what the screens really look like. The fixture builds three screens, an info
 * popup and an overlay under one root and hands them to the system by pointer. Each test then asks
 * for a show or a close, advances the frames with Step or StepSeconds, and looks at alpha, input
 * blocking and the stack. Show and hide callbacks write into one shared list of events, so the
 * order across screens can be checked too.
 */
#include "UiTestFixture.h"

#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/InfoPopupPresenter.h"
#include "ui/InfoPopupView.h"
#include "ui/NavigationSystem.h"
#include "ui/PopupHideTransition.h"
#include "ui/PopupShowTransition.h"
#include "ui/ScreenPresenter.h"
#include "ui/Text.h"
#include "ui/TutorHelperController.h"
#include "ui/ViewBuilder.h"

namespace idlerig {
namespace {

// GoogleTest makes a new fixture for each test, so the stack, the events and the screens start
// fresh every time.
class Navigation : public UiTest {
protected:
    // The views are built before their pointers go into nav. The overlay is built last, and one
    // frame runs before the test body begins.
    Navigation() {
        shop = &MakeScreen("Shop", true);
        menu = &MakeScreen("Menu", false);
        ad = &MakeScreen("CustomAd", true);
        popup = &InfoPopupView::Build(scene.Root());
        popup->Construct(nav, nullptr, nullptr);
        nav.shopScreen = shop;
        nav.menuScreen = menu;
        nav.customAdScreen = ad;
        nav.infoPopupPresenter = popup;
        View& overlay = ViewBuilder::Screen(scene.Root(), "Overlay", Color{0, 0, 0, 0.3f});
        nav.overlayController = overlay.GetComponent<CanvasGroup>();
        Step();
    }
    // Makes a full screen with one content panel, which is its child 0. With animated false the
    // screen has no transitions, so its shows and closes take effect at once; Menu is the one made
    // this way.
    ScreenPresenter& MakeScreen(const std::string& name, bool animated) {
        View& v = ViewBuilder::Screen(scene.Root(), name);
        View& content = ViewBuilder::Panel(v, name + "Content", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {800, 800}},
                                           Color::White());
        content.AddComponent<Button>();
        auto& s = v.AddComponent<ScreenPresenter>();
        auto* group = v.GetComponent<CanvasGroup>();
        if (animated) {
            s.OnShowTransitionAnimation = std::make_shared<PopupShowTransition>(*group);
            s.OnHideTransitionAnimation = std::make_shared<PopupHideTransition>(*group);
        }
        // The name is captured by copy because the callback outlives this call. The entries read
        // like "show Shop" and "hide Shop".
        s.OnShowCallback = [this, name](const std::any&) { events.push_back("show " + name); };
        s.OnHideCallback = [this, name] { events.push_back("hide " + name); };
        return s;
    }
    static bool Shown(ScreenPresenter* s) { return s->IsShown(); }
    static float Alpha(ScreenPresenter* s) { return s->GetCanvasGroup()->alpha; }
    ScreenPresenter* Popup() { return popup->GetScreenPresenter(); }

    NavigationSystem nav;
    ScreenPresenter* shop = nullptr;
    ScreenPresenter* menu = nullptr;
    ScreenPresenter* ad = nullptr;
    InfoPopupPresenter* popup = nullptr;
    // Filled only by the screens of MakeScreen; the info popup adds nothing unless a test hooks
    // it.
    std::vector<std::string> events;
};

TEST_F(Navigation, ShowAnimatesInAndBlocksInputOnlyAtTheEnd) {
    nav.ShowShopScreen();
    View& content = shop->GetView().Child(0);
    // The show callback runs with the request, not at the end of the animation.
    EXPECT_EQ(events, (std::vector<std::string>{"show Shop"}));
    EXPECT_FLOAT_EQ(content.LocalScale().x, 0.1f);
    EXPECT_FALSE(shop->GetCanvasGroup()->blocksRaycasts);
    EXPECT_TRUE(nav.CheckAnimationPlaying());
    // Nine frames are 0.15 s, half of the 0.3 s show, so alpha must lie strictly between its ends.
    // The next 0.3 s carry it past the end.
    Step(9);
    EXPECT_GT(Alpha(shop), 0.3f);
    EXPECT_LT(Alpha(shop), 1.f);
    StepSeconds(0.3);
    EXPECT_TRUE(Shown(shop));
    EXPECT_FLOAT_EQ(content.LocalScale().x, 1.f);
    EXPECT_FALSE(nav.CheckAnimationPlaying());
    EXPECT_TRUE(Logged("I ADD screen from stack Shop stack count = 1"));
    // A show moves the screen behind all its siblings in the child order, past the overlay that
    // was built last.
    EXPECT_EQ(shop->GetView().GetSiblingIndex(), static_cast<int>(scene.Root().ChildCount()) - 1);

    nav.ShowMenuScreen(); // no animation: shown at once
    EXPECT_TRUE(Shown(menu));
}

// The stack holds exactly the screens on show: a second show of an open screen moves its one entry
// to the top, and a close takes the screen's entry out wherever it is.
TEST_F(Navigation, AScreenShownTwiceHasOneEntryAndClosesOnce) {
    nav.ShowShopScreen();
    nav.ShowMenuScreen();
    nav.ShowShopScreen();
    // The stack runs from bottom to top, so its back is the top screen. Shop was first and is now
    // last, without a second entry.
    EXPECT_EQ(nav.navigationStack, (std::vector<ScreenPresenter*>{menu, shop}));
    StepSeconds(0.4);
    shop->OnClose();
    EXPECT_TRUE(shop->GetCanvasGroup()->blocksRaycasts); // still blocking while it fades
    StepSeconds(0.4);
    EXPECT_EQ(nav.navigationStack, (std::vector<ScreenPresenter*>{menu}));
    EXPECT_FALSE(Shown(shop));
    EXPECT_EQ(Alpha(shop), 0);
    EXPECT_TRUE(Logged("I screen removed from stack Shop stack count = 1"));
    EXPECT_TRUE(Logged("I try to close Shop"));
    shop->OnClose(); // closed already: nothing of the stack changes
    StepSeconds(0.4);
    EXPECT_EQ(nav.navigationStack, (std::vector<ScreenPresenter*>{menu}));
}

// A close acts on the screen it is called on, while ForceCloseCurrentScreen acts on the top of the
// stack. Mixing them up would close Menu here in place of Shop.
TEST_F(Navigation, ClosingAScreenBelowTheTopTakesOnlyItsEntryOut) {
    nav.ShowShopScreen();
    nav.ShowMenuScreen();
    StepSeconds(0.4);
    shop->OnClose();
    StepSeconds(0.4);
    EXPECT_FALSE(Shown(shop));
    EXPECT_TRUE(Shown(menu));
    EXPECT_EQ(nav.navigationStack, (std::vector<ScreenPresenter*>{menu}));
    // No frame passes before the checks: a forced close doesn't wait for a fade.
    nav.ForceCloseCurrentScreen();
    EXPECT_FALSE(Shown(menu));
    EXPECT_TRUE(nav.navigationStack.empty());

    // The no-internet popup closed after a reconnect while another screen came up over it.
    nav.ShowNoInternetPopup({}, "No Internet Connection", "low", "RECONNECT");
    nav.ShowShopScreen();
    StepSeconds(0.4);
    // Shop lies on top by now, so the popup has to be found by its identity and not by its place
    // in the stack.
    nav.ForceCloseNoInternetPopup();
    EXPECT_FALSE(Shown(Popup()));
    EXPECT_EQ(nav.navigationStack, (std::vector<ScreenPresenter*>{shop}));
}

TEST_F(Navigation, BackToMainScreenClosesEverythingInOneFrameTopFirst) {
    nav.ShowShopScreen();
    nav.ShowInfoPopup(nullptr, "t", "s", "OK");
    // The capture copies the present callback before the assignment replaces it, and calling it
    // first keeps the popup's own hide work. The popup isn't made by MakeScreen, so it needs this
    // hook to appear in events.
    Popup()->OnHideCallback = [this, old = Popup()->OnHideCallback] {
        old();
        events.push_back("hide InfoPopup");
    };
    StepSeconds(0.4);
    events.clear();
    nav.BackToMainScreen();
    // No frame was stepped since BackToMainScreen, so both hides ran inside the call, the popup on
    // top before Shop below it.
    EXPECT_EQ(events, (std::vector<std::string>{"hide InfoPopup", "hide Shop"}));
    EXPECT_TRUE(nav.navigationStack.empty());
    EXPECT_EQ(Alpha(shop), 0);
    EXPECT_EQ(Alpha(Popup()), 0);
}

TEST_F(Navigation, ClosingWithAnEmptyStackLogsAndStillHides) {
    nav.ShowMenuScreen();
    nav.BackToMainScreen();
    nav.ShowMenuScreen();
    // Emptied by hand, the stack no longer knows of Menu although it is on show. The close then
    // logs an error but must still hide the screen, or it would stay up for good.
    nav.navigationStack.clear();
    menu->OnClose();
    EXPECT_TRUE(Logged("E You try to close some screen, but it was already closed."));
    EXPECT_FALSE(Shown(menu));
    nav.ForceCloseCurrentScreen(); // nothing to close
}

// A repeated request while the popup is up must not add an entry or change its text. It only makes
// the button usable again, so the player can retry.
TEST_F(Navigation, NoInternetPopupIsPushedOnceAndForceClosed) {
    int retries = 0;
    nav.ShowNoInternetPopup([&] { ++retries; }, "No Internet Connection",
                            "You don't have the internet connection or it is too low.", "RECONNECT");
    StepSeconds(0.4);
    // The tap turns the button off, which lets the second request below prove that it turns it on
    // again.
    scene.Tap(popup->ctaButton->GetView());
    EXPECT_FALSE(popup->ctaButton->interactable);
    nav.ShowNoInternetPopup([&] { ++retries; }, "x", "y", "z");
    EXPECT_EQ(nav.navigationStack.size(), 1u);
    EXPECT_TRUE(popup->ctaButton->interactable); // only refreshed
    // The second call passed "x" as its title, and the first title is still there.
    EXPECT_EQ(popup->title->GetText(), "No Internet Connection");
    EXPECT_TRUE(nav.noInternetPopupShows);
    nav.ForceCloseNoInternetPopup();
    EXPECT_FALSE(nav.noInternetPopupShows);
    EXPECT_TRUE(nav.navigationStack.empty());
    EXPECT_FALSE(Shown(Popup()));
}

// A close, a show or a second close while a transition still runs: the last request wins, every
// close pops its entry once, and no ended transition brings a screen back.
TEST_F(Navigation, TransitionsInterruptedByAnotherRequestNeverComeBack) {
    // Closed during its show: it must not come back and block taps when the show would have ended.
    nav.ShowShopScreen();
    Step(6); // 0.1 s into the 0.3 s show
    shop->OnClose();
    // One second is far beyond the end of both the show and the fade, so a leftover end of the
    // show would have come up by now.
    StepSeconds(1);
    EXPECT_FALSE(Shown(shop));
    EXPECT_EQ(Alpha(shop), 0);
    EXPECT_FALSE(shop->GetCanvasGroup()->blocksRaycasts);
    EXPECT_TRUE(nav.navigationStack.empty());
    EXPECT_FALSE(nav.CheckAnimationPlaying());

    // Closed at once (no hide animation) during its show, and force-closed during its show.
    nav.ShowNoInternetPopup([] {}, "t", "s", "RECONNECT");
    Step(3);
    nav.ForceCloseNoInternetPopup();
    nav.ShowShopScreen();
    Step(3);
    nav.ForceCloseCurrentScreen();
    StepSeconds(1);
    EXPECT_FALSE(Shown(Popup()));
    EXPECT_FALSE(Shown(shop));
    EXPECT_TRUE(nav.navigationStack.empty());

    // Shown again while its close fades out: the close ends now, the new show stays.
    nav.ShowShopScreen();
    StepSeconds(0.4);
    events.clear();
    shop->OnClose();
    Step(6);
    nav.ShowShopScreen();
    StepSeconds(1);
    EXPECT_TRUE(Shown(shop));
    EXPECT_EQ(nav.navigationStack, (std::vector<ScreenPresenter*>{shop}));
    // The interrupted close still reports its hide, once and before the new show. In the other
    // order the hide work would run on a screen that is open again.
    EXPECT_EQ(events, (std::vector<std::string>{"hide Shop", "show Shop"}));

    // Closed twice during one fade: both closes end with it; the second finds the stack empty.
    events.clear();
    shop->OnClose();
    Step(3);
    shop->OnClose();
    StepSeconds(1);
    EXPECT_FALSE(Shown(shop));
    EXPECT_TRUE(nav.navigationStack.empty());
    // Each close request runs the hide callback, so that callback has to bear being called twice
    // for one show.
    EXPECT_EQ(events, (std::vector<std::string>{"hide Shop", "hide Shop"}));
    EXPECT_TRUE(Logged("E You try to close some screen, but it was already closed."));

    // Closed while waiting for ReadyToShow: it never shows, even once ready.
    shop->ReadyToShow = false;
    nav.ShowShopScreen();
    shop->OnClose();
    // Ready only after the close: a show that was still waiting would start now and bring the
    // screen back.
    shop->ReadyToShow = true;
    StepSeconds(1);
    EXPECT_FALSE(Shown(shop));
    EXPECT_TRUE(nav.navigationStack.empty());
}

// The callback and the stack entry come at once; only the animation waits. Until ReadyToShow is
// true the screen stays invisible and lets taps through, however long that takes.
TEST_F(Navigation, AShowWaitsForReadyToShow) {
    shop->ReadyToShow = false;
    nav.ShowShopScreen();
    EXPECT_EQ(events, (std::vector<std::string>{"show Shop"}));
    EXPECT_EQ(nav.navigationStack.size(), 1u);
    StepSeconds(1);
    EXPECT_EQ(Alpha(shop), 0);
    EXPECT_FALSE(shop->GetCanvasGroup()->blocksRaycasts);
    shop->ReadyToShow = true;
    StepSeconds(0.5);
    EXPECT_TRUE(Shown(shop));
}

// Unlike Shop, the ad isn't moved to the front when shown. The overlay is moved there when
// enabled, so it covers even a popup opened just before.
TEST_F(Navigation, CustomAdPopupKeepsItsPlaceAndTheOverlayCoversEverything) {
    int index = ad->GetView().GetSiblingIndex();
    nav.ShowCustomAdPopup();
    EXPECT_EQ(ad->GetView().GetSiblingIndex(), index);
    EXPECT_TRUE(nav.IsInStackAdBanner());
    EXPECT_FALSE(nav.IsStackContainsReward());

    int taps = 0;
    nav.ShowInfoPopup([&] { ++taps; }, "t", "s", "OK");
    StepSeconds(0.4);
    nav.EnableOverlay(true);
    View& overlay = nav.overlayController->GetView();
    EXPECT_EQ(overlay.GetSiblingIndex(), static_cast<int>(scene.Root().ChildCount()) - 1);
    scene.Tap(popup->ctaButton->GetView());
    EXPECT_EQ(taps, 0); // the overlay took the tap
    nav.EnableOverlay(false);
    // Alpha is back at 0 and the same tap now reaches the button, so taps goes from 0 to 1.
    EXPECT_EQ(nav.overlayController->alpha, 0);
    scene.Tap(popup->ctaButton->GetView());
    EXPECT_EQ(taps, 1);
}

TEST_F(Navigation, TutorHelperShowsTheHintAtAHeightAndHidesAtOnce) {
    View& bubble = scene.Root().AddChild("TutorHelper");
    bubble.SetAnchoredPosition({40, 0});
    bubble.AddChild("Bubble");
    auto& helper = bubble.AddComponent<TutorHelperController>();
    helper.text = &bubble.AddChild("Hint").AddComponent<Text>();
    // An inactive view has to be activated by Show itself, which also can't count on animations
    // made earlier.
    bubble.SetActive(false); // never started: Show makes its animations
    helper.Show("Good job! Now exchange your earnings to USD.", 30);
    EXPECT_TRUE(helper.HasAnimations());
    EXPECT_TRUE(bubble.ActiveSelf());
    // Only the height is replaced: x keeps its 40 and y goes from 0 to 30.
    EXPECT_EQ(bubble.AnchoredPosition(), (Vec2{40, 30}));
    EXPECT_EQ(helper.getCurrentText(), "Good job! Now exchange your earnings to USD.");
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(bubble.GetComponent<CanvasGroup>()->alpha, 1);
    // No frame is stepped after Hide, so the bubble must be inactive as soon as it returns.
    helper.Hide();
    EXPECT_FALSE(bubble.ActiveSelf());
}

} // namespace
} // namespace idlerig
