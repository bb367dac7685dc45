#pragma once
// The tween player of the main loop: makes tweens, plays every live one each frame (after the
// per-frame updates), and removes them when they end. Values are anything with `a + (b - a) * f`
// for a float f (floats, doubles, the UI's vectors and colours) reached through setters; fades,
// scale and position moves are tweens of a view's alpha, scale and position. Main thread only;
// making or killing tweens from their callbacks is safe; playing allocates nothing.

#include "engine/Tween.h"
#include "reactive/DeferredList.h"

#include <functional>
#include <memory>
#include <vector>

namespace idlerig {

class Tweens {
public:
    Tweens() = default;
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;
    ~Tweens();

    // From the getter's value when the tween starts (after its delay) to `end`.
    template <typename T>
    Tween To(std::function<T()> getter, std::function<void(T)> setter, T end, double duration) {
        return Add(
            std::make_shared<detail::ValueTween<T>>(std::move(getter), std::move(setter), end, end, false),
            duration);
    }
    template <typename T> Tween FromTo(std::function<void(T)> setter, T from, T to, double duration) {
        return Add(std::make_shared<detail::ValueTween<T>>(nullptr, std::move(setter), from, to, true),
                   duration);
    }
    Tween Fade(std::function<float()> alpha, std::function<void(float)> setAlpha, float end,
               double duration) {
        return To<float>(std::move(alpha), std::move(setAlpha), end, duration);
    }
    template <typename T>
    Tween Scale(std::function<T()> scale, std::function<void(T)> setScale, T end, double duration) {
        return To<T>(std::move(scale), std::move(setScale), end, duration);
    }
    template <typename T>
    Tween Move(std::function<T()> position, std::function<void(T)> setPosition, T end, double duration) {
        return To<T>(std::move(position), std::move(setPosition), end, duration);
    }
    // Calls `callback` after `seconds` (a tween without a value).
    Tween DelayedCall(double seconds, std::function<void()> callback);
    Sequence CreateSequence();

    void Kill(const void* target, bool complete = false); // every tween with that target
    void KillAll(bool complete = false);
    std::size_t Count() const; // live tweens played directly (not the ones inside sequences)

    // Driven by the main loop.
    void Tick(double dt, double unscaledDt);

private:
    Tween Add(std::shared_ptr<detail::TweenNode> node, double duration);

    struct Entry {
        std::shared_ptr<detail::TweenNode> node;
        bool Dead() const { return node->killed || node->inSequence; }
    };
    DeferredList<Entry> _tweens; // a tween made while ticking first plays on the next frame
};

} // namespace idlerig
