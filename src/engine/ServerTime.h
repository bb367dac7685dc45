#pragma once
// The game's clock: the server's time in whole seconds since 1970-01-01 UTC. It is 0 until the first
// server-time reply; the one-second tick that advances it belongs to the player data. Main thread only.

#include <cstdint>

namespace idlerig {

struct ServerTime {
    static inline std::int32_t UtcNowTotalSeconds = 0;
};

} // namespace idlerig
