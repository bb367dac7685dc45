#pragma once
// Pointer and keyboard input of the view layer. Positions are window pixels with y up from the
// window's lower-left corner (the canvas' world space).

#include "ui/Geometry.h"

#include <cstdint>

namespace idlerig {

struct PointerEvent {
    Vec2 position;      // window pixels, y up
    Vec2 pressPosition; // where the pointer went down
    Vec2 delta;         // movement since the last event
    int pointerId = 0;
};

// Key codes equal to SDL's for the keys the game uses; letters are their lower-case character.
enum class Key : std::int32_t {
    Unknown = 0,
    Return = '\r',
    Escape = 27,
    Space = ' ',
    Num0 = '0',
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    A = 'a',
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Left = 0x40000050,
    Right = 0x4000004F,
    Up = 0x40000052,
    Down = 0x40000051,
};

} // namespace idlerig
