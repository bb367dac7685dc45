/*
 * Paints the view's local rectangle through the renderer as a plain fill, a whole sprite or a
 * partly filled one, after working out the colour from group opacity and button tint.
 */
#include "ui/Image.h"

#include "ui/Button.h"
#include "ui/Renderer.h"
#include "ui/View.h"

#include <algorithm>

namespace idlerig {

Color Image::DrawnColor(float alpha) const {
    // Opacities multiply before the tint: 0.8 under a group at 0.5 gives 0.4.
    const Color c = color.WithAlpha(color.a * alpha);
    if (!tintSource)
        return c;
    return tintPart == TintPart::Face ? tintSource->FaceColor(c) : tintSource->PictureColor(c);
}

void Image::Draw(const DrawContext& ctx) {
    const Color c = DrawnColor(ctx.alpha);
    if (c.a <= 0.001f || !ctx.renderer)
        return;
    Rect r = GetView().LocalRect();
    if (!sprite) {
        ctx.renderer->FillRect(r, ctx.world, c);
        return;
    }
    bool square = sprite->kind != SpriteData::Kind::RoundedRect && sprite->kind != SpriteData::Kind::Png;
    // Rounded rectangles and PNGs keep the full rectangle. Other kinds get a centred square: 200 x
    // 100 becomes 100 x 100, moved right by 50.
    if (preserveAspect && square && r.w != r.h) {
        float side = std::min(r.w, r.h);
        r = {r.x + (r.w - side) / 2, r.y + (r.h - side) / 2, side, side};
    }
    if (fillMethod == FillMethod::None || fillAmount >= 1)
        ctx.renderer->DrawSprite(sprite, r, ctx.world, c);
    else
        ctx.renderer->DrawSpriteFilled(sprite, r, ctx.world, c, fillMethod, std::clamp(fillAmount, 0.f, 1.f),
                                       fillOrigin, fillClockwise);
}

} // namespace idlerig
