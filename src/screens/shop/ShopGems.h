#pragma once
// Paying for a shop booster or warp with gems: the balance is checked first and, when it is short,
// the "NOT ENOUGH GEMS" popup shows and nothing is spent. Main thread only.

#include <cstdint>

namespace idlerig {

class NavigationSystem;
class PlayerData;

namespace ShopGems {
// Takes `points` gems from the balance and returns true, or shows the popup and returns false.
bool Pay(PlayerData& playerData, NavigationSystem& navigationSystem, std::int32_t points);
} // namespace ShopGems

} // namespace idlerig
