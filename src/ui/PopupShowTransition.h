#pragma once
// The standard show animation of a popup: the opacity group fades from its current alpha to 1 in
// 0.3 s (the tweens' default ease) while the group's first child zooms from 0.1 to 1 (cubic ease
// out). One instance belongs to one screen and is reused for every show. The tweens target the
// group's view, so they end with it.

#include "ui/IScreenTransitionAnimation.h"

#include <memory>

namespace idlerig {

class CanvasGroup;

class PopupShowTransition : public IScreenTransitionAnimation {
public:
    static constexpr double Duration = 0.3;
    explicit PopupShowTransition(CanvasGroup& canvasGroup) : _canvasGroup(canvasGroup) {}
    void PerformAnimation(std::function<void()> onEndCallback) override;
    bool IsPlaying() const override { return *_isPlaying; }

private:
    CanvasGroup& _canvasGroup;
    // Shared with the running tween, which may outlive this object.
    std::shared_ptr<bool> _isPlaying = std::make_shared<bool>(false);
};

} // namespace idlerig
