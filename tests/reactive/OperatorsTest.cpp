/*
 * Checks operators that sit between a source and a handler: filtering, taking one match, pairing
 * two sources and limiting the rate. Each returns a handle whose disposal detaches it from its
 * sources. Sources may be plain streams or observable values, and the current value of an
 * observable enters the operator during the call that creates it.
 */
#include "reactive/Operators.h"
#include "reactive/EventStream.h"
#include "reactive/ObservableValue.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace idlerig {
namespace {

TEST(OperatorsTest, WhereFiltersValues) {
    EventStream<int> stream;
    std::vector<int> seen;
    auto s = Where(
        stream, [](int v) { return v % 2 == 0; }, [&](int v) { seen.push_back(v); });
    for (int i = 1; i <= 5; ++i)
        stream.Push(i);
    s.Dispose();
    // 6 would pass the filter, so only the disposal keeps it out.
    stream.Push(6);
    EXPECT_EQ(seen, (std::vector<int>{2, 4}));
}

TEST(OperatorsTest, FirstDeliversOneValueThenEndsItself) {
    EventStream<int> stream;
    std::vector<int> seen;
    auto s = First(
        stream, [](int v) { return v > 2; }, [&](int v) { seen.push_back(v); });
    for (int i = 1; i <= 5; ++i)
        stream.Push(i);
    // 4 and 5 also match, but the operator has already detached after 3, while its handle is still
    // in scope.
    EXPECT_EQ(seen, (std::vector<int>{3}));
    EXPECT_EQ(stream.SubscriberCount(), 0u);

    // the current value of an observable counts, so it may fire during the call itself
    ObservableValue<bool> ready(true);
    int fired = 0;
    // The handler runs before First returns, so the operator has to end itself without the
    // caller's handle. The later change back to true would otherwise fire a second time.
    auto now = First(
        ready, [](bool v) { return v; }, [&](bool) { ++fired; });
    ready.Set(false);
    ready.Set(true);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(ready.SubscriberCount(), 0u);

    // disposed before a value passed: never fires
    ObservableValue<int> count(0);
    auto never = First(
        count, [](int v) { return v >= 10; }, [&](int) { ++fired; });
    count.Set(5);
    never.Dispose();
    count.Set(10);
    // Still 1 from the block above: 0 and 5 fail the test, and 10 arrives after disposal.
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(count.SubscriberCount(), 0u);
}

TEST(OperatorsTest, CombineLatestFiresOnceBothHaveValues) {
    ObservableValue<bool> autoBot(false);
    EventStream<int> upgrades;
    std::vector<std::pair<bool, int>> seen;
    // The current false and then true are only remembered until the stream pushes 1, which yields
    // {true, 1}. From then on a change on either side fires with the other side's last value.
    auto s = CombineLatest(autoBot, upgrades, [&](bool a, int b) { seen.emplace_back(a, b); });
    autoBot.Set(true); // the stream has not delivered yet
    upgrades.Push(1);
    autoBot.Set(false);
    upgrades.Push(2);
    s.Dispose();
    autoBot.Set(true);
    upgrades.Push(3);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, int>>{{true, 1}, {false, 1}, {false, 2}}));
    EXPECT_EQ(autoBot.SubscriberCount(), 0u);
    EXPECT_EQ(upgrades.SubscriberCount(), 0u);

    ObservableValue<int> a(1);
    ObservableValue<std::string> b("x");
    std::vector<std::string> texts;
    // Both sides already hold values, so "x1" is delivered during the call.
    auto both = CombineLatest(a, b, [&](int n, const std::string& t) {
        texts.push_back(t);
        texts.back() += std::to_string(n);
    });
    a.Set(2);
    EXPECT_EQ(texts, (std::vector<std::string>{"x1", "x2"}));
}

TEST(OperatorsTest, ThrottleTakesTheFirstTapAndIgnoresTapsWithinTheWindow) {
    for (double window : {0.5, 1.0, 2.0}) {
        EventStream<int> taps;
        double now = 10;
        std::vector<int> taken;
        auto s = Throttle(
            taps, window, [&] { return now; }, [&](int tap) { taken.push_back(tap); });
        // Time of each tap after the first; ignored taps do not extend the window.
        const double after[] = {0, 0.1, window * 0.6, window - 0.001, window, window + 0.01, 2 * window};
        // With window 0.5 the taps fall at 0, 0.1, 0.3, 0.499, 0.5, 0.51 and 1.0. Tap 4 passes
        // because exactly one window is enough; tap 5 comes 0.01 after it and is dropped; tap 6 is
        // again one full window later.
        for (int i = 0; i < 7; ++i) {
            now = 10 + after[i];
            taps.Push(i);
        }
        EXPECT_EQ(taken, (std::vector<int>{0, 4, 6})) << "window " << window;
        s.Dispose();
        taps.Push(99);
        EXPECT_EQ(taken.size(), 3u);
    }

    // An observable value's current value counts as the first one let through.
    ObservableValue<int> value(1);
    double now = 0;
    std::vector<int> seen;
    // The value 1 passes at time 0, so the first value is not measured against an assumed earlier
    // one. 2 arrives at the same time and is dropped; 3 comes one window later.
    auto s = Throttle(
        value, 1.0, [&] { return now; }, [&](int v) { seen.push_back(v); });
    value.Set(2);
    now = 1;
    value.Set(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}

} // namespace
} // namespace idlerig
