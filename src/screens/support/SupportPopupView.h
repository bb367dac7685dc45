#pragma once
// The support popup's views under the screens layer: "SupportPopup", a card sized to its content
// with the two switches ("MusicToggle", "SoundsToggle") on their rows, the link buttons
// ("SendEmailButton", "RateAppButton", "PrivacyButton", "TermsButton", "LicencesButton"), the
// version ("AppVersionText") and "CloseButton". Returns its presenter with every view set.

namespace idlerig {

class SupportPopupPresenter;
class View;

namespace SupportPopupView {
SupportPopupPresenter& Build(View& layer);
} // namespace SupportPopupView

} // namespace idlerig
