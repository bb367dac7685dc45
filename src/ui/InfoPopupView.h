#pragma once
// Builds the standard information popup under `parent`: a full-screen dimmed screen view with an
// opacity group, its ScreenPresenter and InfoPopupPresenter, and a rounded card (the first child,
// zoomed by the transitions) holding the logo, title, subtitle, reward blocks, remaining time,
// call-to-action button with its loader, and the close cross. The card stacks the blocks the
// current kind shows and is as tall as they are; it is lighter than the dimmed screen behind it. View names
// match the presenter's field names with a capital first letter ("CtaButton", "Title", ...).

#include <string>

namespace idlerig {

class InfoPopupPresenter;
class View;

namespace InfoPopupView {
InfoPopupPresenter& Build(View& parent, const std::string& name = "InfoPopup");
}

} // namespace idlerig
