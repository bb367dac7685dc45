/*
 * Pins down how pushed and stored values reach handlers, and when a handler stops being called.
 * The tests subscribe lambdas, keep the returned handles in locals, and compare logged deliveries
 * with an exact expected order. An event stream hands over only what is pushed while someone
 * listens, while the observable types also hold a current value and give it to a new Subscribe at
 * once. Handles own their subscriptions: dropping or replacing one ends it, so each has to stay in
 * scope for as long as its deliveries are expected.
 */
#include "reactive/EventStream.h"
#include "reactive/LNReactiveProperty.h"
#include "reactive/ObservableValue.h"
#include "reactive/Subscription.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace idlerig {
namespace {

// Joins handler name and value, so one vector shows the order across handlers: "a" and 2 give
// "a2".
std::string Tag(const char* name, int value) {
    std::string tag(name);
    tag += std::to_string(value);
    return tag;
}

TEST(EventStreamTest, DeliversInOrderToPresentSubscribersWithoutReplay) {
    EventStream<int> stream;
    stream.Push(1); // nobody listens: lost
    std::vector<std::string> seen;
    auto a = stream.Subscribe([&](int v) { seen.push_back(Tag("a", v)); });
    auto b = stream.Subscribe([&](int v) { seen.push_back(Tag("b", v)); });
    stream.Push(2);
    a.Dispose();
    stream.Push(3);
    auto late = stream.Subscribe([&](int v) { seen.push_back(Tag("late", v)); });
    stream.Push(4);
    EXPECT_EQ(seen, (std::vector<std::string>{"a2", "b2", "b3", "b4", "late4"}));
    EXPECT_EQ(stream.SubscriberCount(), 2u);
}

// The handles are declared before the handlers because the lambdas capture them by reference. Push
// 1 runs only "self": "other" is disposed before its turn, and "added" joins too late for that
// value, so its first delivery is 2.
TEST(EventStreamTest, HandlersMayChangeSubscriptionsDuringAPush) {
    EventStream<int> stream;
    std::vector<std::string> seen;
    Subscription self, other, added;
    self = stream.Subscribe([&](int v) {
        seen.push_back(Tag("self", v));
        self.Dispose();  // unsubscribes itself while it runs
        other.Dispose(); // and a later subscriber, which must not run for this push
        added = stream.Subscribe([&](int w) { seen.push_back(Tag("added", w)); });
    });
    other = stream.Subscribe([&](int v) { seen.push_back(Tag("other", v)); });
    stream.Push(1);
    stream.Push(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"self1", "added2"}));
    EXPECT_EQ(stream.SubscriberCount(), 1u);
}

// Destroying the stream differs from disposing a handle: the second handler still runs, hence two
// calls. Push has to finish from state that outlives the stream, since the first handler deletes
// it mid-loop.
TEST(EventStreamTest, HandlerMayDestroyTheStreamAndItsSubscriptions) {
    auto stream = std::make_unique<EventStream<int>>();
    int calls = 0;
    auto first = stream->Subscribe([&](int) {
        ++calls;
        stream.reset();
    });
    auto second = stream->Subscribe([&](int) { ++calls; });
    stream->Push(1);
    EXPECT_EQ(calls, 2) << "subscribers present at the push still get it";
    first.Dispose(); // after the stream is gone: nothing happens
    second.Dispose();
}

// Setting an equal value is silent, both through Set and through assignment; only
// SetAndForceNotify repeats it. That gives 5 on subscribing, 6, the forced 6, then 7 and 8.
// SubscribeToChanges skips the current 7 and starts with 8.
TEST(ObservableValueTest, NewSubscriberGetsTheCurrentValueThenOnlyChanges) {
    ObservableValue<int> value(5);
    const ObservableValue<int>& view = value; // the read-only view readers get
    std::vector<int> seen;
    auto s = view.Subscribe([&](int v) { seen.push_back(v); });
    value.Set(5);
    value.Set(6);
    value = 6;
    value.SetAndForceNotify(6);
    value = 7;
    std::vector<int> changes;
    auto c = view.SubscribeToChanges([&](int v) { changes.push_back(v); });
    value.Set(8);
    EXPECT_EQ(seen, (std::vector<int>{5, 6, 6, 7, 8}));
    EXPECT_EQ(changes, (std::vector<int>{8}));
    EXPECT_EQ(view.Value(), 8);
    EXPECT_EQ(ObservableValue<std::string>().Value(), "");
}

