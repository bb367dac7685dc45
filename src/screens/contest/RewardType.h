#pragma once
// The kinds of item a contest place wins: a x5 profit booster, a one-day or a five-day time warp,
// or gems.

#include <cstdint>

namespace idlerig {

enum class RewardType : std::int32_t { boost = 0, warp1 = 1, warp5 = 2, gem = 3 };

} // namespace idlerig
