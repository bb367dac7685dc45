/*
 * Exercises coroutine routines that a main loop resumes frame by frame: waits, nested awaits,
 * exceptions, stopping, and handing work to a background thread. Starting a routine runs it at
 * once up to its first wait, and stepping the loop takes it further. The routines report through
 * pointers to locals of the test, so those have to stay alive until the routine's last step. Tests
 * drive the frames by hand, which makes resume points exact, except where a real worker thread has
 * to be polled.
 */
#include "engine/BackgroundWorker.h"
#include "engine/MainLoop.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace idlerig {
namespace {

// Marks the frame each step of a routine resumed on.
struct Trace {
    MainLoop* loop;
    std::vector<std::pair<std::string, std::uint64_t>> steps;
    void Mark(std::string what) { steps.emplace_back(std::move(what), loop->FrameCount()); }
};

Routine Waits(Trace* trace, bool* flag) {
    trace->Mark("start");
    co_await NextFrame();
    trace->Mark("next frame");
    co_await WaitSeconds(1.0);
    trace->Mark("one second");
    co_await WaitUntil([flag] { return *flag; });
    trace->Mark("flag");
    co_await WaitSeconds(0);
    trace->Mark("zero seconds");
}

TEST(Routine, WaitsResumeOnTheRightFrames) {
    MainLoop loop;
    Trace trace{&loop, {}};
    bool flag = false;
    loop.StepFrame(0.25); // frame 1
    auto id = loop.Routines().Start(Waits(&trace, &flag));
    EXPECT_TRUE(loop.Routines().IsRunning(id));
    loop.StepFrames(6, 0.25); // frames 2..7
    // Set between frames 7 and 8, so frame 8 is the first whose check can succeed.
    flag = true;
    loop.StepFrames(3, 0.25); // frames 8..10
    using Steps = std::vector<std::pair<std::string, std::uint64_t>>;
    EXPECT_EQ(trace.steps, (Steps{{"start", 1},
                                  {"next frame", 2},      // the next frame
                                  {"one second", 6},      // 2 + 4 frames of 0.25 s
                                  {"flag", 8},            // first frame the predicate holds
                                  {"zero seconds", 9}})); // still a frame later
    EXPECT_FALSE(loop.Routines().IsRunning(id));
    EXPECT_EQ(loop.Routines().Count(), 0u);
}

Routine UnscaledWait(bool* done) {
    co_await WaitSecondsRealtime(0.5);
    *done = true;
}
Routine ScaledWait(bool* done) {
    co_await WaitSeconds(0.5);
    *done = true;
}

TEST(Routine, ScaledWaitsStopWithTimeScaleZeroRealtimeOnesDoNot) {
    MainLoop loop;
    bool scaled = false, unscaled = false;
    loop.Routines().Start(ScaledWait(&scaled));
    loop.Routines().Start(UnscaledWait(&unscaled));
    loop.SetTimeScale(0);
    // Ten frames of 0.1 s give 1 s of unscaled time, past the 0.5 s wait, while scaled time stays
    // at 0.
    loop.StepFrames(10, 0.1);
    EXPECT_FALSE(scaled);
    EXPECT_TRUE(unscaled);
}

Routine Child(std::vector<std::string>* log, bool fail) {
    log->push_back("child start");
    // Waiting first makes the failure happen in a resumed child, so the exception has to travel to
    // a parent that is itself suspended.
    co_await NextFrame();
    if (fail)
        throw std::runtime_error("child failed");
    log->push_back("child end");
}

Routine Parent(std::vector<std::string>* log, bool childFails) {
    log->push_back("parent start");
    try {
        // The child starts within this await, without a frame in between, and its exception is
        // rethrown here, inside the try block.
        co_await Child(log, childFails);
    } catch (const std::exception& e) {
        log->push_back(std::string("caught ") + e.what());
    }
    co_await NextFrame();
    log->push_back("parent end");
}

TEST(Routine, AnAwaitedRoutineRunsAsAStepAndPassesItsException) {
    for (bool fails : {false, true}) {
        MainLoop loop;
        std::vector<std::string> log;
        loop.Routines().Start(Parent(&log, fails));
        loop.StepFrames(3, 0.1);
        auto middle = fails ? "caught child failed" : "child end";
        EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", middle, "parent end"}));
    }
}

Routine Throws(int* reached) {
    co_await NextFrame();
    ++*reached;
    throw std::runtime_error("routine broke");
}
Routine Counts(int* frames) {
    for (;;) {
        co_await NextFrame();
        ++*frames;
    }
}

TEST(Routine, AThrowingRoutineIsLoggedAndEndsAloneWithoutStoppingOthers) {
    test::LogCapture capture;
    MainLoop loop;
    int reached = 0, frames = 0;
    loop.Routines().Start(Throws(&reached));
    loop.Routines().Start(Counts(&frames));
    loop.StepFrames(3, 0.1);
    EXPECT_EQ(reached, 1);
    // Throws breaks on the first frame, yet Counts is resumed on all three and is the one routine
    // left at the end.
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "routine broke"));
    EXPECT_EQ(loop.Routines().Count(), 1u);
}

