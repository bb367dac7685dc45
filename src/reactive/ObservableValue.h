#pragma once
// A value that tells its subscribers when it changes. A new subscriber receives the current value
// at once, then every change. Set notifies only when the new value differs (by Equal);
// SetAndForceNotify always notifies. A const reference is the read-only view handed to readers.
// Main thread only.

#include "reactive/EventStream.h"

#include <functional>
#include <utility>

namespace idlerig {

template <typename T, typename Equal = std::equal_to<T>> class ObservableValue {
public:
    using ValueType = T;
    using Handler = std::function<void(const T&)>;

    ObservableValue() = default;
    explicit ObservableValue(T initial) : _value(std::move(initial)) {}

    const T& Value() const { return _value; }

    // Subscribes and delivers the current value immediately.
    [[nodiscard]] Subscription Subscribe(Handler handler) const {
        auto subscription = _changes.Subscribe(handler);
        const T current = _value;
        handler(current);
        return subscription;
    }
    // Subscribes to later changes only.
    [[nodiscard]] Subscription SubscribeToChanges(Handler handler) const {
        return _changes.Subscribe(std::move(handler));
    }

    void Set(const T& value) {
        if (Equal{}(_value, value))
            return;
        _value = value;
        Notify();
    }
    void SetAndForceNotify(const T& value) {
        _value = value;
        Notify();
    }
    ObservableValue& operator=(const T& value) {
        Set(value);
        return *this;
    }

    std::size_t SubscriberCount() const { return _changes.SubscriberCount(); }

private:
    // Handlers get a copy, so a handler that sets a new value or destroys this holder does not
    // change or free what the remaining handlers of the same push receive.
    void Notify() {
        const T value = _value;
        _changes.Push(value);
    }

    T _value{};
    mutable EventStream<T> _changes;
};

} // namespace idlerig
