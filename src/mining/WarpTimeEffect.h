#pragma once
// A time warp: grants skipTime seconds of mining at once, then cools down until the absolute
// server time cooldown. Shared by reference between the market and the screens.

#include <cstdint>
#include <string>

namespace idlerig {

struct WarpTimeEffect {
    std::int32_t id = 0;       // server item id
    std::string key;           // the id as decimal text (market entries)
    std::int64_t useTime = 0;  // server seconds when used
    std::int64_t skipTime = 0; // seconds of mining granted
    std::int64_t cooldown = 0; // server seconds at which the cooldown ends (absolute)
    std::int32_t cost = 0;     // price in gems
    std::string name;          // market title
    std::int32_t count = 0;    // how many the player holds
    std::string description;
};

} // namespace idlerig
