#pragma once
// The game's clock: the server's time in whole seconds since 1970-01-01 UTC. It is 0 until the first
// server-time reply; the one-second tick that advances it belongs to the player data. 64 bits, so it
// runs past 2038 and a server that answers with the last 32-bit second does not overflow the tick.
// Main thread only.

#include <cstdint>

namespace idlerig {

struct ServerTime {
    static inline std::int64_t UtcNowTotalSeconds = 0;
};

} // namespace idlerig
