#pragma once
// A show or hide animation of a screen: PerformAnimation starts it and calls onEndCallback (when
// given) once it has finished; IsPlaying tells whether it runs.

#include <functional>

namespace idlerig {

class IScreenTransitionAnimation {
public:
    virtual ~IScreenTransitionAnimation() = default;
    virtual void PerformAnimation(std::function<void()> onEndCallback) = 0;
    virtual bool IsPlaying() const = 0;
};

} // namespace idlerig