// Counts live instances, so a test sees when a routine's frame (and its locals) is destroyed.
struct Guard {
    int* alive;
    explicit Guard(int* a) : alive(a) { ++*alive; }
    ~Guard() { --*alive; }
};
Routine HoldsAGuard(int* alive) {
    // The guard lives in the coroutine frame, so alive drops only when the suspended frame is
    // destroyed; the loop below never ends by itself.
    Guard guard(alive);
    for (;;)
        co_await NextFrame();
}

TEST(Routine, DestroyingOrStoppingARunnerEndsItsRoutinesAtOnce) {
    MainLoop loop;
    int alive = 0;
    {
        RoutineRunner owner(loop);
        owner.Start(HoldsAGuard(&alive));
        owner.Start(HoldsAGuard(&alive));
        loop.StepFrame(0.1);
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 0);
    loop.StepFrame(0.1); // the loop drops the runner that went

    RoutineRunner owner(loop);
    auto a = owner.Start(HoldsAGuard(&alive));
    owner.Start(HoldsAGuard(&alive));
    owner.Stop(a);
    EXPECT_EQ(alive, 1);
    owner.StopAll();
    EXPECT_EQ(alive, 0);
    owner.Stop(a); // stopping again is harmless
}

// The id is passed by pointer because it exists only once Start returns. The first wait makes sure
// the test has stored it before Stop reads it.
Routine StopsItself(RoutineRunner* runner, RoutineRunner::Id* self, int* after) {
    co_await NextFrame();
    // Stopping from inside cannot destroy a frame that is still executing, so the end takes effect
    // at the next wait and after stays at 1.
    runner->Stop(*self);
    ++*after; // runs on to its next wait, then ends
    co_await NextFrame();
    ++*after;
}
Routine DestroysItsRunner(std::unique_ptr<RoutineRunner>* runner, int* alive) {
    Guard guard(alive);
    co_await NextFrame();
    // This destroys the runner that is resuming this very routine. The frame has to last until the
    // next co_await, after which the guard goes and the count returns to 0.
    runner->reset();
    co_await NextFrame();
    ++*alive; // never reached
}
Routine StartsAnother(RoutineRunner* runner, int* alive) {
    co_await NextFrame();
    // Adds a routine while the runner is stepping. The new one runs to its first wait at once, so
    // alive is 1 after the same frame, and Count is 1 because this routine has finished.
    runner->Start(HoldsAGuard(alive));
}

TEST(Routine, RoutinesMayStopThemselvesStartOthersAndDestroyTheirRunner) {
    MainLoop loop;
    RoutineRunner runner(loop);
    RoutineRunner::Id self = 0;
    int after = 0;
    self = runner.Start(StopsItself(&runner, &self, &after));
    loop.StepFrames(3, 0.1);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(runner.IsRunning(self));

    int alive = 0;
    runner.Start(StartsAnother(&runner, &alive));
    loop.StepFrame(0.1);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(runner.Count(), 1u);

    int guarded = 0;
    auto owned = std::make_unique<RoutineRunner>(loop);
    owned->Start(DestroysItsRunner(&owned, &guarded));
    owned->Start(HoldsAGuard(&guarded));
    EXPECT_EQ(guarded, 2);
    loop.StepFrames(3, 0.1);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(guarded, 0);
}

// The frame number is written last and stays 0 until the resume, so tests poll it as the sign that
// the result and thread id are filled in.
Routine Threaded(std::function<void()> task, ThreadedTaskResult* result, std::thread::id* resumedOn,
                 std::uint64_t* resumedFrame, MainLoop* loop) {
    *result = co_await WaitForThreadedTask(std::move(task));
    *resumedOn = std::this_thread::get_id();
    *resumedFrame = loop->FrameCount();
}

