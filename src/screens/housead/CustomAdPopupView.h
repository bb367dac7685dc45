#pragma once
// The house-ad popup's views under the screens layer: "CustomAdPopup", a card with the banner's
// title ("Title"), its picture on a dark well ("CustomAdImage"), "VisitButton" and "CloseButton".
// Returns its presenter with every view set.

namespace idlerig {

class CustomAdPopupPresenter;
class View;

namespace CustomAdPopupView {
CustomAdPopupPresenter& Build(View& layer);
} // namespace CustomAdPopupView

} // namespace idlerig
