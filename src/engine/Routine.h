#pragma once
// Routines: C++20 coroutines that run across frames on the main thread, started by a
// RoutineRunner. Inside one, `co_await` a wait step:
//   NextFrame()                 resume on the next frame
//   WaitSeconds(s)              resume on the first frame at least s scaled seconds later
//   WaitSecondsRealtime(s)      the same in unscaled seconds
//   WaitUntil(predicate)        resume on the first frame the predicate holds (at once if it holds now)
//   WaitForThreadedTask(task)   run task on the file tasks' background thread (one, in order:
//                               BackgroundWorker); resume on the first frame after it finished;
//                               yields a ThreadedTaskResult (a throwing task is a failure)
//   another Routine             run it to its end as a step of this one (its exception comes through)
// Write routines as functions taking parameters by value: the captures of a lambda coroutine die
// with the lambda. Starting a routine runs it at once up to its first wait. A lambda that owns
// captures and is written inside a co_await expression (`co_await WaitForThreadedTask([p] {...})`)
// is miscompiled by GCC 12 (its captures are destroyed twice): make it a named std::function first.
//
// A runner belongs to its owner: destroying it (or StopAll) ends its routines at once, destroying
// their frames. An exception that escapes a routine is logged as an error and ends that routine
// only. Starting and stopping routines from inside routines, timers or callbacks is safe, as is a
// routine that destroys its own runner. Waiting on frames and seconds allocates nothing.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace idlerig {

class MainLoop;

namespace detail {
struct RoutineTask;
struct RunnerState;
struct ThreadedTaskState;
} // namespace detail

// What a threaded task ended with.
struct ThreadedTaskResult {
    bool succeeded = true;
    std::string error; // the failure's message when !succeeded
    explicit operator bool() const { return succeeded; }
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle self) noexcept;
        void await_resume() noexcept {}
    };
    struct promise_type {
        detail::RoutineTask* task = nullptr;  // the runner's record of the outermost routine
        std::coroutine_handle<> continuation; // the routine awaiting this one, if any
        std::exception_ptr error;
        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Awaiting a routine from another routine runs it as a step.
    bool await_ready() const noexcept { return !_handle || _handle.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume();

private:
    friend class RoutineRunner;
    explicit Routine(Handle handle) : _handle(handle) {}
    Handle _handle;
};

namespace detail {
// The common part of the wait steps: records what the routine waits for in its task.
struct WaitStep {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
} // namespace detail

struct NextFrameAwaiter : detail::WaitStep {
    void await_suspend(Routine::Handle h) const;
};
struct WaitSecondsAwaiter : detail::WaitStep {
    double seconds;
    bool unscaled;
    void await_suspend(Routine::Handle h) const;
};
struct WaitUntilAwaiter {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
struct WaitForThreadedTaskAwaiter {
    std::function<void()> task;
    std::shared_ptr<detail::ThreadedTaskState> state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    ThreadedTaskResult await_resume();
};

inline NextFrameAwaiter NextFrame() {
    return {};
}
inline WaitSecondsAwaiter WaitSeconds(double seconds) {
    return {{}, seconds, false};
}
inline WaitSecondsAwaiter WaitSecondsRealtime(double seconds) {
    return {{}, seconds, true};
}
inline WaitUntilAwaiter WaitUntil(std::function<bool()> predicate) {
    return {std::move(predicate)};
}
inline WaitForThreadedTaskAwaiter WaitForThreadedTask(std::function<void()> task) {
    return {std::move(task), {}};
}

// Runs routines frame by frame; registered with its main loop for the runner's lifetime.
class RoutineRunner {
public:
    using Id = std::uint64_t;

    explicit RoutineRunner(MainLoop& loop);
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;
    ~RoutineRunner(); // ends every routine of this runner

    // Starts the routine (it runs now up to its first wait); returns its id (0 if it already ended).
    Id Start(Routine routine);
    void Stop(Id id); // ends that routine now; unknown or ended ids are ignored
    void StopAll();   // ends every routine of this runner now
    bool IsRunning(Id id) const;
    std::size_t Count() const; // routines still running

private:
    std::shared_ptr<detail::RunnerState> _state;
};

} // namespace idlerig
