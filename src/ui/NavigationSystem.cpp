/*
 * Keeps the stack of open screens and routes every opening through Show, which displays the
 * screen, puts it on top and hooks its close signal back to this class. Closing plays the hide
 * animation if there is one, then drops the entry and moves the screen back to its initial
 * position; the forced variants skip the animation. The information kinds share one popup, so each
 * opener configures it first and shows it afterwards.
 */
#include "ui/NavigationSystem.h"

#include "engine/Log.h"
#include "ui/CanvasGroup.h"
#include "ui/InfoPopupPresenter.h"
#include "ui/ScreenPresenter.h"
#include "ui/View.h"

#include <algorithm>
#include <iterator>

namespace idlerig {

namespace {
const std::string& NameOf(ScreenPresenter* s) {
    // Static because the function returns a reference, which must stay valid after the call.
    static const std::string none = "<none>";
    return s ? s->GetView().Name() : none;
}
} // namespace

void NavigationSystem::Show(ScreenPresenter* screen, const std::any& extraData, bool setAsLastSibling) {
    if (!screen) {
        Log::Error("NavigationSystem: a screen to show is not set");
        return;
    }
    // Runs before the push below, so during this call a newly opened screen is not yet in the
    // stack.
    screen->ShowOnPosition(extraData, setAsLastSibling);
    // A screen shown again while open (the shared information popup, a second opener) keeps one
    // entry: two would leave one behind when it closes.
    std::erase(navigationStack, screen);
    // With the old entry gone, a reopened screen moves to the top: showing P on [A, P, B] gives
    // [A, B, P].
    navigationStack.push_back(screen);
    Log::Info("ADD screen from stack {} stack count = {}", NameOf(screen), navigationStack.size());
    // Set again on each show. The handler holds plain pointers to this object and the screen, so
    // both must still exist when it is called.
    screen->OnClose = [this, screen] { Close(screen); };
}

void NavigationSystem::Close(ScreenPresenter* screen) {
    if (!screen)
        return;
    // The entry stays in the stack until the animation's end callback runs CloseNow. Until then
    // IsInStack still reports the screen, and CheckAnimationPlaying can find its hide animation.
    if (screen->OnHideTransitionAnimation) {
        screen->PerformHideAnimation([this, screen] { CloseNow(screen); });
        return;
    }
    CloseNow(screen);
}

void NavigationSystem::CloseNow(ScreenPresenter* screen) {
    // The screen is moved back even if it had no entry in the stack, since the removal then just
    // returns.
    RemoveScreenFromStack(screen);
    screen->MoveToInitialPosition();
}

void NavigationSystem::RemoveScreenFromStack(ScreenPresenter* screen) {
    if (navigationStack.empty()) {
        Log::Error("You try to close some screen, but it was already closed.");
        return;
    }
    // Not necessarily the top: a screen below another can close (the no-internet popup after a
    // reconnect, under what opened since), and its entry must not stay behind.
    auto it = std::find(navigationStack.rbegin(), navigationStack.rend(), screen);
    // Other screens are open but this one has no entry, so the stack stays as it is and nothing is
    // logged.
    if (it == navigationStack.rend())
        return;
    // A reverse iterator's base() points one element past the one it refers to, hence the step. In
    // [A, B, C] with B found, it.base() is C and next(it).base() is B.
    navigationStack.erase(std::next(it).base());
    Log::Info("screen removed from stack {} stack count = {}", NameOf(screen), navigationStack.size());
}

void NavigationSystem::ForceCloseCurrentScreen() {
    if (navigationStack.empty())
        return;
    // Goes straight to CloseNow, so no hide animation plays and the entry is gone on return.
    // BackToMainScreen relies on this for its loop to end; an animated close would leave the top
    // entry in place.
    CloseNow(navigationStack.back());
}

void NavigationSystem::BackToMainScreen() {
    while (!navigationStack.empty())
        ForceCloseCurrentScreen();
}

void NavigationSystem::ForceCloseNoInternetPopup() {
    if (infoPopupPresenter)
        if (ScreenPresenter* screen = infoPopupPresenter->GetScreenPresenter())
            CloseNow(screen);
    // Cleared even when no presenter is set, so the next ShowNoInternetPopup configures the popup
    // anew instead of refreshing it.
    noInternetPopupShows = false;
}

void NavigationSystem::EnableOverlay(bool enable) {
    if (!overlayController)
        return;
    overlayController->alpha = enable ? 1.f : 0.f;
    // Opacity and input blocking change together, so a hidden overlay lets touches through to the
    // screens beneath.
    overlayController->blocksRaycasts = enable;
    if (enable) {
        View& overlay = overlayController->GetView();
        // Show can make a screen the last sibling, so the overlay is moved to the end each time it
        // is enabled. With five children its index becomes 4. Disabling leaves it where it is.
        if (View* parent = overlay.Parent())
            overlay.SetSiblingIndex(static_cast<int>(parent->ChildCount()) - 1);
    }
}

bool NavigationSystem::CheckAnimationPlaying() const {
    // Looks at stacked screens only, from the top down, and stops at the first one whose show or
    // hide animation is running.
    for (auto it = navigationStack.rbegin(); it != navigationStack.rend(); ++it) {
        ScreenPresenter* s = *it;
        if ((s->OnShowTransitionAnimation && s->OnShowTransitionAnimation->IsPlaying()) ||
            (s->OnHideTransitionAnimation && s->OnHideTransitionAnimation->IsPlaying()))
            return true;
    }
    return false;
}

bool NavigationSystem::IsInStackAdBanner() const {
    // An unset screen counts as not open.
    return customAdScreen &&
           std::find(navigationStack.begin(), navigationStack.end(), customAdScreen) != navigationStack.end();
}

bool NavigationSystem::IsInStack(const ScreenPresenter* screen) const {
    return screen &&
           std::find(navigationStack.begin(), navigationStack.end(), screen) != navigationStack.end();
}

bool NavigationSystem::IsStackContainsReward() const {
    return rewardPopupScreen && std::find(navigationStack.begin(), navigationStack.end(),
                                          rewardPopupScreen) != navigationStack.end();
}

void NavigationSystem::ShowWelcomeBackPopup(std::any data) {
    Show(welcomeBackPopup, data, true);
}
void NavigationSystem::ShowMenuScreen() {
    Show(menuScreen, {}, true);
}
void NavigationSystem::ShowUpgradeScreen() {
    Show(upgradeScreen, {}, true);
}
void NavigationSystem::ShowBotsScreen() {
    Show(botsScreen, {}, true);
}
void NavigationSystem::ShowInvestorsScreen() {
    Show(whaleInvestors, {}, true);
}
void NavigationSystem::ShowExchangePopup() {
    Show(exchangePopup, {}, true);
}
void NavigationSystem::ShowRewardPopup(std::any lastReward) {
    Show(rewardPopupScreen, lastReward, true);
}
void NavigationSystem::ShowSupportPopup() {
    Show(supportPopup, {}, true);
}
void NavigationSystem::ShowShopScreen() {
    Show(shopScreen, {}, true);
}
void NavigationSystem::ShowContestScreen() {
    Show(contestScreen, {}, true);
}
void NavigationSystem::ShowLeaderboard(bool isWeekly) {
    // The flag travels as a bool inside std::any, so the screen has to read it back as exactly
    // that type.
    Show(leaderboardScreen, std::any(isWeekly), true);
}
void NavigationSystem::ShowCustomAdPopup() {
    // Passes false, unlike the other openers here, so this screen is not asked to become the last
    // sibling.
    Show(customAdScreen, {}, false);
}

void NavigationSystem::ShowInfo() {
    if (infoPopupPresenter)
        Show(infoPopupPresenter->GetScreenPresenter(), {}, true);
}

void NavigationSystem::ShowBoostInvite(std::function<void()> action) {
    if (!infoPopupPresenter)
        return;
    // Must come before ShowInfo: the popup is shared and would otherwise appear with the content
    // of its previous use.
    infoPopupPresenter->ConfigureBoostPopup(std::move(action));
    ShowInfo();
}

void NavigationSystem::ShowBoostReward(std::function<void()> action, std::int32_t boosterId,
                                       std::int32_t coof) {
    if (!infoPopupPresenter)
        return;
    infoPopupPresenter->ConfigureBoostReward(std::move(action), boosterId, coof);
    ShowInfo();
}

void NavigationSystem::ShowBoostShopReward(std::function<void()> action, std::int32_t timeRemainSec,
                                           std::int32_t coof) {
    if (!infoPopupPresenter)
        return;
    // Despite its name, timeRemainSec is handed over as the booster id, by which the presenter
    // looks up the multiplier for the title.
    infoPopupPresenter->ConfigureShopBoostReward(std::move(action), timeRemainSec, coof);
    ShowInfo();
}

void NavigationSystem::ShowTimeWarpInvite(std::function<void()> action, const std::string& period) {
    if (!infoPopupPresenter)
        return;
    infoPopupPresenter->ConfigureWarpInvite(std::move(action), period);
    ShowInfo();
}

void NavigationSystem::ShowTimeWarpReward(std::function<void()> action, const LargeNumber& reward,
                                          bool isShop, bool isWelcomeBack) {
    if (!infoPopupPresenter)
        return;
    infoPopupPresenter->ConfigureWarpReward(std::move(action), reward, isShop, isWelcomeBack);
    ShowInfo();
}

void NavigationSystem::ShowGemsReward(std::int32_t reward) {
    if (!infoPopupPresenter)
        return;
    infoPopupPresenter->ConfigureGemsReward(reward);
    ShowInfo();
}

void NavigationSystem::ShowInfoPopup(std::function<void()> onClick, const std::string& title,
                                     const std::string& subtitle, const std::string& ctaText) {
    if (!infoPopupPresenter)
        return;
    infoPopupPresenter->ConfigureInfoPopup(std::move(onClick), title, subtitle, ctaText);
    ShowInfo();
    // Told after the popup is shown, and only for this plain message kind; the other openers do
    // not call it.
    if (onInfoPopupShown)
        onInfoPopupShown(title, subtitle);
}

void NavigationSystem::ShowNoInternetPopup(std::function<void()> onClick, const std::string& title,
                                           const std::string& subtitle, const std::string& ctaText) {
    if (!infoPopupPresenter)
        return;
    // While the flag is set, a repeated call only refreshes the open popup; the new action and
    // texts are dropped and the stack order does not change.
    if (noInternetPopupShows) {
        infoPopupPresenter->RefreshNoInternetPopup();
        return;
    }
    infoPopupPresenter->ConfigureNoInternetPopup(std::move(onClick), title, subtitle, ctaText);
    ShowInfo();
    noInternetPopupShows = true;
}

} // namespace idlerig
