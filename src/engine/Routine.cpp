/*
 * Runs coroutines on the main loop. Start runs a routine at once to its first wait; the awaiter
 * records in the RoutineTask what is waited for and which handle to resume, and later ticks resume
 * it when Ready allows. Nested routines share one task, whose current handle moves to the inner
 * routine and back. The runner and the loop own the RunnerState together, so it outlasts a runner
 * destroyed during its own tick. Threaded work reports back through a shared state with an atomic
 * flag.
 */
#include "engine/Routine.h"

#include "engine/BackgroundWorker.h"
#include "engine/CallbackList.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "reactive/DeferredList.h"

#include <atomic>
#include <stdexcept>
#include <vector>

namespace idlerig {

namespace {
// Sums of frame times can fall slightly short: ten steps of 0.1 give 0.9999999999999999, which
// must still end a 1 second wait.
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
    // A task is dropped once it has ended and is not running (its frames are already destroyed).
    struct Entry {
        std::unique_ptr<RoutineTask> task;
        bool Dead() const { return task->finished && !task->running; }
    };
    MainLoop* loop = nullptr;
    DeferredList<Entry>
        tasks; // tasks are destroyed outside the list: a frame's destructor may start or stop routines
    RoutineRunner::Id nextId = 0;
    bool detached = false; // the runner object is gone; the loop drops this state

    double Now() const { return loop->Time(); }
    double UnscaledNow() const { return loop->UnscaledTime(); }
    std::uint64_t Frame() const { return loop->FrameCount(); }

    bool Ready(RoutineTask& t) {
        // A wait begun in frame 5 is first tested in frame 6, so even a wait of 0 seconds lasts to
        // the next frame.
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
        t.current.resume(); // a routine's exceptions stay in its promise
        // Cleared before End, which leaves the frames alone while the task is running. A routine
        // that stopped itself also comes through here, and its frames are destroyed now.
        t.running = false;
        if (t.finished) {
            if (auto error = t.root.promise().error)
                detail::ReportCallbackFailure("routine", error);
            End(t); // the task may be dropped here: not touched after
        }
    }

    // Destroys the task's frames now (unless running: then after it suspends) and drops it later.
    void End(RoutineTask& t) {
        t.finished = true;
        if (!t.running && t.root) {
            // Emptied before the destruction, whose destructors may call Stop or StopAll: a second
            // End then finds no root to destroy.
            auto root = std::exchange(t.root, {});
            root.destroy();
        }
        tasks.MarkDirty();
    }

    void Tick() {
        tasks.Walk([this](Entry& e) {
            // Tested for every entry visited, since a routine resumed earlier in this walk may
            // have destroyed the runner.
            if (detached)
                return false;
            RoutineTask& t = *e.task;
            if (t.finished)
                return true;
            bool ready;
            try {
                ready = Ready(t);
            } catch (...) {
                // A condition that throws ends its own routine; the walk goes on with the others.
                detail::ReportCallbackFailure("routine wait condition", std::current_exception());
                End(t);
                return true;
            }
            if (ready)
                Resume(t);
            return true;
        });
    }

    void StopAll() {
        // A task that is running is only marked finished; Resume destroys its frames once it
        // suspends.
        tasks.WalkAll([this](Entry& e) {
            if (!e.task->finished)
                End(*e.task);
        });
    }

    // May return a finished task that is not yet dropped, so callers test finished as well.
    RoutineTask* Find(RoutineRunner::Id id) {
        RoutineTask* found = nullptr;
        tasks.ForAll([&](Entry& e) {
            if (e.task->id == id)
                found = e.task.get();
        });
        return found;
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

// Control leaves an ended routine here. A nested one hands over to its parent, which becomes the
// current handle again; a root marks its task finished and returns a no-op handle, so control goes
// back to Resume. The frame is destroyed later, by its Routine object or by the task.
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

// Starts the nested routine straight away under the parent's task. Making it current lets a later
// tick resume the innermost routine directly, and the continuation is how FinalAwaiter finds the
// way back.
std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    auto& promise = _handle.promise();
    promise.task = parent.promise().task;
    promise.continuation = parent;
    if (promise.task)
        promise.task->current = _handle;
    return _handle;
}

// Rethrows the nested routine's error in the parent, which may catch it; uncaught, it climbs to
// the root, where Resume reports it.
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
    // An absolute time: waiting 2 seconds at time 10 gives 12. Scaled waits stand still while the
    // time scale is 0.
    task.until = (unscaled ? task.runner->UnscaledNow() : task.runner->Now()) + seconds;
}

void WaitUntilAwaiter::await_suspend(Routine::Handle h) {
    auto& task = detail::TaskOf(h);
    task.Suspend(detail::WaitKind::Until, h);
    task.predicate = std::move(predicate);
}

void WaitForThreadedTaskAwaiter::await_suspend(Routine::Handle h) {
    auto& routine = detail::TaskOf(h);
    // Shared with the posted work, so stopping the routine meanwhile still leaves the worker a
    // live object to write to.
    state = std::make_shared<detail::ThreadedTaskState>();
    routine.Suspend(detail::WaitKind::Threaded, h);
    routine.threaded = state;
    BackgroundWorker::Shared().Post([state = state, work = std::move(this->task)] {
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
        // Publishes failed and error: the release pairs with the acquire load in Ready.
        state->done.store(true, std::memory_order_release);
    });
}

ThreadedTaskResult WaitForThreadedTaskAwaiter::await_resume() {
    if (!state)
        return {false, "the task did not run"};
    // Logged on resuming, on the main thread; the routine gets the failure as a result, not as an
    // exception.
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
    // Set before StopAll so that a tick in progress resumes nothing more; the loop drops the state
    // after a runner stage.
    _state->detached = true;
    _state->StopAll();
}

// Returns 0 when there is no routine, when the runner is going away, or when the routine ended
// before its first wait.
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
    // Added before the first run, so the routine can already be found and stopped from its own
    // code.
    state->tasks.Add({std::move(task)});
    state->Resume(*t); // may end the task (it is dropped later)
    // Looked up again by id because t may be gone by now.
    auto* running = state->Find(id);
    return running && !running->finished ? id : 0;
}

void RoutineRunner::Stop(Id id) {
    if (auto* t = _state->Find(id); t && !t->finished)
        _state->End(*t);
}

void RoutineRunner::StopAll() {
    _state->StopAll();
}

bool RoutineRunner::IsRunning(Id id) const {
    auto* t = _state->Find(id);
    return t && !t->finished;
}

std::size_t RoutineRunner::Count() const {
    std::size_t n = 0;
    // Finished tasks may still be in the list and are left out.
    _state->tasks.ForAll([&n](const detail::RunnerState::Entry& e) { n += e.task->finished ? 0 : 1; });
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
