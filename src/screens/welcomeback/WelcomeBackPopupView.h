#pragma once
// The welcome-back popup's views under the screens layer: "WelcomeBackPopup", a card sized to its
// content with the welcome picture on its rays, the time away ("TimeSpent"), the amount mined
// ("OfflineEarningsNumber" over "OfflineEarningsDescription"), the offer ("WatchAdForMoney") on a
// dark well, the ad button ("WatchAdButton" with "PlayIcon", "Loading" and "CtaText") and
// "ContinueButton". Returns its presenter with every view set.

namespace idlerig {

class View;
class WelcomeBackPopup;

namespace WelcomeBackPopupView {
WelcomeBackPopup& Build(View& layer);
} // namespace WelcomeBackPopupView

} // namespace idlerig
