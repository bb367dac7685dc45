#pragma once
// An ordered list of callbacks invoked together, each guarded: a callback that throws is logged as
// an error and the others still run. Adding or removing callbacks (or destroying the list) from
// inside a callback is safe; a callback added during an invocation first runs on the next one.
// Invoking allocates nothing. Main thread only.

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
        (state.depth > 0 ? state.pending : state.entries).push_back({id, std::move(callback), true});
        std::weak_ptr<State> weak = _state;
        return Subscription([weak, id] {
            if (auto s = weak.lock())
                s->Remove(id);
        });
    }

    void Invoke(Args... args) {
        auto state = _state; // keeps the list alive if a callback destroys its owner
        ++state->depth;
        const auto count = state->entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            auto& entry = state->entries[i];
            if (!entry.alive)
                continue;
            try {
                entry.callback(args...);
            } catch (...) {
                detail::ReportCallbackFailure(state->name, std::current_exception());
            }
        }
        if (--state->depth == 0)
            state->Settle();
    }

    std::size_t Count() const {
        std::size_t n = 0;
        for (auto& e : _state->entries)
            n += e.alive ? 1 : 0;
        for (auto& e : _state->pending)
            n += e.alive ? 1 : 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Entry {
        std::uint64_t id;
        Callback callback;
        bool alive;
    };
    struct State {
        std::string_view name;
        std::vector<Entry> entries;
        std::vector<Entry> pending; // added while invoking; entries must not move under a running callback
        std::uint64_t nextId = 0;
        int depth = 0;
        bool dirty = false;
        void Remove(std::uint64_t id) {
            for (auto* list : {&entries, &pending})
                for (auto& e : *list)
                    if (e.id == id)
                        e.alive = false;
            dirty = true;
            if (depth == 0)
                Settle();
        }
        void Settle() {
            if (dirty) {
                std::erase_if(entries, [](const Entry& e) { return !e.alive; });
                std::erase_if(pending, [](const Entry& e) { return !e.alive; });
                dirty = false;
            }
            if (!pending.empty()) {
                for (auto& e : pending)
                    entries.push_back(std::move(e));
                pending.clear();
            }
        }
    };
    std::shared_ptr<State> _state;
};

} // namespace idlerig
