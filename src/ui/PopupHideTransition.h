#pragma once
// The standard hide animation of a popup: the opacity group fades to 0 in 0.3 s (default ease)
// while its first child shrinks from 1 to 0.1 (cubic ease in). Reused for every hide.

#include "engine/Tween.h"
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
    void Stop() override;

private:
    CanvasGroup& _canvasGroup;
    // The running tween's flag, shared as the tween may outlive this object.
    std::shared_ptr<bool> _isPlaying = std::make_shared<bool>(false);
    Tween _fade, _zoom;
};

} // namespace idlerig
