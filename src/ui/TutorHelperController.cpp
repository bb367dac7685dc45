/*
 * Shows and hides the hint bubble, creating its opacity group and animations once, on first need.
 */
#include "ui/TutorHelperController.h"

#include "ui/CanvasGroup.h"
#include "ui/PopupHideTransition.h"
#include "ui/PopupShowTransition.h"
#include "ui/Text.h"
#include "ui/View.h"

namespace idlerig {

void TutorHelperController::MakeAnimations() {
    _canvasGroup = GetView().GetComponent<CanvasGroup>();
    // The transitions keep working on this group, so one already on the view is reused.
    if (!_canvasGroup)
        _canvasGroup = &GetView().AddComponent<CanvasGroup>();
    _showAnimation = std::make_shared<PopupShowTransition>(*_canvasGroup);
    _hideAnimation = std::make_shared<PopupHideTransition>(*_canvasGroup);
}

void TutorHelperController::Show(const std::string& hint, float posY) {
    // Show may be called before Start has run, so either of them can create the animations.
    if (!_showAnimation)
        MakeAnimations();
    GetView().SetActive(true);
    _showAnimation->PerformAnimation(nullptr);
    if (text)
        text->SetText(hint);
    Vec2 p = GetView().AnchoredPosition();
    GetView().SetAnchoredPosition({p.x, posY});
}

void TutorHelperController::Hide() {
    // Stops a show animation that may still be running before its view is deactivated.
    if (_showAnimation)
        _showAnimation->Stop();
    GetView().SetActive(false);
}

std::string TutorHelperController::getCurrentText() const {
    return text ? text->GetText() : std::string();
}

} // namespace idlerig
