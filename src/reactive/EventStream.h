#pragma once
// A stream of events of type T. Each pushed event reaches, in order of subscribing, the subscribers
// present when it was pushed; nothing is replayed to later subscribers. Subscribing, disposing or
// destroying the stream from inside a handler is safe; a subscription made during a push first
// receives the next event. Pushing allocates nothing. Main thread only.

#include "reactive/DeferredList.h"
#include "reactive/Subscription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace idlerig {

// The event type of streams that carry no value.
struct Unit {
    bool operator==(const Unit&) const = default;
};

template <typename T> class EventStream {
public:
    using ValueType = T;
    using Handler = std::function<void(const T&)>;

    EventStream() : _state(std::make_shared<State>()) {}
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;
    EventStream(EventStream&&) noexcept = default;
    EventStream& operator=(EventStream&&) noexcept = default;

    // Subscribing is allowed through a const view: it changes who listens, not the stream.
    [[nodiscard]] Subscription Subscribe(Handler handler) const {
        auto id = ++_state->nextId;
        _state->entries.Add({id, std::make_shared<Handler>(std::move(handler))});
        std::weak_ptr<State> weak = _state;
        return Subscription([weak, id] {
            if (auto state = weak.lock())
                state->Remove(id);
        });
    }

    // A handler that throws ends this push (the exception goes on to the pusher); the stream stays
    // consistent.
    void Push(const T& value) {
        auto state = _state; // keeps the state alive if a handler destroys this stream
        state->entries.Walk([&value](Entry& e) {
            auto handler = e.handler; // alive even if disposed while it runs
            (*handler)(value);
        });
    }
    void Push() requires std::is_same_v<T, Unit> { Push(Unit{}); }

    std::size_t SubscriberCount() const { return _state->entries.LiveCount(); }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Handler> handler;
        bool Dead() const { return !handler; }
    };
    struct State {
        DeferredList<Entry> entries;
        std::uint64_t nextId = 0;
        void Remove(std::uint64_t id) {
            entries.ForAll([id](Entry& e) {
                if (e.id == id)
                    e.handler.reset();
            });
            entries.MarkDirty();
        }
    };
    std::shared_ptr<State> _state;
};

} // namespace idlerig
