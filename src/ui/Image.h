#pragma once
// A picture in the view's rectangle, tinted by `color`. Without a sprite it is a plain
// rectangle of `color` (an invisible one still blocks input while it is a raycast target).
// Filled images show `fillAmount` (0..1) of the picture: horizontally from the left (origin 0)
// or right (1), or radially (clockwise from the top by default; origin 0 bottom, 1 right,
// 2 top, 3 left).

#include "ui/Component.h"
#include "ui/Sprite.h"

namespace idlerig {

class Button;

enum class FillMethod : std::uint8_t { None, Horizontal, Radial360 };

class Image : public Component {
public:
    Image() = default;
    explicit Image(Sprite s, Color c = Color::White()) : sprite(std::move(s)), color(c) {}

    Sprite sprite;
    Color color = Color::White();
    bool preserveAspect = true; // art keeps its square shape inside the rectangle
    bool raycastTarget = true;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 2;
    bool fillClockwise = true;
    // Set by a Button on this view (its face) or on the parent view (a picture on it): the button's
    // pressed and unusable looks change this image's colour.
    enum class TintPart : std::uint8_t { Face, Picture };
    const Button* tintSource = nullptr;
    TintPart tintPart = TintPart::Face;

    void SetAlpha(float a) { color.a = a; }
    // The colour Draw paints with under a group opacity of `alpha` (the tint of its button included).
    Color DrawnColor(float alpha) const;
    void Draw(const DrawContext& ctx) override;
    bool IsRaycastTarget() const override { return raycastTarget; }
};

} // namespace idlerig
