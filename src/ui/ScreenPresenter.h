#pragma once
// Every screen and popup: a component on the screen's view, which also has the screen's opacity
// group and whose first child holds the visible content. Screens live as long as the scene and
// are shown and hidden only through their group: shown = alpha 1 and blocking input, hidden =
// alpha 0 and letting input through. NavigationSystem drives the steps below; the concrete
// screen sets the callbacks and animations when it starts. Extra data of a show is a std::any
// (empty for none).
// Transitions never race: a close stops a show still running (or waiting for ReadyToShow), so it
// cannot come back when that show would have ended; a show while a close still fades out ends
// that close at once (popped and hidden) before showing; a second close during a hide's fade
// completes with the first one.

#include "ui/Component.h"
#include "ui/IScreenTransitionAnimation.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace idlerig {

class CanvasGroup;
class RoutineRunner;

class ScreenPresenter : public Component {
public:
    ScreenPresenter();
    ~ScreenPresenter() override;

    std::function<void(const std::any&)> OnShowCallback;
    std::function<void()> OnHideCallback;
    std::function<void()> OnClose; // set by NavigationSystem on every push
    std::shared_ptr<IScreenTransitionAnimation> OnShowTransitionAnimation;
    std::shared_ptr<IScreenTransitionAnimation> OnHideTransitionAnimation;
    bool ReadyToShow = true; // while false a requested show animation waits

    void ShowOnPosition(const std::any& extraData, bool setAsLastSibling);
    void PerformShowAnimationWhenReady();
    void SetAsLastSibling();
    void MoveToInitialPosition(); // also stops every transition of this screen
    // Plays the hide animation (stopping a running show) and then `onEnd`; a close asked for
    // while one is fading out runs its `onEnd` right after the first one's.
    void PerformHideAnimation(std::function<void()> onEnd);
    void StopTransitions(); // the running show or hide stops where it is; its end action is dropped
    CanvasGroup* GetCanvasGroup();
    bool IsShown() const;       // alpha 1 and blocking input
    void UsePopupTransitions(); // the popups' zoom-and-fade show and hide on this screen's group
    void RequestClose();        // the navigation closes it (nothing when it was never pushed)

protected:
    void Start() override;
    void OnEnable() override;

private:
    void ActivateScreen();
    void DeactivateScreen();
    void StartShowAnimation();
    void FinishPendingClose();
    std::uint64_t NextTransition() { return ++_transition; }
    CanvasGroup* _canvasGroup = nullptr;
    std::unique_ptr<RoutineRunner> _routines;
    std::uint64_t _readyWait = 0;  // the routine waiting for ReadyToShow, if any
    std::uint64_t _transition = 0; // the current transition; end actions of earlier ones are ignored
    bool _hiding = false;
    std::vector<std::function<void()>> _pendingCloses; // run when the running hide ends
};

} // namespace idlerig
