#pragma once
// The contest reward popup's views under the screens layer: "RewardPopup", a card sized to its
// content with the title ("Title"), the place's picture on rays ("RewardImage"), the subtitle
// ("Subtitle"), the items ("RewardPanel"), "ClaimButton" and "CloseButton". Returns its presenter.

namespace idlerig {

class RewardPopup;
class View;

namespace RewardPopupView {
RewardPopup& Build(View& layer);
} // namespace RewardPopupView

} // namespace idlerig
