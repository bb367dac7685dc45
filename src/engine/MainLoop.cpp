/*
 * Turns clock readings or given durations into frames: Frame advances the scaled and unscaled
 * times, then runs the stages in a fixed order. Both kinds of frame refresh the same last clock
 * reading. Tasks from other threads arrive in a mutex-guarded vector that RunPosted swaps out, and
 * routine runners are ticked through states the loop shares with them.
 */
#include "engine/MainLoop.h"

#include "engine/Log.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace idlerig {

namespace detail {
// Defined with the routines: runs one runner's routines for this frame.
void TickRunner(RunnerState& runner);
bool IsDetached(const RunnerState& runner);
} // namespace detail

MainLoop::MainLoop(std::shared_ptr<IClock> clock)
    : _clock(clock ? std::move(clock) : std::make_shared<SteadyClock>()) {
    _lastClockReading = _clock->Now();
    _routines = std::make_unique<RoutineRunner>(*this);
}

MainLoop::~MainLoop() {
    // Routine frames go first, while the tweens and callback lists their destructors may use still
    // exist.
    _routines.reset();
}

void MainLoop::RunFrame() {
    auto now = _clock->Now();
    // A clock that goes back gives 0; with the default cap, a 2 second stall counts as one third
    // of a second.
    auto elapsed = std::clamp(now - _lastClockReading, 0.0, _maximumDeltaTime);
    _lastClockReading = now;
    Frame(elapsed);
}

void MainLoop::StepFrame(double seconds) {
    // Keeps a later RunFrame from counting the time before this step.
    _lastClockReading = _clock->Now();
    Frame(std::max(0.0, seconds));
}

void MainLoop::StepFrames(int count, double seconds) {
    for (int i = 0; i < count; ++i)
        StepFrame(seconds);
}

void MainLoop::SleepUntilNextFrame() {
    SteadyClock real;
    const double now = real.Now();
    if (_targetFrameRate <= 0) {
        _nextFrameDue = now;
        return;
    }
    // At 60 frames per second, a frame due at 10.000 and seen at 10.005 makes the next due about
    // 10.017, a sleep of about 12 ms.
    const double period = 1.0 / _targetFrameRate;
    // After a stall, start counting again from now instead of rushing frames to catch up.
    _nextFrameDue = std::max(_nextFrameDue + period, now);
    if (_nextFrameDue > now)
        std::this_thread::sleep_for(std::chrono::duration<double>(_nextFrameDue - now));
}

void MainLoop::SetTimeScale(double scale) {
    // Written this way round so that NaN is refused too.
    if (!(scale >= 0))
        throw std::invalid_argument("time scale must be at least 0");
    _timeScale = scale;
}

void MainLoop::Post(std::function<void()> task) {
    std::lock_guard lock(_postedMutex);
    _posted.push_back(std::move(task));
}

void MainLoop::RunPosted() {
    {
        std::lock_guard lock(_postedMutex);
        if (_posted.empty())
            return;
        // Tasks run outside the lock, so a task may call Post; what it posts waits for the next
        // frame.
        std::swap(_posted, _running);
    }
    for (auto& task : _running) {
        try {
            task();
        } catch (...) {
            detail::ReportCallbackFailure("posted task", std::current_exception());
        }
    }
    _running.clear();
}

void MainLoop::Frame(double unscaledSeconds) {
    // Counted first: a routine started by a poller or posted task records this frame and is not
    // resumed in it.
    ++_frame;
    _unscaledDeltaTime = unscaledSeconds;
    _deltaTime = unscaledSeconds * _timeScale;
    _unscaledTime += _unscaledDeltaTime;
    _time += _deltaTime;

    _pollers.Invoke();
    RunPosted();
    _timers.Tick(_time, _deltaTime);

    // Runners made during this stage start ticking next frame; detached ones are dropped after it.
    const auto count = _runners.size();
    // By index, since a routine may add a runner and make the vector reallocate.
    for (std::size_t i = 0; i < count; ++i) {
        auto runner = _runners[i]; // stays alive if its owner goes during the tick
        if (!detail::IsDetached(*runner))
            detail::TickRunner(*runner);
    }
    std::erase_if(_runners,
                  [](const std::shared_ptr<detail::RunnerState>& r) { return detail::IsDetached(*r); });

    _updates.Invoke(_deltaTime);
    _tweens.Tick(_deltaTime, _unscaledDeltaTime);
}

void MainLoop::NotifyBackground() {
    _inBackground = true;
    _background.Invoke();
}

void MainLoop::NotifyReturn() {
    _inBackground = false;
    _return.Invoke();
}

void MainLoop::NotifyQuit() {
    _quit.Invoke();
}

} // namespace idlerig
