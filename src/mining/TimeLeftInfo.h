#pragma once
// Progress of a running countdown (a booster or a warp cooldown). One record is reused for every
// report of a countdown: listeners read it at once and keep no reference.

#include <cstdint>

namespace idlerig {

struct TimeLeftInfo {
    std::int32_t id = 0;       // the booster's or warp's id
    std::int32_t timeLeft = 0; // whole seconds left, never negative
};

} // namespace idlerig
