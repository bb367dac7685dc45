#include "engine/Timers.h"

#include "engine/CallbackList.h"

#include <utility>

namespace idlerig {

namespace {
// Frames are sums of float seconds; a due time this close counts as reached.
constexpr double kEpsilon = 1e-9;
} // namespace

struct Timers::State {
    std::vector<Entry> entries;
    std::vector<Entry> added; // made during a tick; entries must not move under a running callback
    std::uint64_t nextId = 0;
    int depth = 0;
    bool dirty = false;

    void Remove(std::uint64_t id) {
        for (auto* list : {&entries, &added})
            for (auto& e : *list)
                if (e.id == id && e.alive) {
                    e.alive = false;
                    dirty = true;
                }
        if (depth == 0)
            Settle();
    }
    void Settle() {
        if (dirty) {
            std::erase_if(entries, [](const Entry& e) { return !e.alive; });
            std::erase_if(added, [](const Entry& e) { return !e.alive; });
            dirty = false;
        }
        for (auto& e : added)
            entries.push_back(std::move(e));
        added.clear();
    }
};

Timers::Timers() : _state(std::make_shared<State>()) {}
Timers::~Timers() = default;

Subscription Timers::AddEntry(Entry entry) {
    auto& state = *_state;
    entry.id = ++state.nextId;
    auto id = entry.id;
    (state.depth > 0 ? state.added : state.entries).push_back(std::move(entry));
    std::weak_ptr<State> weak = _state;
    return Subscription([weak, id] {
        if (auto s = weak.lock())
            s->Remove(id);
    });
}

Subscription Timers::Interval(double seconds, std::function<void()> callback) {
    Entry e;
    e.kind = Kind::Interval;
    e.period = seconds;
    e.due = _now + seconds;
    e.callback = std::move(callback);
    return AddEntry(std::move(e));
}

Subscription Timers::Once(double seconds, std::function<void()> callback) {
    Entry e;
    e.kind = Kind::Once;
    e.due = _now + seconds;
    e.callback = std::move(callback);
    return AddEntry(std::move(e));
}

Subscription Timers::EveryFrame(std::function<void(double)> callback) {
    Entry e;
    e.kind = Kind::EveryFrame;
    e.frameCallback = std::move(callback);
    return AddEntry(std::move(e));
}

std::size_t Timers::Count() const {
    std::size_t n = 0;
    for (auto* list : {&_state->entries, &_state->added})
        for (auto& e : *list)
            n += e.alive ? 1 : 0;
    return n;
}

void Timers::Tick(double now, double dt) {
    _now = now;
    auto state = _state; // a callback may destroy the owner of these timers
    ++state->depth;
    const auto count = state->entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto& e = state->entries[i];
        try {
            switch (e.kind) {
            case Kind::EveryFrame:
                if (e.alive)
                    e.frameCallback(dt);
                break;
            case Kind::Once:
                if (e.alive && now + kEpsilon >= e.due) {
                    e.alive = false;
                    state->dirty = true;
                    e.callback();
                }
                break;
            case Kind::Interval:
                if (e.period <= 0) {
                    if (e.alive)
                        e.callback();
                    break;
                }
                while (e.alive && now + kEpsilon >= e.due) {
                    e.due += e.period;
                    e.callback();
                }
                break;
            }
        } catch (...) {
            detail::ReportCallbackFailure("timer", std::current_exception());
        }
    }
    if (--state->depth == 0)
        state->Settle();
}

} // namespace idlerig
