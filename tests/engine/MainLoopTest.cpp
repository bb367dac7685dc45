/*
 * Pins down how the frame loop runs pollers, posted tasks, timers, routines, updates and tweens.
 * The tests drive it with StepFrame(), which is told the frame's length, or with RunFrame(), which
 * measures it on a clock that the test moves by hand, so results do not hang on real time.
 * Callbacks mostly append to a vector, and comparing it with the expected list checks order and
 * count together. Several tests change a list of callbacks, or throw, while the loop is walking
 * it.
 */
#include "engine/MainLoop.h"
#include "reactive/EventStream.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace idlerig {
namespace {

// An endless coroutine that hands control back at each wait. The wait comes before the push, so
// starting the routine records nothing and each frame adds one entry.
Routine RecordEachFrame(std::vector<std::string>* order) {
    for (;;) {
        co_await NextFrame();
        order->push_back("routine");
    }
}

TEST(MainLoop, RunsTheStagesOfAFrameInOrder) {
    MainLoop loop;
    std::vector<std::string> order;
    // The returned subscription is kept in a variable because it owns the registration: once it is
    // destroyed, the callback is no longer called.
    auto timer = loop.GetTimers().EveryFrame([&](double) { order.push_back("timer"); });
    loop.Routines().Start(RecordEachFrame(&order));
    auto update = loop.OnUpdate([&](double) { order.push_back("update"); });
    auto poller = loop.AddPoller([&] { order.push_back("poll"); });
    float value = 0;
    loop.GetTweens().FromTo<float>(
        [&](float v) {
            value = v;
            order.push_back("tween");
        },
        0.f, 1.f, 10);
    // The registrations are made in a different order from the one expected below, so the result
    // must come from the stages and not from who registered first.
    loop.Post([&] { order.push_back("posted"); });

    loop.StepFrame(0.1);
    EXPECT_EQ(order, (std::vector<std::string>{"poll", "posted", "timer", "routine", "update", "tween"}));
}

TEST(MainLoop, ScalesTimeButKeepsTheUnscaledFrameTime) {
    MainLoop loop;
    double updateDt = -1;
    auto update = loop.OnUpdate([&](double dt) { updateDt = dt; });
    loop.SetTimeScale(0.5);
    loop.StepFrame(0.2);
    // A frame of 0.2 s at scale 0.5 is 0.1 s of scaled time, and the update callback receives the
    // scaled value.
    EXPECT_DOUBLE_EQ(loop.DeltaTime(), 0.1);
    EXPECT_DOUBLE_EQ(loop.UnscaledDeltaTime(), 0.2);
    EXPECT_DOUBLE_EQ(updateDt, 0.1);

    // Time scale 0 stops scaled time: a one-second timer waits, the unscaled clock runs on.
    int fired = 0;
    auto timer = loop.GetTimers().Once(1, [&] { ++fired; });
    loop.SetTimeScale(0);
    loop.StepFrames(20, 0.1);
    EXPECT_EQ(fired, 0);
    // 0.2 s from the first frame and 20 frames of 0.1 s make 2.2 s. Scaled time stood still during
    // those 20 frames.
    EXPECT_NEAR(loop.UnscaledTime(), 2.2, 1e-9);
    loop.SetTimeScale(1);
    // The timer has used up none of its second so far, so it needs all ten of these frames.
    loop.StepFrames(10, 0.1);
    EXPECT_EQ(fired, 1);
    EXPECT_THROW(loop.SetTimeScale(-1), std::invalid_argument);
}

TEST(MainLoop, RunFrameMeasuresTheClockAndCapsLongFrames) {
    // Starts at 100 and not at 0, so a loop that took the clock's reading for the frame's length
    // would be caught.
    auto clock = std::make_shared<ManualClock>(100);
    MainLoop loop(clock);
    clock->Advance(0.016);
    loop.RunFrame();
    EXPECT_NEAR(loop.UnscaledDeltaTime(), 0.016, 1e-12);
    clock->Advance(5); // e.g. after the app was suspended
    loop.RunFrame();
    // 5 s went by, but the frame reports only the maximum, so a long pause does not make timers
    // and tweens leap ahead.
    EXPECT_DOUBLE_EQ(loop.UnscaledDeltaTime(), loop.MaximumDeltaTime());
    loop.StepFrame(0.5); // a stepped frame does not read the clock...
    clock->Advance(0.02);
    loop.RunFrame(); // ...and the next measured one counts from the step
    EXPECT_NEAR(loop.UnscaledDeltaTime(), 0.02, 1e-12);
    // Three measured frames and one stepped frame: both kinds raise the count.
    EXPECT_EQ(loop.FrameCount(), 4u);
}

TEST(MainLoop, PostedTasksFromOtherThreadsRunOnTheMainThreadNextFrame) {
    MainLoop loop;
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            loop.Post([&] { ranOn.push_back(std::this_thread::get_id()); });
    });
    // Joined before the check, so all 100 tasks are queued by then and the empty vector shows that
    // Post() ran none of them on the worker.
    worker.join();
    EXPECT_TRUE(ranOn.empty());
    loop.StepFrame(0.01);
    ASSERT_EQ(ranOn.size(), 100u);
    for (auto id : ranOn)
        EXPECT_EQ(id, mainThread);
    // A task posted by a posted task waits for the frame after.
    int later = 0;
    loop.Post([&] { loop.Post([&] { ++later; }); });
    loop.StepFrame(0.01);
    EXPECT_EQ(later, 0);
    loop.StepFrame(0.01);
    EXPECT_EQ(later, 1);
}

