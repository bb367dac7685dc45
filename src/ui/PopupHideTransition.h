#pragma once
// The standard hide animation of a popup: the opacity group fades to 0 in 0.3 s (default ease)
// while its first child shrinks from 1 to 0.1 (cubic ease in). Reused for every hide.

#include "ui/IScreenTransitionAnimation.h"

#include <memory>

namespace idlerig {

class CanvasGroup;

class PopupHideTransition : public IScreenTransitionAnimation {
public:
    static constexpr double Duration = 0.3;
    explicit PopupHideTransition(CanvasGroup& canvasGroup) : _canvasGroup(canvasGroup) {}
    void PerformAnimation(std::function<void()> onEndCallback) override;
    bool IsPlaying() const override { return *_isPlaying; }

private:
    CanvasGroup& _canvasGroup;
    // Shared with the running tween, which may outlive this object.
    std::shared_ptr<bool> _isPlaying = std::make_shared<bool>(false);
};

} // namespace idlerig
