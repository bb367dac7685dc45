#pragma once
// An ordered list of callbacks invoked together, each guarded: a callback that throws is logged as
// an error and the others still run. Adding or removing callbacks (or destroying the list) from
// inside a callback is safe; a callback added during an invocation first runs on the next one
// (the bookkeeping is DeferredList's). Invoking allocates nothing. Main thread only.

#include "reactive/DeferredList.h"
#include "reactive/Subscription.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace idlerig {

namespace detail {
// Logs the exception in flight as an error raised by a callback of `where`.
void ReportCallbackFailure(std::string_view where, std::exception_ptr error) noexcept;
} // namespace detail

template <typename... Args> class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    explicit CallbackList(std::string_view name = "callback") : _state(std::make_shared<State>()) {
        _state->name = name;
    }
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    // Adds a callback; disposing the subscription removes it.
    [[nodiscard]] Subscription Add(Callback callback) const {
        auto& state = *_state;
        auto id = ++state.nextId;
        state.entries.Add({id, std::move(callback), true});
        std::weak_ptr<State> weak = _state;
        return Subscription([weak, id] {
            if (auto s = weak.lock())
                s->Remove(id);
        });
    }

    void Invoke(Args... args) {
        auto state = _state; // keeps the list alive if a callback destroys its owner
        state->entries.Walk([&](Entry& entry) {
            try {
                entry.callback(args...);
            } catch (...) {
                detail::ReportCallbackFailure(state->name, std::current_exception());
            }
        });
    }

    std::size_t Count() const { return _state->entries.LiveCount(); }
    bool Empty() const { return Count() == 0; }

private:
    struct Entry {
        std::uint64_t id;
        Callback callback;
        bool alive;
        bool Dead() const { return !alive; }
    };
    struct State {
        std::string_view name;
        DeferredList<Entry> entries;
        std::uint64_t nextId = 0;
        void Remove(std::uint64_t id) {
            entries.ForAll([id](Entry& e) {
                if (e.id == id)
                    e.alive = false;
            });
            entries.MarkDirty();
        }
    };
    std::shared_ptr<State> _state;
};

} // namespace idlerig
