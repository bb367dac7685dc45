/*
 * Keeps the game and its tutorial running when panels or the tutorial screen have no presenter.
 * StandInParts records each request in public fields and completes tutorial steps synchronously
 * through Step. BasicTutorScreen instead waits for a tap: ShowAreaHighlight subscribes to the
 * highlighted buttons, and the first tap closes the hint and then calls the listener.
 */
#include "screens/main/StandInParts.h"

#include "economy/PlayerData.h"
#include "engine/Log.h"
#include "persistence/PlayerPrefsHelper.h"
#include "screens/common/Look.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/View.h"

namespace idlerig {

void StandInParts::Step(const char* name, const DoneCallback& onDone) {
    Log::Info("Tutorial step {} (no screen for it yet): done", name);
    // Recorded before the callback, which may request the next step straight away; the list thus
    // stays in order.
    tutorialSteps.emplace_back(name);
    if (onDone)
        onDone();
}

void StandInParts::ShowTutorExchange(DoneCallback onSuccess) {
    // Exchanges first, so the callback already sees the new balances.
    _playerData.ExchangeCurrentBitcoins();
    Step("exchange", onSuccess);
}

void StandInParts::SetShown(bool shown) {
    topSidePanelShown = shown;
    Log::Info("Top side panel {}", shown ? "shown" : "hidden");
}

void StandInParts::EnableModifier(bool enable) {
    modifierEnabled = enable;
    Log::Info("Buy modifier {}", enable ? "enabled" : "disabled");
}

// Switches on, whatever the current state, and saves the choice as well as applying it to the
// running game.
void StandInParts::ForceTogleAutoExchange() {
    _playerData.SetAutoExchange(true);
    PlayerPrefsHelper::SaveAutoExchange(true);
}

void StandInParts::ShowHideBooster(bool show) {
    boosterShown = show;
    Log::Info("Tap booster {}", show ? "shown" : "hidden");
}

void StandInParts::EnableSideButtons(bool enable) {
    sideButtonsEnabled = enable;
    Log::Info("Side buttons {}", enable ? "enabled" : "disabled");
}

void StandInParts::EnableHardTutorButtons(bool enable) {
    hardTutorButtonsEnabled = enable;
    Log::Info("Menu's tutorial buttons {}", enable ? "enabled" : "disabled");
}

BasicTutorScreen::BasicTutorScreen(View& layer) {
    View& hint =
        Look::Card(layer, "TutorHint", {{0.5f, 1}, {0.5f, 1}, {0, -480}, {900, 220}}, Look::Gold, 40);
    // Lets taps through to a control that lies beneath the hint.
    hint.GetComponent<Image>()->raycastTarget = false;
    _hintText = &Look::Label(hint, "TutorHintText", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {840, 200}}, "",
                             {Look::TextSize::Body, Look::TextOnLight, FontFace::Bold, TextAlign::Center});
    _hint = &hint;
    hint.SetActive(false);
}

void BasicTutorScreen::ShowAreaHighlight(const TutorInfo& info, std::function<void()> clickListener) {
    // Drops the previous step's subscriptions, so its buttons can no longer fire an old listener.
    _clicks.Dispose();
    // The helper text wins over the plain text; if both are empty the hint stays hidden.
    const std::string& text = info.tutorHelperText.empty() ? info.tutorText : info.tutorHelperText;
    _hintText->SetText(text);
    _hint->SetActive(!text.empty());
    _controls = info.buttons;
    auto listener = std::make_shared<std::function<void()>>(std::move(clickListener));
    for (View* view : info.buttons) {
        auto* button = view ? view->GetComponent<Button>() : nullptr;
        if (!button)
            continue;
        _clicks += button->OnClick([this, listener] {
            // Close disposes the subscription that holds this lambda, so a local copy keeps the
            // listener alive for the call.
            auto keep = listener;
            // Closing comes first because the listener may open the next highlight, which a later
            // Close would wipe out.
            Close();
            if (*keep)
                (*keep)();
        });
    }
}

// Can be called repeatedly; the hard-tutorial flag is left as it was.
void BasicTutorScreen::Close() {
    _controls.clear();
    _clicks.Dispose();
    _hint->SetActive(false);
}

} // namespace idlerig
