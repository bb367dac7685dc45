#include "ui/ScreenPresenter.h"

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Routine.h"
#include "ui/CanvasGroup.h"
#include "ui/UiScene.h"
#include "ui/View.h"

namespace idlerig {

namespace {
Routine WaitUntilReadyToShow(ScreenPresenter* screen, std::function<void()> then) {
    while (!screen->ReadyToShow)
        co_await NextFrame();
    then();
}
} // namespace

ScreenPresenter::ScreenPresenter() = default;
ScreenPresenter::~ScreenPresenter() = default;

void ScreenPresenter::Start() {
    _canvasGroup = GetView().GetComponent<CanvasGroup>();
}
void ScreenPresenter::OnEnable() {
    _canvasGroup = GetView().GetComponent<CanvasGroup>();
}

CanvasGroup* ScreenPresenter::GetCanvasGroup() {
    if (!_canvasGroup)
        _canvasGroup = GetView().GetComponent<CanvasGroup>();
    return _canvasGroup;
}

bool ScreenPresenter::IsShown() const {
    auto* g = GetView().GetComponent<CanvasGroup>();
    return g && g->alpha >= 1 && g->blocksRaycasts;
}

void ScreenPresenter::ShowOnPosition(const std::any& extraData, bool setAsLastSibling) {
    if (setAsLastSibling)
        SetAsLastSibling();
    if (!OnShowTransitionAnimation) {
        if (OnShowCallback)
            OnShowCallback(extraData);
        ActivateScreen();
        return;
    }
    if (OnShowCallback)
        OnShowCallback(extraData);
    PerformShowAnimationWhenReady();
    if (setAsLastSibling)
        SetAsLastSibling();
}

void ScreenPresenter::PerformShowAnimationWhenReady() {
    if (ReadyToShow) {
        StartShowAnimation();
        return;
    }
    if (!_routines)
        _routines = std::make_unique<RoutineRunner>(Scene().Loop());
    _routines->Start(WaitUntilReadyToShow(this, [this] { StartShowAnimation(); }));
}

void ScreenPresenter::StartShowAnimation() {
    if (OnShowTransitionAnimation)
        OnShowTransitionAnimation->PerformAnimation([this] { ActivateScreen(); });
}

void ScreenPresenter::SetAsLastSibling() {
    GetView().SetAsLastSibling();
}

void ScreenPresenter::MoveToInitialPosition() {
    Log::Info("try to close {}", GetView().Name());
    if (OnHideCallback)
        OnHideCallback();
    DeactivateScreen();
}

void ScreenPresenter::ActivateScreen() {
    if (auto* g = GetCanvasGroup()) {
        g->alpha = 1;
        g->blocksRaycasts = true;
    }
}

void ScreenPresenter::DeactivateScreen() {
    if (auto* g = GetCanvasGroup()) {
        g->alpha = 0;
        g->blocksRaycasts = false;
    }
}

} // namespace idlerig
