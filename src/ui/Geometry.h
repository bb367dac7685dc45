#pragma once
// Plain value types of the view layer: points, rectangles, colours and 2D affine transforms.
// Canvas coordinates have y pointing up (a larger y is higher on the screen), as in the screens'
// layouts; only the drawing backend converts to the window's y-down pixels.

#include <algorithm>
#include <cmath>

namespace idlerig {

struct Vec2 {
    float x = 0;
    float y = 0;
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    constexpr bool operator==(const Vec2&) const = default;
};

// An axis-aligned rectangle: x, y is the lower-left corner.
struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    constexpr Vec2 Min() const { return {x, y}; }
    constexpr Vec2 Max() const { return {x + w, y + h}; }
    constexpr Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Rect Intersect(const Rect& o) const {
        float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
        return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    constexpr bool operator==(const Rect&) const = default;
};

// Red, green, blue, alpha as fractions 0..1.
struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // 0xRRGGBB or 0xRRGGBBAA (eight digits when hasAlpha).
    static constexpr Color Hex(unsigned v, bool hasAlpha = false) {
        if (!hasAlpha)
            v = (v << 8) | 0xFF;
        return {((v >> 24) & 0xFF) / 255.f, ((v >> 16) & 0xFF) / 255.f, ((v >> 8) & 0xFF) / 255.f,
                (v & 0xFF) / 255.f};
    }
};

// p' = (a*x + c*y + tx, b*x + d*y + ty)
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    constexpr Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine Inverse() const {
        float det = a * d - b * c;
        if (std::abs(det) < 1e-12f)
            return {0, 0, 0, 0, 0, 0};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    constexpr bool IsAxisAligned() const { return b == 0 && c == 0 && a > 0 && d > 0; }
    static constexpr Affine Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static constexpr Affine Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    static Affine Rotate(float degrees) {
        // Multiples of 90 degrees stay exact so rotated arrows keep axis-aligned drawing.
        float r = std::fmod(degrees, 360.f);
        if (r < 0)
            r += 360.f;
        float cs, sn;
        if (r == 0) {
            cs = 1;
            sn = 0;
        } else if (r == 90) {
            cs = 0;
            sn = 1;
        } else if (r == 180) {
            cs = -1;
            sn = 0;
        } else if (r == 270) {
            cs = 0;
            sn = -1;
        } else {
            float rad = r * 3.14159265358979f / 180.f;
            cs = std::cos(rad);
            sn = std::sin(rad);
        }
        return {cs, sn, -sn, cs, 0, 0};
    }
};

} // namespace idlerig
