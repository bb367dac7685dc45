#include "engine/Routine.h"

#include "engine/CallbackList.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace idlerig {

namespace {
constexpr double kEpsilon = 1e-9;
}

namespace detail {

struct ThreadedTaskState {
    std::atomic<bool> done{false};
    bool failed = false; // written by the worker before `done`
    std::string error;
};

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, UnscaledSeconds, Until, Threaded };

struct RoutineTask {
    RoutineRunner::Id id = 0;
    RunnerState* runner = nullptr;
    Routine::Handle root;            // owned: destroying it destroys every nested frame
    std::coroutine_handle<> current; // the innermost routine, resumed when the wait is over
    WaitKind wait = WaitKind::None;
    std::uint64_t frame = 0; // frame of the last suspension: waits end on a later frame
    double until = 0;
    std::function<bool()> predicate;
    std::shared_ptr<ThreadedTaskState> threaded;
    bool finished = false;
    bool running = false;

    ~RoutineTask() {
        if (root)
            root.destroy();
    }
    void Suspend(WaitKind kind, std::coroutine_handle<> h);
};

struct RunnerState {
    MainLoop* loop = nullptr;
    std::vector<std::unique_ptr<RoutineTask>> tasks;
    RoutineRunner::Id nextId = 0;
    int depth = 0;
    bool detached = false; // the runner object is gone; the loop drops this state
    bool dirty = false;

    double Now() const { return loop->Time(); }
    double UnscaledNow() const { return loop->UnscaledTime(); }
    std::uint64_t Frame() const { return loop->FrameCount(); }

    bool Ready(RoutineTask& t) {
        if (Frame() <= t.frame)
            return false;
        switch (t.wait) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            return Now() + kEpsilon >= t.until;
        case WaitKind::UnscaledSeconds:
            return UnscaledNow() + kEpsilon >= t.until;
        case WaitKind::Until:
            return t.predicate();
        case WaitKind::Threaded:
            return t.threaded->done.load(std::memory_order_acquire);
        }
        return true;
    }

    // Runs the task until it waits again or ends. The task stays alive while it runs.
    void Resume(RoutineTask& t) {
        t.running = true;
        t.wait = WaitKind::None;
        t.predicate = nullptr;
        ++depth;
        t.current.resume();
        --depth;
        t.running = false;
        if (t.finished) {
            if (auto error = t.root.promise().error)
                detail::ReportCallbackFailure("routine", error);
            End(t);
        }
    }

    // Destroys the task's frames now (unless running: then after it suspends) and drops it later.
    void End(RoutineTask& t) {
        t.finished = true;
        dirty = true;
        if (!t.running && t.root) {
            auto root = std::exchange(t.root, {});
            root.destroy();
        }
        if (depth == 0)
            Compact();
    }

    void Compact() {
        // Tasks are destroyed outside the vector: a frame's destructor may start or stop routines.
        while (dirty) {
            dirty = false;
            std::vector<std::unique_ptr<RoutineTask>> ended;
            for (auto& t : tasks)
                if (t->finished && !t->running)
                    ended.push_back(std::move(t));
            std::erase_if(tasks, [](const std::unique_ptr<RoutineTask>& t) { return !t; });
            ++depth;
            ended.clear();
            --depth;
        }
    }

    void Tick() {
        ++depth;
        const auto count = tasks.size();
        for (std::size_t i = 0; i < count && !detached; ++i) {
            auto* t = tasks[i].get();
            if (!t || t->finished)
                continue;
            bool ready;
            try {
                ready = Ready(*t);
            } catch (...) {
                detail::ReportCallbackFailure("routine wait condition", std::current_exception());
                End(*t);
                continue;
            }
            if (ready)
                Resume(*t);
        }
        --depth;
        if (depth == 0)
            Compact();
    }

    void StopAll() {
        ++depth;
        for (std::size_t i = 0; i < tasks.size(); ++i)
            if (tasks[i] && !tasks[i]->finished)
                End(*tasks[i]);
        --depth;
        if (depth == 0)
            Compact();
    }
};

void RoutineTask::Suspend(WaitKind kind, std::coroutine_handle<> h) {
    wait = kind;
    current = h;
    frame = runner->Frame();
}

RoutineTask& TaskOf(Routine::Handle h) {
    auto* task = h.promise().task;
    if (!task)
        throw std::logic_error("a routine waits only when started by a RoutineRunner");
    return *task;
}

} // namespace detail