TEST(MainLoop, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    test::LogCapture log;
    MainLoop loop;
    std::vector<std::string> ran;
    // In each pair the throwing callback is registered before the good one, so the good one runs
    // only if the walk goes on after the exception.
    auto u1 = loop.OnUpdate([&](double) { throw std::runtime_error("update broke"); });
    auto u2 = loop.OnUpdate([&](double) { ran.push_back("update"); });
    auto t1 = loop.GetTimers().EveryFrame([&](double) { throw std::runtime_error("timer broke"); });
    auto t2 = loop.GetTimers().EveryFrame([&](double) { ran.push_back("timer"); });
    loop.Post([] { throw std::runtime_error("task broke"); });
    loop.Post([&] { ran.push_back("posted"); });
    // An int is no std::exception and carries no text, so the log has to fall back to "unknown
    // exception".
    auto bg = loop.OnBackground([] { throw 42; });
    auto bg2 = loop.OnBackground([&] { ran.push_back("background"); });

    loop.StepFrame(0.1);
    loop.NotifyBackground();
    EXPECT_EQ(ran, (std::vector<std::string>{"posted", "timer", "update", "background"}));
    for (auto* what : {"update broke", "timer broke", "task broke", "unknown exception"})
        EXPECT_TRUE(log.Contains(LogLevel::Error, what)) << what;
    loop.StepFrame(0.1); // and the next frame runs them again
    // The first round left 4 entries. The second frame adds only "timer" and "update", since a
    // posted task runs once and no background notice was given: 4 + 2 = 6.
    EXPECT_EQ(ran.size(), 6u);
}

// Takes the function by value, so the coroutine keeps its own copy. A reference could dangle once
// the caller's argument is gone, because the body goes on running in later frames.
Routine CallEachFrame(std::function<void()> call) {
    for (;;) {
        co_await NextFrame();
        call();
    }
}

