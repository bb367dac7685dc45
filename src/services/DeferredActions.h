#pragma once
// Actions to run on a later frame after a delay in (scaled) seconds, through the frame loop's
// timers. An action added while others run waits for a later frame; Clear drops the waiting ones.
// Stand-in services use it to answer "asynchronously" on the main thread. Destroying it drops
// everything still waiting. Main thread only.

#include "engine/Timers.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace idlerig {

class DeferredActions {
public:
    explicit DeferredActions(Timers& timers) : _timers(timers) {}
    DeferredActions(const DeferredActions&) = delete;
    DeferredActions& operator=(const DeferredActions&) = delete;

    void After(double seconds, std::function<void()> action);
    void Clear();
    std::size_t Count() const { return _items.size(); }
    Timers& GetTimers() const { return _timers; }

private:
    struct Item {
        double due;
        std::uint64_t order;
        std::function<void()> action;
    };
    void RunDue();

    Timers& _timers;
    std::vector<Item> _items;
    std::uint64_t _nextOrder = 0;
    Subscription _tick;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

} // namespace idlerig