// The nested Set("c") notifies both handlers before the outer push of "b" resumes, so the second
// handler sees "c" first and "b" last. A handler that needs the latest state must read Value()
// instead of trusting its last argument.
TEST(ObservableValueTest, HandlersThatSetOrDestroyTheValueLeaveOthersCorrectValues) {
    ObservableValue<std::string> value("a");
    std::vector<std::string> first, second;
    auto s1 = value.SubscribeToChanges([&](const std::string& v) {
        first.push_back(v);
        if (v == "b")
            value.Set("c"); // nested change from inside a notification
    });
    auto s2 = value.SubscribeToChanges([&](const std::string& v) { second.push_back(v); });
    value.Set("b");
    EXPECT_EQ(first, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(second, (std::vector<std::string>{"c", "b"})) << "each push delivers its own value";
    EXPECT_EQ(value.Value(), "c");

    auto owned = std::make_unique<ObservableValue<std::string>>("x");
    std::vector<std::string> seen;
    // The first handler destroys the value while its own notification is running. The second still
    // receives the full text, so the reference passed to handlers cannot point into the destroyed
    // object.
    auto d1 = owned->SubscribeToChanges([&](const std::string&) { owned.reset(); });
    auto d2 = owned->SubscribeToChanges([&](const std::string& v) { seen.push_back(v); });
    owned->Set(std::string(64, 'y')); // a long text: freed memory would show under ASan
    EXPECT_EQ(seen, (std::vector<std::string>{std::string(64, 'y')}));
}

// Subscribing during the push of 2 delivers 2 at once, and the push still in progress does not
// deliver it again: "inner2" appears once. The IsActive check keeps the push of 3 from replacing
// the inner subscription.
TEST(ObservableValueTest, SubscribingFromInsideANotificationGetsTheCurrentValueAtOnce) {
    ObservableValue<int> value(1);
    std::vector<std::string> seen;
    Subscription inner;
    auto outer = value.SubscribeToChanges([&](int v) {
        seen.push_back(Tag("outer", v));
        if (!inner.IsActive())
            inner = value.Subscribe([&](int w) { seen.push_back(Tag("inner", w)); });
    });
    value.Set(2);
    value.Set(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"outer2", "inner2", "outer3", "inner3"}));
}

TEST(SubscriptionTest, DisposesOnceOnDestructionMoveOrDispose) {
    int disposed = 0;
    {
        Subscription a([&] { ++disposed; });
        EXPECT_TRUE(a.IsActive());
        // Moving transfers the duty to dispose; the emptied handle must not run the action when it
        // is destroyed, or the final count would exceed 3.
        Subscription b = std::move(a);
        EXPECT_FALSE(a.IsActive());
        b.Dispose();
        b.Dispose();
        EXPECT_EQ(disposed, 1);
        // The held handle was already disposed, so this assignment runs nothing and the count
        // stays at 1.
        b = Subscription([&] { ++disposed; });
        b = Subscription([&] { ++disposed; }); // replacing disposes the held one
        EXPECT_EQ(disposed, 2);
    }
    EXPECT_EQ(disposed, 3);
    Subscription empty;
    EXPECT_FALSE(empty.IsActive());
    empty.Dispose();
}

TEST(SubscriptionTest, CompositeDisposesAllInReverseOrder) {
    std::vector<int> order;
    {
        CompositeSubscription all;
        all.Add(Subscription([&] { order.push_back(1); }));
        all += Subscription([&] { order.push_back(2); });
        all += Subscription([&] { order.push_back(3); });
        EXPECT_EQ(all.Count(), 3u);
        // The move itself disposes nothing. Dispose then runs 3, 2, 1 and leaves the composite
        // usable: the entry added afterwards runs when the scope ends.
        CompositeSubscription moved = std::move(all);
        EXPECT_EQ(order.size(), 0u);
        moved.Dispose();
        EXPECT_EQ(moved.Count(), 0u);
        moved += Subscription([&] { order.push_back(4); });
    }
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 4}));

    // a composite that ends the stream subscriptions of a component
    EventStream<int> stream;
    int calls = 0;
    {
        CompositeSubscription owned;
        owned += stream.Subscribe([&](int) { ++calls; });
        owned += stream.Subscribe([&](int) { ++calls; });
        stream.Push(1);
    }
    stream.Push(2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(stream.SubscriberCount(), 0u);
}

TEST(LNReactivePropertyTest, ChangesOnlyBeyondThreeDecimals) {
    LNReactiveProperty empty;
    EXPECT_EQ(empty.Value().coefficient, 0);
    EXPECT_EQ(empty.Value().magnitude, 0);

    LNReactiveProperty property(LargeNumber(500));
    std::vector<double> seen;
    auto s = property.Subscribe([&](const LargeNumber& v) { seen.push_back(v.coefficient); });
    // A difference of 0.0004 counts as equal, so nothing is stored or sent and the next value is
    // compared with 500 again; 500.002 is far enough away to pass.
    property.Set(LargeNumber(500.0004));
    EXPECT_EQ(property.Value().coefficient, 500) << "an equal value is not stored";
    property = LargeNumber(500.002);
    EXPECT_EQ(property.Value().coefficient, 500.002);
    // Magnitude takes part in the comparison, so this notifies although the coefficient is
    // unchanged. The forced repeat adds the fourth entry.
    property.Set(LargeNumber(500.002, 1)); // same digits, other magnitude
    property.SetAndForceNotify(LargeNumber(500.002, 1));
    EXPECT_EQ(seen, (std::vector<double>{500, 500.002, 500.002, 500.002}));
}

} // namespace
} // namespace idlerig
