/*
 * A set of fixed colours as constexpr functions, usable in constant expressions and without an
 * object. Every one has alpha 1, so a caller that wants transparency must set it on its own copy.
 */
#pragma once
// The game's colour palette (red, green, blue, alpha as fractions).

#include "ui/Geometry.h"

namespace idlerig {

struct ColorManager {
    static constexpr Color GetDarkTextColor() { return {0, 0.13f, 0.15f, 1}; }
    static constexpr Color GetDarkColor() { return {0, 0.21f, 0.23f, 1}; }
    static constexpr Color GetAccentBlue() { return {0.05f, 0.97f, 0.96f, 1}; }
    static constexpr Color GetDarkViolet() { return {0.38f, 0, 1, 1}; }
    static constexpr Color GetPink() { return {1, 0, 0.9f, 1}; }
    static constexpr Color GetLightDark() { return {0, 0.23f, 0.28f, 1}; }
    static constexpr Color GetBlue() { return {0, 0.57f, 0.89f, 1}; }
    static constexpr Color GetGold() { return {1, 0.72f, 0, 1}; }
};

} // namespace idlerig
