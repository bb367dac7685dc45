#pragma once
// Time sources of the frame loop. The loop reads a clock once per frame; the game uses the real
// monotonic clock, tests a manual clock they advance by hand so every frame has a chosen length.

namespace idlerig {

class IClock {
public:
    virtual ~IClock() = default;
    virtual double Now() const = 0; // monotonic seconds since an arbitrary start
};

// The operating system's monotonic clock.
class SteadyClock final : public IClock {
public:
    double Now() const override;
};

// A clock that moves only when told to.
class ManualClock final : public IClock {
public:
    explicit ManualClock(double start = 0) : _now(start) {}
    double Now() const override { return _now; }
    void Advance(double seconds) { _now += seconds; }
    void Set(double now) { _now = now; }

private:
    double _now;
};

} // namespace idlerig
