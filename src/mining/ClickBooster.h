#pragma once
// The tap booster of the main screen. Its multiplier is registered on every line under
// ClickBoosterKey, a key no server booster uses.

#include <cstdint>
#include <limits>

namespace idlerig {

struct ClickBooster {
    static constexpr std::int32_t ClickBoosterKey = std::numeric_limits<std::int32_t>::min();

    std::int32_t id = ClickBoosterKey;
    float coof = 1.0F;         // profit multiplier
    float leftTime = 0.0F;     // seconds left
    std::int32_t duration = 0; // seconds it runs
};

} // namespace idlerig
