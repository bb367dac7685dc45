#pragma once
// The frame loop of the main thread. A frame, in this order: pollers (the HTTP transport's), tasks
// posted from other threads, timers, routines, per-frame updates, tweens. Time comes from an
// injectable clock: RunFrame() reads it (the game's real clock), StepFrame(s) runs a frame of
// exactly s unscaled seconds (tests). Scaled time = unscaled time x the time scale; timers,
// routine waits, updates and tweens use scaled time unless they ask for unscaled.
// App lifecycle (background, return, quit) is told by the app and reaches the subscribers.
// Everything but Post is main thread only.

#include "engine/CallbackList.h"
#include "engine/Clock.h"
#include "engine/Routine.h"
#include "engine/Timers.h"
#include "engine/Tweens.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace idlerig {

class MainLoop {
public:
    explicit MainLoop(std::shared_ptr<IClock> clock = nullptr); // none: the steady clock
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;
    ~MainLoop();

    void RunFrame();                // one frame of the clock's elapsed time (capped by MaximumDeltaTime)
    void StepFrame(double seconds); // one frame of exactly `seconds` unscaled seconds
    void StepFrames(int count, double seconds); // `count` frames of `seconds` each

    double DeltaTime() const { return _deltaTime; }                 // scaled seconds of this frame
    double UnscaledDeltaTime() const { return _unscaledDeltaTime; } // real seconds of this frame
    double Time() const { return _time; }                           // scaled seconds since start
    double UnscaledTime() const { return _unscaledTime; }
    std::uint64_t FrameCount() const { return _frame; } // frames begun so far
    double TimeScale() const { return _timeScale; }
    void SetTimeScale(double scale); // >= 0; 0 pauses scaled time
    double MaximumDeltaTime() const { return _maximumDeltaTime; }
    void SetMaximumDeltaTime(double seconds) { _maximumDeltaTime = seconds; }
    const IClock& Clock() const { return *_clock; }
    int TargetFrameRate() const { return _targetFrameRate; }
    void SetTargetFrameRate(int framesPerSecond) { _targetFrameRate = framesPerSecond; } // <= 0: unlimited
    // Sleeps (real time) until the next frame is due at the target frame rate; for the app's loop.
    void SleepUntilNextFrame();

    // Runs `task` on the main thread at the start of the next frame. Thread-safe.
    void Post(std::function<void()> task);

    Timers& GetTimers() { return _timers; }
    RoutineRunner& Routines() { return *_routines; } // the app-wide runner
    Tweens& GetTweens() { return _tweens; }

    // Per-frame updates with the scaled frame duration (components' Update).
    [[nodiscard]] Subscription OnUpdate(std::function<void(double dt)> update) const {
        return _updates.Add(std::move(update));
    }
    // Work done first in every frame (polling outside sources such as the HTTP transport).
    [[nodiscard]] Subscription AddPoller(std::function<void()> poll) const {
        return _pollers.Add(std::move(poll));
    }

    // App lifecycle: the app calls Notify*, the game subscribes.
    [[nodiscard]] Subscription OnBackground(std::function<void()> f) const {
        return _background.Add(std::move(f));
    }
    [[nodiscard]] Subscription OnReturn(std::function<void()> f) const { return _return.Add(std::move(f)); }
    [[nodiscard]] Subscription OnQuit(std::function<void()> f) const { return _quit.Add(std::move(f)); }
    void NotifyBackground();
    void NotifyReturn();
    void NotifyQuit();
    bool IsInBackground() const { return _inBackground; }

private:
    friend class RoutineRunner;
    void Frame(double unscaledSeconds);
    void RunPosted();

    std::shared_ptr<IClock> _clock;
    double _lastClockReading = 0;
    double _deltaTime = 0;
    double _unscaledDeltaTime = 0;
    double _time = 0;
    double _unscaledTime = 0;
    double _timeScale = 1;
    double _maximumDeltaTime = 1.0 / 3.0;
    int _targetFrameRate = 60;
    double _nextFrameDue = 0; // steady-clock seconds
    std::uint64_t _frame = 0;
    bool _inBackground = false;

    std::mutex _postedMutex;
    std::vector<std::function<void()>> _posted;
    std::vector<std::function<void()>> _running; // swapped with _posted, keeps its capacity

    CallbackList<> _pollers{"poller"};
    Timers _timers;
    std::vector<std::shared_ptr<detail::RunnerState>> _runners;
    std::unique_ptr<RoutineRunner> _routines;
    CallbackList<double> _updates{"update"};
    Tweens _tweens;
    CallbackList<> _background{"background"};
    CallbackList<> _return{"return"};
    CallbackList<> _quit{"quit"};
};

} // namespace idlerig
