#pragma once
// Small combinators over observable sources (ObservableValue, EventStream, or anything with
// `ValueType` and `Subscription Subscribe(std::function<void(const ValueType&)>) const`). Each
// returns the Subscription that ends it; the source must outlive neither it nor its handler.
// Main thread only.

#include "reactive/Subscription.h"

#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace idlerig {

template <typename S>
concept ObservableSource = requires(const S& source,
                                    std::function<void(const typename S::ValueType&)> handler) {
    { source.Subscribe(handler) } -> std::same_as<Subscription>;
};

// Delivers only the values that pass `predicate`.
template <ObservableSource S, typename Predicate, typename Handler>
[[nodiscard]] Subscription Where(const S& source, Predicate predicate, Handler handler) {
    using T = typename S::ValueType;
    return source.Subscribe([predicate = std::move(predicate), handler = std::move(handler)](const T& value) {
        if (predicate(value))
            handler(value);
    });
}

// Delivers the first value that passes `predicate` (perhaps at once, for an ObservableValue's
// current value), then ends by itself.
template <ObservableSource S, typename Predicate, typename Handler>
[[nodiscard]] Subscription First(const S& source, Predicate predicate, Handler handler) {
    using T = typename S::ValueType;
    struct State {
        bool done = false;
        Subscription subscription;
    };
    auto state = std::make_shared<State>();
    std::weak_ptr<State> weak = state;
    auto subscription = source.Subscribe(
        [weak, predicate = std::move(predicate), handler = std::move(handler)](const T& value) {
            auto s = weak.lock();
            if (!s || s->done || !predicate(value))
                return;
            s->done = true;
            s->subscription.Dispose(); // safe while the source is delivering
            handler(value);
        });
    if (state->done)
        return {};
    state->subscription = std::move(subscription);
    return Subscription([state] { state->subscription.Dispose(); });
}

// Lets a first value through, then ignores every value that comes less than `seconds` after the
// last one let through (the throttle of buttons: the first tap is taken, taps within 0.5 s, 1 s or
// 2 s of it are not). `now` is the time source in seconds, e.g. the main loop's time, so tests step
// it instead of sleeping. A handler that throws still counts as let through.
template <ObservableSource S, typename Now, typename Handler>
[[nodiscard]] Subscription Throttle(const S& source, double seconds, Now now, Handler handler) {
    using T = typename S::ValueType;
    // Shared, as sources may copy the handler (an observable value delivers its current value
    // through a copy).
    auto last = std::make_shared<double>(-std::numeric_limits<double>::infinity());
    return source.Subscribe(
        [seconds, last, now = std::move(now), handler = std::move(handler)](const T& value) {
            const double t = now();
            if (t - *last < seconds - 1e-9) // frame times are sums of floats
                return;
            *last = t;
            handler(value);
        });
}

// Delivers (latest of a, latest of b) whenever either changes, once both have delivered a value.
template <ObservableSource A, ObservableSource B, typename Handler>
[[nodiscard]] Subscription CombineLatest(const A& a, const B& b, Handler handler) {
    using TA = typename A::ValueType;
    using TB = typename B::ValueType;
    struct State {
        std::optional<TA> lastA;
        std::optional<TB> lastB;
        Handler handler;
        Subscription subscriptionA;
        Subscription subscriptionB;
    };
    auto state = std::make_shared<State>(State{std::nullopt, std::nullopt, std::move(handler), {}, {}});
    std::weak_ptr<State> weak = state;
    state->subscriptionA = a.Subscribe([weak](const TA& value) {
        if (auto s = weak.lock()) {
            s->lastA = value;
            if (s->lastB)
                s->handler(*s->lastA, *s->lastB);
        }
    });
    state->subscriptionB = b.Subscribe([weak](const TB& value) {
        if (auto s = weak.lock()) {
            s->lastB = value;
            if (s->lastA)
                s->handler(*s->lastA, *s->lastB);
        }
    });
    return Subscription([state] {
        state->subscriptionA.Dispose();
        state->subscriptionB.Dispose();
    });
}

} // namespace idlerig
