#pragma once
// The game controller's state.

#include <cstdint>

namespace idlerig {

enum class GameState : std::int32_t {
    Playing = 0,
    Paused = 1,
};

} // namespace idlerig
