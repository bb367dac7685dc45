#pragma once
// Repeating, one-shot and every-frame timers of the frame loop, counted in scaled game seconds and
// delivered on the main thread in the timer stage of a frame. Each call returns the subscription
// that stops it. A timer made during a frame counts from that frame's time and first fires on a
// later frame. A repeating timer whose period passes more than once in a long frame fires once per
// period passed. A throwing callback is logged and the timer goes on. No allocation per frame.

#include "reactive/Subscription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace idlerig {

class Timers {
public:
    Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;
    ~Timers();

    // Calls `callback` every `seconds` (> 0; anything less fires once per frame).
    [[nodiscard]] Subscription Interval(double seconds, std::function<void()> callback);
    // Calls `callback` once, `seconds` from now (0: on the next frame).
    [[nodiscard]] Subscription Once(double seconds, std::function<void()> callback);
    // Calls `callback` with the frame's scaled duration on every frame.
    [[nodiscard]] Subscription EveryFrame(std::function<void(double dt)> callback);

    std::size_t Count() const; // live timers

    // Driven by the main loop: `now` is the scaled time at the start of this frame.
    void Tick(double now, double dt);
    double Now() const { return _now; }

private:
    enum class Kind : std::uint8_t { Interval, Once, EveryFrame };
    struct Entry {
        std::uint64_t id = 0;
        Kind kind = Kind::Once;
        bool alive = true;
        double period = 0;
        double due = 0;
        std::function<void()> callback;
        std::function<void(double)> frameCallback;
        bool Dead() const { return !alive; }
    };
    struct State;
    Subscription AddEntry(Entry entry);

    std::shared_ptr<State> _state;
    double _now = 0;
};

} // namespace idlerig
