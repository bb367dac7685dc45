/*
 * Keeps what the game asks its screens to show in plain fields and lists that can be read back
 * later. The callbacks of the no-internet popups are stored until a simulated button press runs
 * them. A press does nothing unless its popup is marked as showing, so a callback left over from a
 * closed popup is not run.
 */
#include "game/HeadlessScreens.h"

#include "engine/Log.h"

namespace idlerig {

void HeadlessScreens::Step(const std::string& name, const DoneCallback& onDone) {
    Log::Info("Tutorial step: {}", name);
    tutorialSteps.push_back(name);
    if (onDone)
        onDone();
}

void HeadlessScreens::ShowNoInternetPopup(const std::string& title, const std::string& text,
                                          const std::string& button, DoneCallback onButton) {
    Log::Warning("Popup: {} - {} [{}]", title, text, button);
    noInternetShowing = true;
    ++noInternetShownCount;
    _reconnect = std::move(onButton);
}

void HeadlessScreens::ForceCloseNoInternetPopup() {
    Log::Info("Popup closed: no internet");
    noInternetShowing = false;
}

// The popup still counts as showing after the press; ForceCloseNoInternetPopup clears it.
void HeadlessScreens::PressReconnect() {
    if (noInternetShowing && _reconnect)
        _reconnect();
}

void HeadlessScreens::ShowRewardPopup(std::shared_ptr<RewardResponse> reward) {
    if (!reward)
        return;
    // Logged first, because the move below empties the pointer.
    Log::Info("Popup: contest reward for place {}: {} gems", reward->place, reward->gems);
    rewardShowing = true;
    rewardsShown.push_back(std::move(reward));
}

} // namespace idlerig

namespace idlerig {

void HeadlessLoadingView::ShowNoInternetPopup(std::function<void()> tryAgain) {
    if (!noInternetShowing)
        Log::Warning("Popup: no internet connection (loading)");
    noInternetShowing = true;
    ++noInternetShownCount;
    _tryAgain = std::move(tryAgain);
}

void HeadlessLoadingView::ShowForceUpdatePopup(const std::string& appUrl) {
    Log::Warning("Popup: a newer version is needed: {}", appUrl);
    forceUpdateUrl = appUrl;
}

void HeadlessLoadingView::ShowNoAccessPopup() {
    Log::Warning("Popup: no access");
    noAccessShown = true;
}

void HeadlessLoadingView::TryAgain() {
    if (noInternetShowing && _tryAgain) {
        // Cleared before the action runs, since the action may show the popup again. The copy
        // keeps the running function alive if _tryAgain is replaced meanwhile.
        noInternetShowing = false;
        auto action = _tryAgain;
        action();
    }
}

} // namespace idlerig
