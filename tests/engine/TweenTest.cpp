/*
 * Drives the tweens of a MainLoop with hand-stepped frames and checks the values their setters
 * receive and the callbacks they run. A tween is built by chained calls, gets its time from
 * StepFrame and writes through a lambda into a local variable, which the test then reads.
 * Sequences take over tweens as parts and play them on one shared timeline. Most expectations use
 * linear easing, so that a value can be read straight from the elapsed time.
 */
#include "engine/MainLoop.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace idlerig {
namespace {

// A two-component value, as the UI's vectors: tweened through + - and * float.
struct Vec {
    float x = 0, y = 0;
    Vec operator+(Vec o) const { return {x + o.x, y + o.y}; }
    Vec operator-(Vec o) const { return {x - o.x, y - o.y}; }
    Vec operator*(float s) const { return {x * s, y * s}; }
};

TEST(Tween, EasingsShapeTheMiddleAndHitTheEnds) {
    struct Case {
        Ease ease;
        double atQuarter;
        double atHalf;
    };
    // The values follow from the curves: InCubic at a quarter is 0.25 cubed, 0.015625; OutCubic
    // mirrors it, 1 - 0.75 cubed = 0.578125; InOutCubic is 4 x 0.25 cubed = 0.0625.
    const Case cases[] = {
        {Ease::Linear, 0.25, 0.5},
        {Ease::InCubic, 0.015625, 0.125},
        {Ease::OutCubic, 0.578125, 0.875},
        {Ease::InOutCubic, 0.0625, 0.5},
        {Ease::InQuad, 0.0625, 0.25},
        {Ease::OutQuad, 0.4375, 0.75},
        {Ease::InOutSine, (1 - std::cos(M_PI / 4)) / 2, 0.5},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(EaseValue(c.ease, 0.25), c.atQuarter, 1e-12) << static_cast<int>(c.ease);
        EXPECT_NEAR(EaseValue(c.ease, 0.5), c.atHalf, 1e-12) << static_cast<int>(c.ease);
    }
    // Walks the enum by number, so an easing placed after InOutBack would not be covered. The ends
    // are compared exactly: a tween must land on its end value without rounding error.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBack); ++e) {
        EXPECT_EQ(EaseValue(static_cast<Ease>(e), 0), 0.0);
        EXPECT_EQ(EaseValue(static_cast<Ease>(e), 1), 1.0);
    }
    EXPECT_EQ(DefaultEase, Ease::OutQuad);
}

TEST(Tween, ReachesItsEndValueWithTheEasingAndCallsBackOnce) {
    MainLoop loop;
    float alpha = 1;
    int completed = 0, killed = 0;
    auto fade = loop.GetTweens()
                    .Fade([&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 1.0)
                    .SetEase(Ease::InCubic)
                    .OnComplete([&] { ++completed; })
                    .OnKill([&] { ++killed; });
    // Half way, InCubic gives 0.125, so alpha has gone an eighth of the way from 1 to 0.
    loop.StepFrame(0.5);
    EXPECT_NEAR(alpha, 1 - 0.125, 1e-6); // from the value at the start
    loop.StepFrame(0.3);
    loop.StepFrame(0.3); // past the end: clamped to the end value
    EXPECT_EQ(alpha, 0.0f);
    // Further frames must neither call back again nor write to alpha; completing has also run
    // OnKill, once.
    loop.StepFrames(5, 0.3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(fade.IsValid()); // removed after completing
    EXPECT_EQ(loop.GetTweens().Count(), 0u);
}

TEST(Tween, MovesVectorsAndWaitsForItsDelay) {
    MainLoop loop;
    Vec position{10, 20};
    loop.GetTweens()
        .Move<Vec>([&] { return position; }, [&](Vec p) { position = p; }, Vec{20, 0}, 1.0)
        .SetEase(Ease::Linear)
        .SetDelay(0.5);
    position = {0, 0}; // changed before the tween starts: the tween starts from here
    // This frame is used up by the delay, so the setter has not moved anything yet.
    loop.StepFrame(0.5);
    EXPECT_EQ(position.x, 0);
    // Half way from the changed position {0, 0} to {20, 0}. A start value read at creation would
    // give {15, 10} instead.
    loop.StepFrame(0.5);
    EXPECT_FLOAT_EQ(position.x, 10);
    EXPECT_FLOAT_EQ(position.y, 0);
    loop.StepFrame(0.5);
    EXPECT_FLOAT_EQ(position.x, 20);
}

TEST(Tween, LoopsRestartOrGoBackAndForth) {
    struct Case {
        const char* name;
        LoopType type;
        int loops;
        std::vector<float> expected; // value after each 0.5 s frame of a 1 s linear 0 -> 1 tween
        int steps;
        int completes;
    };
    // When a frame lands exactly on the end of a loop, Restart already shows the start of the next
    // loop (0.0), while Yoyo shows the turning point (1.0). Only the last loop of a Restart tween
    // stays at 1.0. The extra last frame of the finite cases shows that the value holds after
    // completion.
    const Case cases[] = {
        {"restart twice", LoopType::Restart, 2, {0.5f, 0.0f, 0.5f, 1.0f, 1.0f}, 2, 1},
        {"yoyo three times", LoopType::Yoyo, 3, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f}, 3, 1},
        {"yoyo for ever", LoopType::Yoyo, -1, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f}, 4, 0},
    };
    for (const auto& c : cases) {
        MainLoop loop;
        // Outside the range 0 to 1, so a setter that was not called cannot pass for a start value.
        float value = -1;
        int steps = 0, completes = 0;
        loop.GetTweens()
            .FromTo<float>([&](float v) { value = v; }, 0.f, 1.f, 1.0)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] { ++completes; });
        std::vector<float> seen;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            loop.StepFrame(0.5);
            seen.push_back(value);
        }
        EXPECT_EQ(seen, c.expected) << c.name;
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_EQ(completes, c.completes) << c.name;
    }
}

