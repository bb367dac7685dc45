/*
 * Forwards taps to an action that can be replaced at any time and switches the tile between its
 * two looks, with _accent recording the current one. The views must be assigned before use; of
 * these only iconPlate may be null.
 */
#include "screens/menu/MenuButton.h"

#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/View.h"

namespace idlerig {

void MenuButton::Start() {
    _clicks = button->OnClick([this] {
        if (_onClick) {
            auto action = _onClick; // the action may replace itself
            action();
        }
    });
}

void MenuButton::SetButtonAccent() {
    _accent = true;
    buttonImage->color = accentColor;
    title->SetColor(AccentTitleColor);
    if (iconPlate)
        iconPlate->SetActive(true);
}

void MenuButton::SetButtonRegular() {
    _accent = false;
    buttonImage->color = regularColor;
    title->SetColor(Color::White());
    if (iconPlate)
        iconPlate->SetActive(false);
}

void MenuButton::EnableBadge(bool isEnabled) {
    badge->SetActive(isEnabled);
}

} // namespace idlerig
