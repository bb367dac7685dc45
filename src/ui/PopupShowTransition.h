#pragma once
// The standard show animation of a popup: the opacity group fades from its current alpha to 1 in
// 0.3 s (the tweens' default ease) while the group's first child zooms from 0.1 to 1 (cubic ease
// out). One instance belongs to one screen and is reused for every show. The tweens target the
// group's view, so they end with it.

#include "engine/Tween.h"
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
    void Stop() override;

private:
    CanvasGroup& _canvasGroup;
    // The running tween's flag, shared as the tween may outlive this object.
    std::shared_ptr<bool> _isPlaying = std::make_shared<bool>(false);
    Tween _fade, _zoom;
};

} // namespace idlerig
