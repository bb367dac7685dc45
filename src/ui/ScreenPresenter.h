#pragma once
// Every screen and popup: a component on the screen's view, which also has the screen's opacity
// group and whose first child holds the visible content. Screens live as long as the scene and
// are shown and hidden only through their group: shown = alpha 1 and blocking input, hidden =
// alpha 0 and letting input through. NavigationSystem drives the steps below; the concrete
// screen sets the callbacks and animations when it starts. Extra data of a show is a std::any
// (empty for none).

#include "ui/Component.h"
#include "ui/IScreenTransitionAnimation.h"

#include <any>
#include <functional>
#include <memory>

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
    void MoveToInitialPosition();
    CanvasGroup* GetCanvasGroup();
    bool IsShown() const; // alpha 1 and blocking input

protected:
    void Start() override;
    void OnEnable() override;

private:
    void ActivateScreen();
    void DeactivateScreen();
    void StartShowAnimation();
    CanvasGroup* _canvasGroup = nullptr;
    std::unique_ptr<RoutineRunner> _routines;
};

} // namespace idlerig