TEST(Routine, AThreadedTaskRunsInTheBackgroundAndTheRoutineResumesOnTheMainThread) {
    struct Case {
        const char* name;
        bool throws;
    };
    for (auto c : {Case{"succeeds", false}, Case{"throws", true}}) {
        MainLoop loop;
        std::atomic<bool> release{false};
        std::atomic<bool> finished{false};
        std::thread::id workerThread;
        auto task = [&, throws = c.throws] {
            // A plain variable is enough: it is written before the atomic finished is set and read
            // after the test has seen that.
            workerThread = std::this_thread::get_id();
            while (!release.load())
                std::this_thread::yield();
            finished = true;
            if (throws)
                throw std::runtime_error("disk full");
        };
        ThreadedTaskResult result;
        std::thread::id resumedOn;
        std::uint64_t resumedFrame = 0;
        loop.Routines().Start(Threaded(task, &result, &resumedOn, &resumedFrame, &loop));
        loop.StepFrames(5, 0.1); // the task is held: the routine waits, frames go on
        EXPECT_EQ(resumedFrame, 0u) << c.name;
        release = true;
        while (!finished.load())
            std::this_thread::yield();
        // The flag clears just after `finished`; give the worker that moment without stepping frames.
        for (int i = 0; i < 1000 && resumedFrame == 0; ++i) {
            // Bounded at 1000 tries, so a routine that never resumes fails the assertion below
            // instead of hanging the test.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            loop.StepFrame(0.1);
        }
        ASSERT_NE(resumedFrame, 0u) << c.name;
        EXPECT_EQ(resumedOn, std::this_thread::get_id()) << c.name;
        EXPECT_NE(workerThread, std::this_thread::get_id()) << c.name;
        EXPECT_EQ(result.succeeded, !c.throws) << c.name;
        EXPECT_EQ(result.error, c.throws ? "disk full" : "") << c.name;
    }
}

// File tasks run on one background thread, one after another in the order they were started, so
// two writes never overlap and no thread is started per task; a worker ends only after its queue.
TEST(Routine, ThreadedTasksRunOnOneOrderedWorker) {
    MainLoop loop;
    std::mutex mutex;
    std::vector<int> order;
    std::set<std::thread::id> threads;
    std::atomic<int> running{0}, overlaps{0};
    // Sized up front, because the routines hold pointers to elements and a growing vector would
    // move them.
    std::vector<ThreadedTaskResult> results(20);
    std::vector<std::thread::id> resumedOn(20);
    std::vector<std::uint64_t> frames(20, 0);
    for (int i = 0; i < 20; ++i) {
        std::function<void()> task = [&, i] {
            // fetch_add returns the count before the addition, so anything but 0 means another
            // task is inside; the sleep widens the window for catching that.
            if (running.fetch_add(1) != 0)
                ++overlaps;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
                threads.insert(std::this_thread::get_id());
            }
            running.fetch_sub(1);
        };
        loop.Routines().Start(Threaded(task, &results[i], &resumedOn[i], &frames[i], &loop));
    }
    // Watching the last entry is enough, as tasks that run in start order leave 19 for the end.
    for (int i = 0; i < 5000 && frames[19] == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        loop.StepFrame(0.01);
    }
    ASSERT_NE(frames[19], 0u);
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(*threads.begin(), BackgroundWorker::Shared().ThreadId());
    EXPECT_EQ(overlaps.load(), 0);

    // No lock is needed: only the worker writes it, and the test reads it after the worker's
    // destructor has joined the thread.
    std::vector<int> drained;
    {
        BackgroundWorker worker;
        for (int i = 0; i < 5; ++i)
            worker.Post([&drained, i] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                drained.push_back(i);
            });
    } // joined after its queue
    EXPECT_EQ(drained, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(Routine, ARoutineDroppedBeforeStartingNeverRuns) {
    MainLoop loop;
    int reached = 0;
    { auto routine = Throws(&reached); }
    // Throws increments after one frame, so two frames would show a routine that was still
    // scheduled.
    loop.StepFrames(2, 0.1);
    EXPECT_EQ(reached, 0);
}

} // namespace
} // namespace idlerig
