#pragma once
// A show or hide animation of a screen: PerformAnimation starts it (stopping a run still going)
// and calls onEndCallback (when given) once it has finished; IsPlaying tells whether it runs;
// Stop ends a run where it is, without its end callback. ScreenPresenter also ignores the end
// callback of a run it has stopped, so an animation that cannot stop stays safe.

#include <functional>

namespace idlerig {

class IScreenTransitionAnimation {
public:
    virtual ~IScreenTransitionAnimation() = default;
    virtual void PerformAnimation(std::function<void()> onEndCallback) = 0;
    virtual bool IsPlaying() const = 0;
    virtual void Stop() {}
};

} // namespace idlerig
