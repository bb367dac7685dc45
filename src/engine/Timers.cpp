/*
 * Keeps timers as entries of a shared list that Tick walks once per frame, comparing each due time
 * with the scaled time it was given. Stopping a timer only marks its entry dead and the list
 * dirty. Subscriptions hold the list weakly, so ending one after the Timers object is gone does
 * nothing.
 */
#include "engine/Timers.h"

#include "engine/CallbackList.h"
#include "reactive/DeferredList.h"

#include <utility>

namespace idlerig {

namespace {
// Frames are sums of float seconds; a due time this close counts as reached.
constexpr double kEpsilon = 1e-9;
} // namespace

struct Timers::State {
    DeferredList<Entry> entries;
    std::uint64_t nextId = 0;

    // May run from a callback while Tick walks the list, so it flags the entry and leaves the
    // list's structure alone.
    void Remove(std::uint64_t id) {
        entries.ForAll([id](Entry& e) {
            if (e.id == id)
                e.alive = false;
        });
        entries.MarkDirty();
    }
};

Timers::Timers() : _state(std::make_shared<State>()) {}
Timers::~Timers() = default;

Subscription Timers::AddEntry(Entry entry) {
    auto& state = *_state;
    entry.id = ++state.nextId;
    auto id = entry.id;
    state.entries.Add(std::move(entry));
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
    // _now is the time of the latest Tick: a timer of 0.5 made during the frame at 10 is due at
    // 10.5.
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
    return _state->entries.LiveCount();
}

void Timers::Tick(double now, double dt) {
    // Set before the walk, because callbacks that make timers read it and one of them may destroy
    // this object.
    _now = now;
    auto state = _state; // a callback may destroy the owner of these timers
    state->entries.Walk([&](Entry& e) {
        try {
            switch (e.kind) {
            case Kind::EveryFrame:
                e.frameCallback(dt);
                break;
            case Kind::Once:
                if (now + kEpsilon >= e.due) {
                    // Marked dead before the call, so a callback that throws is not called again
                    // on the next frame.
                    e.alive = false;
                    state->entries.MarkDirty();
                    e.callback();
                }
                break;
            case Kind::Interval:
                // Such a period would never move the due time past now, and the loop below would
                // not end.
                if (e.period <= 0) {
                    e.callback();
                    break;
                }
                // With period 1, due 5 and now 7.2 it fires three times and leaves due at 8.
                // Checking alive each time lets a callback stop its own timer in the middle of
                // this catch-up.
                while (e.alive && now + kEpsilon >= e.due) {
                    // Advanced before the call, so a throw does not repeat this period; periods
                    // still owed then fire on the next frame. Adding to due, not to now, keeps the
                    // rhythm from drifting with frame lengths.
                    e.due += e.period;
                    e.callback();
                }
                break;
            }
        } catch (...) {
            detail::ReportCallbackFailure("timer", std::current_exception());
        }
    });
}

} // namespace idlerig