// --- Routine ---------------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_handle)
            _handle.destroy();
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (_handle)
        _handle.destroy();
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle self) noexcept {
    auto& promise = self.promise();
    if (promise.continuation) {
        if (promise.task)
            promise.task->current = promise.continuation;
        return promise.continuation;
    }
    if (promise.task)
        promise.task->finished = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    auto& promise = _handle.promise();
    promise.task = parent.promise().task;
    promise.continuation = parent;
    if (promise.task)
        promise.task->current = _handle;
    return _handle;
}

void Routine::await_resume() {
    if (_handle && _handle.promise().error)
        std::rethrow_exception(_handle.promise().error);
}

// --- wait steps ------------------------------------------------------------------------------------

void NextFrameAwaiter::await_suspend(Routine::Handle h) const {
    detail::TaskOf(h).Suspend(detail::WaitKind::NextFrame, h);
}

void WaitSecondsAwaiter::await_suspend(Routine::Handle h) const {
    auto& task = detail::TaskOf(h);
    task.Suspend(unscaled ? detail::WaitKind::UnscaledSeconds : detail::WaitKind::Seconds, h);
    task.until = (unscaled ? task.runner->UnscaledNow() : task.runner->Now()) + seconds;
}

void WaitUntilAwaiter::await_suspend(Routine::Handle h) {
    auto& task = detail::TaskOf(h);
    task.Suspend(detail::WaitKind::Until, h);
    task.predicate = std::move(predicate);
}

void WaitForThreadedTaskAwaiter::await_suspend(Routine::Handle h) {
    auto& routine = detail::TaskOf(h);
    state = std::make_shared<detail::ThreadedTaskState>();
    routine.Suspend(detail::WaitKind::Threaded, h);
    routine.threaded = state;
    try {
        std::thread([state = state, work = std::move(this->task)] {
            try {
                if (work)
                    work();
            } catch (const std::exception& e) {
                state->failed = true;
                state->error = e.what();
            } catch (...) {
                state->failed = true;
                state->error = "unknown exception";
            }
            state->done.store(true, std::memory_order_release);
        }).detach();
    } catch (const std::exception& e) {
        state->failed = true;
        state->error = std::string("cannot start a background thread: ") + e.what();
        state->done.store(true, std::memory_order_release);
    }
}

ThreadedTaskResult WaitForThreadedTaskAwaiter::await_resume() {
    if (!state)
        return {false, "the task did not run"};
    if (state->failed)
        Log::Error("Threaded task failed: {}", state->error);
    return {!state->failed, state->error};
}

// --- RoutineRunner ---------------------------------------------------------------------------------

RoutineRunner::RoutineRunner(MainLoop& loop) : _state(std::make_shared<detail::RunnerState>()) {
    _state->loop = &loop;
    loop._runners.push_back(_state);
}

RoutineRunner::~RoutineRunner() {
    _state->detached = true;
    _state->StopAll();
}

RoutineRunner::Id RoutineRunner::Start(Routine routine) {
    if (!routine._handle || _state->detached)
        return 0;
    auto task = std::make_unique<detail::RoutineTask>();
    auto* t = task.get();
    t->id = ++_state->nextId;
    t->runner = _state.get();
    t->root = std::exchange(routine._handle, {});
    t->root.promise().task = t;
    t->current = t->root;
    t->frame = _state->Frame();
    auto id = t->id;
    auto state = _state; // the routine may destroy this runner
    state->tasks.push_back(std::move(task));
    state->Resume(*t); // may end and free the task
    for (auto& running : state->tasks)
        if (running && running->id == id)
            return running->finished ? 0 : id;
    return 0;
}

void RoutineRunner::Stop(Id id) {
    for (auto& t : _state->tasks)
        if (t && t->id == id && !t->finished) {
            _state->End(*t);
            return;
        }
}

void RoutineRunner::StopAll() {
    _state->StopAll();
}

bool RoutineRunner::IsRunning(Id id) const {
    for (auto& t : _state->tasks)
        if (t && t->id == id)
            return !t->finished;
    return false;
}

std::size_t RoutineRunner::Count() const {
    std::size_t n = 0;
    for (auto& t : _state->tasks)
        n += t && !t->finished ? 1 : 0;
    return n;
}

} // namespace idlerig

namespace idlerig::detail {
void TickRunner(RunnerState& runner) {
    runner.Tick();
}
bool IsDetached(const RunnerState& runner) {
    return runner.detached;
}
} // namespace idlerig::detail
