/*
 * Runs the show and hide steps of a screen so that a late animation end cannot undo a newer
 * request. A show first settles any pending close, then runs the callback and the animation,
 * waiting in a routine if the screen is not ready. A hide queues its end action, cancels the show
 * and runs the queue once the fade ends. The paths share a transition number: each start or stop
 * raises it, and an end action acts only if its own number is still current.
 */
#include "ui/ScreenPresenter.h"

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Routine.h"
#include "ui/CanvasGroup.h"
#include "ui/PopupHideTransition.h"
#include "ui/PopupShowTransition.h"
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

// Defined here because the header only forward-declares RoutineRunner, and its unique_ptr needs
// the complete type to be destroyed.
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

void ScreenPresenter::UsePopupTransitions() {
    if (CanvasGroup* group = GetCanvasGroup()) {
        OnShowTransitionAnimation = std::make_shared<PopupShowTransition>(*group);
        OnHideTransitionAnimation = std::make_shared<PopupHideTransition>(*group);
    }
}

void ScreenPresenter::RequestClose() {
    if (OnClose)
        OnClose();
}

bool ScreenPresenter::IsShown() const {
    auto* g = GetView().GetComponent<CanvasGroup>();
    return g && g->alpha >= 1 && g->blocksRaycasts;
}

void ScreenPresenter::ShowOnPosition(const std::any& extraData, bool setAsLastSibling) {
    // Must come first: the queued end actions may hide this screen, which would undo the show if
    // they ran later.
    FinishPendingClose();
    if (setAsLastSibling)
        SetAsLastSibling();
    if (!OnShowTransitionAnimation) {
        StopTransitions();
        if (OnShowCallback)
            OnShowCallback(extraData);
        ActivateScreen();
        return;
    }
    if (OnShowCallback)
        OnShowCallback(extraData);
    PerformShowAnimationWhenReady();
    // Repeated because the show callback may have changed the sibling order.
    if (setAsLastSibling)
        SetAsLastSibling();
}

void ScreenPresenter::PerformShowAnimationWhenReady() {
    // A new request replaces the earlier wait, so at most one routine is pending.
    if (_routines && _readyWait)
        _routines->Stop(std::exchange(_readyWait, 0));
    if (ReadyToShow) {
        StartShowAnimation();
        return;
    }
    if (!_routines)
        _routines = std::make_unique<RoutineRunner>(Scene().Loop());
    _readyWait = _routines->Start(WaitUntilReadyToShow(this, [this] {
        // Cleared before the animation starts, so a later stop does not target a routine that has
        // already finished.
        _readyWait = 0;
        StartShowAnimation();
    }));
}

void ScreenPresenter::StartShowAnimation() {
    if (!OnShowTransitionAnimation)
        return;
    const auto transition = NextTransition();
    OnShowTransitionAnimation->PerformAnimation([this, transition] {
        // If this show took number 3 and a hide has since taken 4, the numbers differ and the
        // screen is not activated.
        if (transition == _transition)
            ActivateScreen();
    });
}

void ScreenPresenter::PerformHideAnimation(std::function<void()> onEnd) {
    _pendingCloses.push_back(std::move(onEnd));
    if (_hiding)
        return; // ends with the hide already fading
    if (_routines && _readyWait)
        _routines->Stop(std::exchange(_readyWait, 0));
    if (OnShowTransitionAnimation)
        OnShowTransitionAnimation->Stop();
    if (!OnHideTransitionAnimation) {
        // Without an animation the close completes immediately; the entry queued above gets it
        // past the early return there.
        FinishPendingClose();
        return;
    }
    _hiding = true;
    const auto transition = NextTransition();
    OnHideTransitionAnimation->PerformAnimation([this, transition] {
        if (transition == _transition)
            FinishPendingClose();
    });
}

void ScreenPresenter::FinishPendingClose() {
    if (!_hiding && _pendingCloses.empty())
        return;
    if (_hiding && OnHideTransitionAnimation)
        OnHideTransitionAnimation->Stop();
    _hiding = false;
    NextTransition();
    // Moved to a local list first, because an end action may call MoveToInitialPosition, whose
    // StopTransitions clears the member while this loop runs.
    auto closes = std::move(_pendingCloses);
    _pendingCloses.clear();
    for (auto& close : closes)
        if (close)
            close();
}

void ScreenPresenter::StopTransitions() {
    // Raised before the stops, so an end action fired by Stop is already outdated.
    NextTransition();
    if (_routines && _readyWait)
        _routines->Stop(std::exchange(_readyWait, 0));
    if (OnShowTransitionAnimation)
        OnShowTransitionAnimation->Stop();
    if (OnHideTransitionAnimation)
        OnHideTransitionAnimation->Stop();
    _hiding = false;
    _pendingCloses.clear();
}

void ScreenPresenter::SetAsLastSibling() {
    GetView().SetAsLastSibling();
}

void ScreenPresenter::MoveToInitialPosition() {
    StopTransitions();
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
