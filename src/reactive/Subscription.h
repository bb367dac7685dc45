#pragma once
// A move-only handle to something that must be undone: a stream subscription, a timer, a routine.
// Disposing (or destroying) the handle undoes it once; a default-made handle holds nothing.
// Main thread only.

#include <functional>
#include <utility>
#include <vector>

namespace idlerig {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> dispose) : _dispose(std::move(dispose)) {}
    Subscription(Subscription&& other) noexcept : _dispose(std::exchange(other._dispose, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Dispose();
            _dispose = std::exchange(other._dispose, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Dispose(); }

    void Dispose() {
        if (auto dispose = std::exchange(_dispose, {}))
            dispose();
    }
    bool IsActive() const { return static_cast<bool>(_dispose); }

private:
    std::function<void()> _dispose;
};

// Owns many subscriptions and disposes them together (in reverse order of adding).
class CompositeSubscription {
public:
    CompositeSubscription() = default;
    CompositeSubscription(CompositeSubscription&&) noexcept = default;
    CompositeSubscription& operator=(CompositeSubscription&& other) noexcept {
        if (this != &other) {
            Dispose();
            _items = std::move(other._items);
        }
        return *this;
    }
    ~CompositeSubscription() { Dispose(); }

    void Add(Subscription subscription) { _items.push_back(std::move(subscription)); }
    CompositeSubscription& operator+=(Subscription subscription) {
        Add(std::move(subscription));
        return *this;
    }
    void Dispose() {
        auto items = std::move(_items);
        _items.clear();
        while (!items.empty())
            items.pop_back();
    }
    std::size_t Count() const { return _items.size(); }

private:
    std::vector<Subscription> _items;
};

} // namespace idlerig
