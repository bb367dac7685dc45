#pragma once
// A value that tells its subscribers when it changes. A new subscriber receives the current value
// at once, then every change. Set notifies only when the new value differs (by Equal);
// SetAndForceNotify always notifies. A const reference is the read-only view handed to readers.
// Main thread only.

#include "reactive/EventStream.h"

#include <functional>
#include <utility>

namespace idlerig {

template <typename T, typename Equal = std::equal_to<T>>
class ObservableValue {
public:
    using Handler = std::function<void(const T&)>;

    ObservableValue() = default;
    explicit ObservableValue(T initial) : _value(std::move(initial)) {}

    const T& Value() const { return _value; }

    // Subscribes and delivers the current value immediately.
    [[nodiscard]] Subscription Subscribe(Handler handler) const {
        auto subscription = _changes.Subscribe(handler);
        handler(_value);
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
        _changes.Push(_value);
    }
    void SetAndForceNotify(const T& value) {
        _value = value;
        _changes.Push(_value);
    }
    ObservableValue& operator=(const T& value) {
        Set(value);
        return *this;
    }

    std::size_t SubscriberCount() const { return _changes.SubscriberCount(); }

private:
    T _value{};
    mutable EventStream<T> _changes;
};

} // namespace idlerig
