/*
 * Queues actions with an absolute due time and runs the ones that have come due from a single
 * per-frame tick, which is subscribed only while something waits.
 */
#include "services/DeferredActions.h"

#include <algorithm>

namespace idlerig {

void DeferredActions::After(double seconds, std::function<void()> action) {
    _items.push_back({_timers.Now() + std::max(0.0, seconds), _nextOrder++, std::move(action)});
    if (!_tick.IsActive())
        _tick = _timers.EveryFrame([this](double) { RunDue(); });
}

void DeferredActions::Clear() {
    _items.clear();
    _tick.Dispose();
}

void DeferredActions::RunDue() {
    const double now = _timers.Now();
    std::vector<Item> due;
    for (auto it = _items.begin(); it != _items.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = _items.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](const Item& a, const Item& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // The tick is dropped before the actions run, so an After call inside one of them finds it
    // inactive and subscribes again.
    if (_items.empty())
        _tick.Dispose();
    // An action may destroy this object (and its owner): the rest are then dropped.
    std::weak_ptr<int> alive = _alive;
    for (auto& item : due) {
        if (alive.expired())
            return;
        item.action();
    }
}

} // namespace idlerig
