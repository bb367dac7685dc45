#pragma once
// How many rigs one tap of a card's buy button asks for; held by PlayerData as a 32-bit int.

#include <cstdint>

namespace idlerig {

enum class BuyRigModifier : std::int32_t { X1 = 0, X10 = 1, X100 = 2, NEXT = 3, MAX = 4 };
inline constexpr std::int32_t BuyRigModifierCount = 5;

} // namespace idlerig
