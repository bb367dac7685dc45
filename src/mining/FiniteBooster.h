#pragma once
// A timed profit booster granted by the game server. While it runs, every line's profit is
// multiplied by coof under the key id. Shared by reference between the miner manager's table of
// running boosters and the market. Times are server seconds (Unix).

#include <cstdint>
#include <ctime>
#include <string>

namespace idlerig {

struct FiniteBooster {
    std::int32_t id = 0;        // server id; also the key of its profit coefficient
    float coof = 1.0F;          // profit multiplier while running
    std::int64_t startTime = 0; // server seconds when started
    std::int64_t duration = 0;  // seconds it lasts
    std::int32_t cost = 0;      // price in gems
    std::int32_t count = 0;     // how many the player holds
    std::string description;
    std::string boosterType;

    // Seconds until the end; negative once it has ended.
    std::int64_t TimeBeforeFinish(std::int64_t currentTime) const {
        return startTime + duration - currentTime;
    }
    // The end as local calendar time.
    std::tm finishTime() const;
    // Orders by end time: 0 for this very booster, else the difference of the ends, held within
    // the 32-bit range (negative when this one ends first).
    std::int32_t CompareTo(const FiniteBooster& other) const;
};

} // namespace idlerig