TEST(Tween, SequencesPlayInOrderWithJoinsIntervalsAndCallbacks) {
    MainLoop loop;
    auto& tweens = loop.GetTweens();
    float a = 0, b = 0, scale = 1;
    std::vector<std::string> log;
    auto sequence = tweens.CreateSequence();
    sequence.Append(
        tweens.FromTo<float>([&](float v) { a = v; }, 0.f, 1.f, 1.0).SetEase(Ease::Linear).OnComplete([&] {
            log.push_back("a done");
        }));
    // Starts together with the tween appended last, at 0, and being shorter it does not lengthen
    // the sequence.
    sequence.Join(tweens.FromTo<float>([&](float v) { scale = v; }, 1.f, 2.f, 0.5).SetEase(Ease::Linear));
    sequence.AppendInterval(0.5);
    sequence.AppendCallback([&] { log.push_back("callback"); });
    sequence.Append(tweens.FromTo<float>([&](float v) { b = v; }, 0.f, 10.f, 1.0).SetEase(Ease::Linear));
    sequence.OnComplete([&] { log.push_back("sequence done"); });
    // The first tween takes 0 to 1, the interval 1 to 1.5, the callback sits at 1.5 and takes no
    // time, and the second tween takes 1.5 to 2.5.
    EXPECT_DOUBLE_EQ(sequence.Duration(), 2.5);

    loop.StepFrame(0.5);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(scale, 2.0f); // joined: runs beside the first
    EXPECT_EQ(b, 0.0f);
    loop.StepFrame(0.75); // 1.25: a done, inside the interval
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a done"}));
    // This frame jumps from 1.25 to 2.0 across the callback's moment, which must still be noticed;
    // b is then 0.5 s into its 1 s.
    loop.StepFrame(0.75); // 2.0: callback passed, b half way
    EXPECT_FLOAT_EQ(b, 5.0f);
    loop.StepFrame(1.0);
    EXPECT_EQ(b, 10.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a done", "callback", "sequence done"}));
    EXPECT_EQ(tweens.Count(), 0u); // the parts went with the sequence
}

TEST(Tween, ARestartingSequenceCompletesEachLoopBeforeStartingAgain) {
    MainLoop loop;
    auto& tweens = loop.GetTweens();
    float value = 0;
    int callbacks = 0;
    auto sequence = tweens.CreateSequence();
    sequence.Append(tweens.FromTo<float>([&](float v) { value = v; }, 0.f, 1.f, 1.0).SetEase(Ease::Linear));
    sequence.AppendCallback([&] { ++callbacks; });
    sequence.SetLoops(3, LoopType::Restart);
    loop.StepFrame(0.9);
    loop.StepFrame(0.2); // 1.1: loop 1 ended between frames
    // The callback sits at the very end of the loop. It must run before the wrap, and the 0.1 s
    // left over goes into loop 2.
    EXPECT_EQ(callbacks, 1);
    EXPECT_NEAR(value, 0.1f, 1e-6);
    // The time reaches 2.1 and then 3.1, ending loops 2 and 3. After the last loop the value stays
    // at 1 instead of wrapping to 0.1.
    loop.StepFrame(1.0);
    loop.StepFrame(1.0);
    EXPECT_EQ(callbacks, 3);
    EXPECT_EQ(value, 1.0f);
}

TEST(Tween, KillRewindRestartAndCompleteControlATween) {
    MainLoop loop;
    auto& tweens = loop.GetTweens();
    float value = 0;
    int completes = 0;
    auto tween = tweens.FromTo<float>([&](float v) { value = v; }, 0.f, 1.f, 1.0)
                     .SetEase(Ease::Linear)
                     .SetAutoKill(false)
                     .OnComplete([&] { ++completes; });
    loop.StepFrame(0.5);
    tween.Rewind();
    EXPECT_EQ(value, 0.0f);
    loop.StepFrame(0.5); // paused after a rewind
    EXPECT_EQ(value, 0.0f);
    tween.Restart();
    loop.StepFrame(0.25);
    EXPECT_FLOAT_EQ(value, 0.25f);
    // Jumps to the end and calls back at once, without waiting for a frame.
    tween.Complete();
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(completes, 1);
    tween.Restart(); // kept alive by SetAutoKill(false): plays and completes again
    // 1.25 s, enough for the whole tween to play again.
    loop.StepFrames(5, 0.25);
    EXPECT_EQ(completes, 2);

    auto killed =
        tweens.FromTo<float>([&](float v) { value = v; }, 5.f, 6.f, 1.0).OnComplete([&] { ++completes; });
    loop.StepFrame(0.1);
    killed.Kill();
    const float frozen = value;
    // Two seconds, longer than the killed tween's whole duration, so any survival would show in
    // the value. The earlier tween writes to the same variable but has already finished.
    loop.StepFrames(20, 0.1);
    EXPECT_EQ(value, frozen);
    EXPECT_EQ(completes, 2);
    EXPECT_FALSE(killed.IsValid());

    auto finished =
        tweens.FromTo<float>([&](float v) { value = v; }, 5.f, 6.f, 1.0).OnComplete([&] { ++completes; });
    // No frame has been stepped since this tween was created, so it reaches its end value without
    // ever having played.
    finished.Kill(true); // complete first: the end value and its callback
    EXPECT_EQ(value, 6.0f);
    EXPECT_EQ(completes, 3);
}

TEST(Tween, KillByTargetAndFromCallbacks) {
    MainLoop loop;
    auto& tweens = loop.GetTweens();
    // Only the addresses matter, as the targets that tweens are grouped by.
    int view = 0, other = 0;
    float a = 0, b = 0, c = 0;
    tweens.FromTo<float>([&](float v) { a = v; }, 0.f, 1.f, 1.0).SetTarget(&view);
    tweens.FromTo<float>([&](float v) { b = v; }, 0.f, 1.f, 1.0).SetTarget(&view);
    tweens.FromTo<float>([&](float v) { c = v; }, 0.f, 1.f, 1.0).SetTarget(&other);
    loop.StepFrame(0.1);
    tweens.Kill(&view);
    // The survivor is now at 0.6 s. Even on a linear curve it would be past 0.5, while the killed
    // ones stopped at 0.1 s, far below it; the bounds do not depend on the default easing.
    loop.StepFrame(0.5);
    EXPECT_LT(a, 0.5f);
    EXPECT_LT(b, 0.5f);
    EXPECT_GT(c, 0.5f);

    // A completion callback that starts the next tween and kills another one.
    float chained = 0;
    auto victim = tweens.FromTo<float>([&](float v) { b = v; }, 0.f, 1.f, 10.0);
    tweens.DelayedCall(0.2, [&] {
        victim.Kill();
        tweens.FromTo<float>([&](float v) { chained = v; }, 0.f, 1.f, 0.2);
    });
    // The delayed call comes due on the second frame and the tween it starts needs 0.2 s more, so
    // five frames leave one to spare.
    loop.StepFrames(5, 0.1);
    EXPECT_EQ(chained, 1.0f);
    EXPECT_FALSE(victim.IsValid());
}

TEST(Tween, AThrowingSetterIsLoggedAndKillsOnlyThatTween) {
    test::LogCapture capture;
    MainLoop loop;
    float fine = 0;
    loop.GetTweens().FromTo<float>([](float) { throw std::runtime_error("view gone"); }, 0.f, 1.f, 1.0);
    loop.GetTweens().FromTo<float>([&](float v) { fine = v; }, 0.f, 1.f, 1.0);
    // Ten frames make 1.1 s, so the healthy tween finishes. A single error line shows that the
    // throwing one was dropped at its first failure, unlike a throwing timer, which goes on and
    // logs each time.
    loop.StepFrames(10, 0.11);
    EXPECT_EQ(fine, 1.0f);
    EXPECT_EQ(capture.Lines(LogLevel::Error).size(), 1u);
}

TEST(Tween, IgnoringTimeScaleUsesTheUnscaledFrameTime) {
    MainLoop loop;
    float scaled = 0, unscaled = 0;
    loop.GetTweens().FromTo<float>([&](float v) { scaled = v; }, 0.f, 1.f, 1.0).SetEase(Ease::Linear);
    loop.GetTweens()
        .FromTo<float>([&](float v) { unscaled = v; }, 0.f, 1.f, 1.0)
        .SetEase(Ease::Linear)
        .SetIgnoreTimeScale();
    // Scaled time stands still from here, so only the tween that ignores the scale can move.
    loop.SetTimeScale(0);
    loop.StepFrame(0.5);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
}

} // namespace
} // namespace idlerig