// Each list of callbacks (callback lists, timers, tweens, routines, event streams) lets a callback
// remove a later one and add a new one, and keeps doing so after a callback threw in the middle.
TEST(MainLoop, EveryCallbackListSurvivesChangesAndAThrowDuringItsWalk) {
    test::LogCapture log;
    using Remover = std::function<void()>;
    // Gives five unlike lists the same two operations: add registers a callback and returns a way
    // to remove it, and fire makes one walk over the list.
    struct Kind {
        const char* name;
        std::function<Remover(std::function<void()>)> add;
        std::function<void()> fire;
        bool throwEndsIt; // a throwing tween or routine ends, the others keep their callback
    };
    MainLoop loop;
    CallbackList<> callbacks;
    EventStream<Unit> stream;
    std::vector<std::shared_ptr<Subscription>> keep;
    // Shares the subscription between the keep list and the remover. The entry stays registered
    // when the caller ignores the remover, and either side can end it.
    auto owned = [&](Subscription s) {
        auto shared = std::make_shared<Subscription>(std::move(s));
        keep.push_back(shared);
        return Remover([shared] { shared->Dispose(); });
    };
    const Kind kinds[] = {
        {"callback list", [&](std::function<void()> f) { return owned(callbacks.Add(f)); },
         [&] { callbacks.Invoke(); }, false},
        {"timers",
         [&](std::function<void()> f) { return owned(loop.GetTimers().EveryFrame([f](double) { f(); })); },
         [&] { loop.StepFrame(0.1); }, false},
        {"tweens",
         [&](std::function<void()> f) {
             // With a duration of 1000, the few frames of 0.1 s do not finish the tween, so it
             // ends only by Kill() or by a throw.
             Tween t = loop.GetTweens().FromTo<float>([f](float) { f(); }, 0.f, 1.f, 1000);
             return Remover([t]() mutable { t.Kill(); });
         },
         [&] { loop.StepFrame(0.1); }, true},
        {"routines",
         [&](std::function<void()> f) {
             auto id = loop.Routines().Start(CallEachFrame(f));
             return Remover([&loop, id] { loop.Routines().Stop(id); });
         },
         [&] { loop.StepFrame(0.1); }, true},
        {"event stream",
         [&](std::function<void()> f) { return owned(stream.Subscribe([f](const Unit&) { f(); })); },
         [&] {
             // The stream may pass a subscriber's exception on to whoever pushes, so it is caught
             // here to let the second walk take place.
             try {
                 stream.Push();
             } catch (const std::runtime_error&) {
             }
         },
         false},
    };
    for (const Kind& kind : kinds) {
        std::vector<std::string> ran;
        // Declared ahead of B, whose callback refers to it, and filled once C exists. Nothing may
        // fire in between, because calling an empty function throws.
        Remover removeC;
        bool first = true;
        kind.add([&] {
            ran.push_back("B");
            // On its first call only, B removes C, which comes later in the same walk, and adds D
            // while the walk is still going on.
            if (std::exchange(first, false)) {
                removeC();
                kind.add([&] { ran.push_back("D"); });
            }
        });
        bool thrown = false;
        kind.add([&] {
            ran.push_back("A");
            if (!std::exchange(thrown, true))
                throw std::runtime_error("A broke");
        });
        removeC = kind.add([&] { ran.push_back("C"); });
        kind.fire();
        kind.fire();
        // First walk: B runs, removes C and adds D, then A throws; C is gone and D is not called
        // yet. Second walk: B, A and D, or just B and D where the throw has ended A.
        const std::vector<std::string> expected = kind.throwEndsIt
                                                      ? std::vector<std::string>{"B", "A", "B", "D"}
                                                      : std::vector<std::string>{"B", "A", "B", "A", "D"};
        EXPECT_EQ(ran, expected) << kind.name;
        callbacks.Invoke(); // nothing of this kind is left behind for the next
        // The callbacks refer to variables of this round, so all of them must be gone before the
        // round ends.
        keep.clear();
        loop.GetTweens().KillAll();
        loop.Routines().StopAll();
        loop.StepFrame(0.1);
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, "A broke"));
}

TEST(MainLoop, LifecycleEventsReachTheirSubscribers) {
    MainLoop loop;
    std::vector<std::string> events;
    auto a = loop.OnBackground([&] { events.push_back("background"); });
    auto b = loop.OnReturn([&] { events.push_back("return"); });
    auto c = loop.OnQuit([&] { events.push_back("quit"); });
    loop.NotifyBackground();
    EXPECT_TRUE(loop.IsInBackground());
    loop.NotifyReturn();
    EXPECT_FALSE(loop.IsInBackground());
    // The second return notice finds no subscriber, so "return" stands in the list only once.
    b.Dispose();
    loop.NotifyReturn();
    loop.NotifyQuit();
    EXPECT_EQ(events, (std::vector<std::string>{"background", "return", "quit"}));
}

TEST(MainLoop, UpdatesMayUnsubscribeAndSubscribeWhileRunning) {
    MainLoop loop;
    std::vector<int> calls;
    // Both are declared before the first callback, which captures them by reference and uses them
    // while it runs.
    Subscription second, added;
    auto first = loop.OnUpdate([&](double) {
        calls.push_back(1);
        second.Dispose(); // removes a later one of the same frame
        // The check keeps the second frame from subscribing again, which would replace the
        // callback added in the first.
        if (!added.IsActive())
            added = loop.OnUpdate([&](double) { calls.push_back(3); }); // first runs next frame
    });
    second = loop.OnUpdate([&](double) { calls.push_back(2); });
    loop.StepFrame(0.1);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    loop.StepFrame(0.1);
    // Frame one gives only 1, because 2 was removed before its turn and 3 was too new. Frame two
    // gives 1 and then 3.
    EXPECT_EQ(calls, (std::vector<int>{1, 1, 3}));
}

} // namespace
} // namespace idlerig
