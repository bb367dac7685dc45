/*
 * Builds the settings popup from top to bottom: two switch rows, a help caption, five link buttons
 * and the version line. Each helper creates its row, adds it to the card's ContentStack and
 * returns the control, which Build stores in the presenter. The presenter gives the controls their
 * behaviour, so its pointers must all be set before its Start runs.
 */
#include "screens/support/SupportPopupView.h"

#include "screens/common/Look.h"
#include "screens/support/SupportPopupPresenter.h"
#include "screens/support/SwitchView.h"
#include "screens/welcomeback/PopupParts.h"
#include "ui/Button.h"
#include "ui/ContentStack.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/View.h"

namespace idlerig {

namespace {

// (980 - 860) / 2 leaves 60 free at each side of a row.
constexpr float Width = 980, Inner = 860;

// Only the size differs between rows; they share the top centre anchor, and the stack sets their
// height on the card.
Look::Placement Row(Vec2 size) {
    return {{0.5f, 1}, {0.5f, 1}, {}, size};
}

// A row of the settings: an icon, its name and the switch at the right.
CustomToggle& SwitchRow(View& card, ContentStack& stack, const std::string& name, const std::string& art,
                        const std::string& label, float spacingAbove) {
    View& row = Look::Well(card, name + "Row", Row({Inner, 140}), 40);
    View& icon = row.AddChild(name + "Icon");
    icon.Place({0, 0.5f}, {0, 0.5f}, {36, 0}, {84, 84});
    icon.AddComponent<Image>(Sprites::Art(art)).raycastTarget = false;
    // The icon covers 36 to 120 from the left, so the label begins 30 after it and ends at 150 +
    // 440 = 590 of the row's 860, leaving the rest to the switch.
    Look::Label(row, name + "Label", {{0, 0.5f}, {0, 0.5f}, {150, 0}, {440, 80}}, label, Look::Name());
    stack.Add(row, spacingAbove);
    // The offset is for the switch's centre, measured from the row's right edge: half its width
    // plus 36 leaves the same margin as the icon has on the left. A switch 120 wide would sit at
    // -36 - 60 = -96.
    return SwitchView::Build(row, name + "Toggle", {-36 - SwitchView::Size.x / 2, 0}, {1, 0.5f});
}

// A link button: a wide secondary button with the link's icon at its left.
Button& LinkButton(View& card, ContentStack& stack, const std::string& name, const std::string& art,
                   const std::string& caption) {
    View& v = Look::TextButton(card, name, Row({Inner, 124}), caption, Look::ButtonKind::Secondary, 46);
    View& icon = v.AddChild(name + "Icon");
    // The icon ends at 36 + 76 = 112 and is laid over the button, so it must let taps through to
    // it.
    icon.Place({0, 0.5f}, {0, 0.5f}, {36, 0}, {76, 76});
    icon.AddComponent<Image>(Sprites::Art(art)).raycastTarget = false;
    stack.Add(v, 20);
    return *v.GetComponent<Button>();
}

} // namespace

SupportPopupPresenter& SupportPopupView::Build(View& layer) {
    auto parts = Look::Screen(layer, "SupportPopup", "SETTINGS", {Width, 1700});
    View& card = *parts.card;
    auto& p = parts.root->AddComponent<SupportPopupPresenter>();
    p.closePopupButton = parts.header.close;
    PopupParts::Frame(card);
    auto& stack = card.AddComponent<ContentStack>();
    // Leaves the top of the card to the title and the close button.
    stack.paddingTop = 200;

    // The order of these calls is the order on the screen, since each one adds its row to the
    // stack.
    p.musicToggle = &SwitchRow(card, stack, "Music", "music", "Music", 0);
    p.soundsToggle = &SwitchRow(card, stack, "Sounds", "sound", "Sounds", 20);

    auto& help = Look::Label(card, "HelpCaption", Row({Inner, 60}), "HELP",
                             {Look::TextSize::Label, Look::TextMuted, Look::TitleFace});
    stack.Add(help.GetView(), 40);
    p.sendEmailButton = &LinkButton(card, stack, "SendEmailButton", "mail", "WRITE TO SUPPORT");
    p.rateAppButton = &LinkButton(card, stack, "RateAppButton", "star", "RATE THE GAME");
    p.privacyButton = &LinkButton(card, stack, "PrivacyButton", "document", "PRIVACY POLICY");
    p.termsButton = &LinkButton(card, stack, "TermsButton", "document", "TERMS OF USE");
    p.licencesButton = &LinkButton(card, stack, "LicencesButton", "document", "LICENCES");

    // Empty for now: the presenter writes the version into it when it starts.
    p.appVersionText = &Look::Label(card, "AppVersionText", Row({Inner, 56}), "", Look::Caption());
    stack.Add(p.appVersionText->GetView(), 36);
    return p;
}

} // namespace idlerig
