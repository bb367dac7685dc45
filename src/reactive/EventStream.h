#pragma once
// A stream of events of type T. Each pushed event reaches, in order of subscribing, the subscribers
// present when it was pushed; nothing is replayed to later subscribers. Subscribing, disposing or
// destroying the stream from inside a handler is safe; a subscription made during a push first
// receives the next event. Pushing allocates nothing. Main thread only.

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
        _state->entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
        std::weak_ptr<State> weak = _state;
        return Subscription([weak, id] {
            if (auto state = weak.lock())
                state->Remove(id);
        });
    }

    void Push(const T& value) {
        auto state = _state; // keeps the state alive if a handler destroys this stream
        PushScope scope(*state);
        const auto count = state->entries.size();
        for (std::size_t i = 0; i < count && i < state->entries.size(); ++i) {
            auto handler = state->entries[i].handler; // alive even if disposed while it runs
            if (handler)
                (*handler)(value);
        }
    }
    void Push() requires std::is_same_v<T, Unit> { Push(Unit{}); }

    std::size_t SubscriberCount() const {
        std::size_t n = 0;
        for (auto& e : _state->entries)
            n += e.handler ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Handler> handler;
    };
    struct State {
        std::vector<Entry> entries;
        std::uint64_t nextId = 0;
        int depth = 0;
        bool dirty = false;
        void Remove(std::uint64_t id) {
            for (auto& e : entries)
                if (e.id == id)
                    e.handler.reset();
            if (depth == 0)
                Compact();
            else
                dirty = true;
        }
        void Compact() {
            std::erase_if(entries, [](const Entry& e) { return !e.handler; });
            dirty = false;
        }
    };
    // Ends a push also when a handler throws, so removals are not held back for ever.
    struct PushScope {
        State& state;
        explicit PushScope(State& s) : state(s) { ++state.depth; }
        ~PushScope() {
            if (--state.depth == 0 && state.dirty)
                state.Compact();
        }
        PushScope(const PushScope&) = delete;
        PushScope& operator=(const PushScope&) = delete;
    };
    std::shared_ptr<State> _state;
};

} // namespace idlerig
