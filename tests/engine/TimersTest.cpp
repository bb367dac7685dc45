/*
 * Steps a MainLoop by hand with chosen frame lengths and checks on which frames its timers call
 * back. Time passes only through StepFrame and StepFrames, so the results do not depend on the
 * speed of the machine. The tests keep the Subscription a timer returns, step the loop and compare
 * what the callbacks recorded.
 */
#include "engine/MainLoop.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace idlerig {
namespace {

// Frames on which the callback ran, counted from 1.
std::vector<int> FiringFrames(MainLoop& loop, int frames, double frameSeconds, std::vector<int>& fired) {
    for (int i = 0; i < frames; ++i)
        loop.StepFrame(frameSeconds);
    return fired;
}

TEST(Timers, FireOnTheFrameTheirTimeIsReached) {
    struct Case {
        const char* name;
        bool repeating;
        double seconds;
        double frame;
        int frames;
        std::vector<int> expected;
    };
    // Time past a due moment is carried over: with 0.3 s frames the interval fires at 1.2 s (frame
    // 4) and its next due time stays 2.0, passed at 2.1 (frame 7); counting afresh from 1.2 would
    // give frame 8. Ten frames of 0.1 add up to just under 1.0 in doubles, so firing on frame 10
    // needs a small tolerance.
    const Case cases[] = {
        {"interval, frames divide it", true, 1.0, 0.25, 12, {4, 8, 12}},
        {"interval, frames of 0.1 s summing to just under 1", true, 1.0, 0.1, 21, {10, 20}},
        {"interval, uneven frames", true, 1.0, 0.3, 10, {4, 7, 10}},
        {"once", false, 1.0, 0.25, 12, {4}},
        {"once at zero fires on the next frame", false, 0.0, 0.25, 3, {1}},
        {"interval of two seconds, server-save cadence", true, 2.0, 0.5, 9, {4, 8}},
    };
    for (const auto& c : cases) {
        MainLoop loop;
        std::vector<int> fired;
        // The count already includes the running frame, so a zero delay records 1.
        auto callback = [&] { fired.push_back(static_cast<int>(loop.FrameCount())); };
        auto timer = c.repeating ? loop.GetTimers().Interval(c.seconds, callback)
                                 : loop.GetTimers().Once(c.seconds, callback);
        EXPECT_EQ(FiringFrames(loop, c.frames, c.frame, fired), c.expected) << c.name;
    }
}

TEST(Timers, ALongFrameFiresARepeatingTimerOncePerPeriodPassed) {
    MainLoop loop;
    int ticks = 0;
    auto timer = loop.GetTimers().Interval(1, [&] { ++ticks; });
    loop.StepFrame(3.5);
    EXPECT_EQ(ticks, 3);
    // The 0.5 s left over from the long frame completes the fourth period.
    loop.StepFrame(0.5);
    EXPECT_EQ(ticks, 4);
}

TEST(Timers, DisposingStopsATimerAndEveryFrameGetsTheScaledDuration) {
    MainLoop loop;
    int ticks = 0;
    std::vector<double> dts;
    auto interval = loop.GetTimers().Interval(0.5, [&] { ++ticks; });
    auto frames = loop.GetTimers().EveryFrame([&](double dt) { dts.push_back(dt); });
    loop.SetTimeScale(2);
    loop.StepFrame(0.25);
    EXPECT_EQ(ticks, 1);
    interval.Dispose();
    frames.Dispose();
    // Two scaled seconds, which would be four more ticks had the interval survived.
    loop.StepFrames(4, 0.25);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(dts, (std::vector<double>{0.5}));
    EXPECT_EQ(loop.GetTimers().Count(), 0u);
}

TEST(Timers, CallbacksMayStartAndStopTimers) {
    MainLoop loop;
    std::vector<std::string> log;
    Subscription victim, started, self;
    victim = loop.GetTimers().EveryFrame([&](double) { log.push_back("victim"); });
    // Registered after the victim, so it runs later in the frame: it stops itself and the victim
    // only after the victim ran this frame; the timer it starts counts from this frame.
    self = loop.GetTimers().Interval(1, [&] {
        log.push_back("self");
        self.Dispose();
        victim.Dispose();
        started = loop.GetTimers().Once(0, [&] { log.push_back("started"); });
    });
    // The new timer has no delay, yet must not run in the frame that started it.
    loop.StepFrame(1);
    EXPECT_EQ(log, (std::vector<std::string>{"victim", "self"}));
    loop.StepFrames(3, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"victim", "self", "started"}));
}

TEST(Timers, AThrowingTimerKeepsRunning) {
    test::LogCapture capture;
    MainLoop loop;
    int ticks = 0;
    auto timer = loop.GetTimers().Interval(1, [&] {
        ++ticks;
        throw std::runtime_error("tick failed");
    });
    loop.StepFrames(3, 1);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(capture.Lines(LogLevel::Error).size(), 3u);
}

TEST(Timers, OutlivingTheirLoopIsSafe) {
    // Declared outside the block so that the handle outlives the loop.
    Subscription timer;
    {
        MainLoop loop;
        timer = loop.GetTimers().Interval(1, [] {});
    }
    timer.Dispose(); // the timers are gone: nothing to do, no crash
    EXPECT_FALSE(timer.IsActive());
}

} // namespace
} // namespace idlerig
