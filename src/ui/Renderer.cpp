/*
 * Turns sprites, text, lines and filled rectangles into SDL draw calls. Callers pass rectangles in
 * local units with y up and an affine transform; the code maps them to window pixels, flips y and
 * rounds axis-aligned edges to whole pixels. Shapes and pictures are rasterised on first use and
 * cached by sprite, pixel size and baked colour, glyphs are packed into atlas pages, and both
 * caches live until the destructor. An opaque colour is baked into the texture and drawn with a
 * white tint, while a translucent one tints a white texture. The clip stack applies to all drawing
 * between a push and its pop, and the vertex buffer is scratch space that each user clears first.
 */
#include "ui/Renderer.h"

#include "ui/Fonts.h"
#include "ui/Text.h"

#include "engine/Log.h"
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>

namespace idlerig {

namespace {

// Side in pixels of a normal glyph page; a glyph that does not fit asks for a larger page when a
// new one is made.
constexpr int PageSize = 512;
// Size steps for art that is being zoomed, so an animation reuses a few rasters instead of making
// one for every frame's size.
constexpr int Buckets[] = {16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024};

// Picks the first step not below px, so the raster is scaled down rather than up: 70 gives 96.
// Above 1024 the largest step is returned and the picture is stretched.
int Bucket(float px) {
    for (int b : Buckets)
        if (b >= px)
            return b;
    return Buckets[std::size(Buckets) - 1];
}

// Rounds to the nearest byte and clamps, so 0.5 gives 128 and a colour brighter than 1 stays at
// 255 instead of wrapping.
Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::clamp(std::lround(v * 255.f), 0L, 255L));
}

SDL_Color ToSdlColor(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

// The colour to bake into pixels: opaque colours only (0xFF000000 | rgb), else 0 (white).
std::uint32_t Baked(Color c) {
    // Opacity is judged after rounding to a byte, so an alpha of 0.999 still counts as opaque.
    // Black bakes as 0xFF000000, which keeps it distinct from the 0 that means white.
    SDL_Color s = ToSdlColor(c);
    if (s.a != 255)
        return 0;
    return 0xFF000000u | (static_cast<std::uint32_t>(s.r) << 16) | (static_cast<std::uint32_t>(s.g) << 8) |
           s.b;
}

// Cairo keeps premultiplied alpha; SDL blends straight alpha.
SDL_Surface* CairoToSurface(cairo_surface_t* cs) {
    // Cairo may still hold pending drawing; it has to be flushed before the pixel memory is read
    // directly.
    cairo_surface_flush(cs);
    int w = cairo_image_surface_get_width(cs), h = cairo_image_surface_get_height(cs);
    int stride = cairo_image_surface_get_stride(cs);
    const unsigned char* data = cairo_image_surface_get_data(cs);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return nullptr;
    // The two images may pad their rows differently, so each row starts at its own stride or
    // pitch.
    for (int y = 0; y < h; ++y) {
        auto* src = reinterpret_cast<const Uint32*>(data + y * stride);
        auto* dst = reinterpret_cast<Uint32*>(static_cast<unsigned char*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            Uint32 p = src[x];
            Uint32 a = p >> 24;
            // A fully clear pixel has no colour to recover, and dividing by its alpha would be a
            // division by zero.
            if (a == 0) {
                dst[x] = 0;
                continue;
            }
            // Undoes the premultiplication: a stored 64 at alpha 128 becomes 64 * 255 / 128 = 127.
            // The later min keeps a channel from spilling into its neighbour's bits.
            Uint32 r = ((p >> 16) & 0xFF) * 255 / a, g = ((p >> 8) & 0xFF) * 255 / a,
                   b = (p & 0xFF) * 255 / a;
            dst[x] = (a << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
        }
    }
    return s;
}

// Adds four quarter circles, starting at the top right, which cairo joins with straight lines. The
// radius is cut to half the shorter side so the arcs cannot overlap: a 20 by 10 box with radius 8
// uses 5.
void RoundedPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The window pixels (y down) a local rectangle covers under an axis-aligned transform, its edges
// rounded to whole pixels so that neighbouring pieces (nine-slices, fills) leave no seams.
struct PixelEdges {
    float x0, y0, x1, y1;
};
// Flips y, so y0 is the upper edge on screen. With height 100 and no scaling, a rectangle at y 10
// that is 20 high gives y0 = 70 and y1 = 90.
PixelEdges EdgesOf(const Rect& r, const Affine& m, int height) {
    const auto h = static_cast<float>(height);
    return {std::round(m.tx + m.a * r.x), std::round(h - (m.ty + m.d * (r.y + r.h))),
            std::round(m.tx + m.a * (r.x + r.w)), std::round(h - (m.ty + m.d * r.y))};
}

} // namespace

Renderer::Renderer(SDL_Renderer* renderer, int width, int height, SDL_Surface* target)
    : _sdl(renderer), _width(width), _height(height) {
    SetTarget(target);
    SDL_RendererInfo info{};
    // A failed query counts as a software renderer, which turns glyph batching off and permits
    // nearest sampling in nine-slices.
    _software = SDL_GetRendererInfo(_sdl, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    _batchGlyphs = !_software;
    SDL_SetRenderDrawBlendMode(_sdl, SDL_BLENDMODE_BLEND);
}

// The SDL renderer is not destroyed here. It must still exist at this point, because SDL frees a
// renderer's textures along with it.
Renderer::~Renderer() {
    for (auto& [sprite, sizes] : _sprites)
        for (auto& [key, t] : sizes)
            if (t.texture)
                SDL_DestroyTexture(t.texture);
    for (auto& [key, set] : _glyphs)
        for (auto& p : set.pages)
            SDL_DestroyTexture(p.texture);
}

// The height is the base of each y flip, and both values size the pixel read-back, so they must
// match the real output. The target surface is left as it was.
void Renderer::SetOutputSize(int width, int height) {
    _width = width;
    _height = height;
}

// Decides whether plain fills may write straight into the surface's memory. That needs a surface
// which requires no locking and has a 32-bit layout FillPixels can write. The surface is not owned
// and must outlive its use here.
void Renderer::SetTarget(SDL_Surface* target) {
    _target = target;
    // ARGB8888 off-screen, RGB888 for an X11 or dummy window: the same channel layout (the window
    // ignores the top byte).
    _fillTarget = target && !SDL_MUSTLOCK(target) &&
                  (target->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                   target->format->format == SDL_PIXELFORMAT_RGB888);
}

// Also drops clips left on the stack, so a frame starts unclipped even if a push had no matching
// pop.
void Renderer::Clear(Color color) {
    _clips.clear();
    SDL_RenderSetClipRect(_sdl, nullptr);
    SDL_Color c = ToSdlColor(color);
    SDL_SetRenderDrawColor(_sdl, c.r, c.g, c.b, c.a);
    SDL_RenderClear(_sdl);
}

// Takes ownership of the surface and frees it whether or not the texture could be made. A null
// surface gives an empty Texture, which Resolve reports as nothing to draw.
Renderer::Texture Renderer::FromSurface(SDL_Surface* surface, int border) {
    Texture t;
    if (!surface)
        return t;
    t.texture = SDL_CreateTextureFromSurface(_sdl, surface);
    t.w = surface->w;
    t.h = surface->h;
    t.border = border;
    SDL_FreeSurface(surface);
    if (t.texture) {
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    }
    // Counts every surface handed over, including one whose texture could not be created.
    ++_stats.spriteRasters;
    return t;
}

// Makes one texture for Resolve to cache. Rounded kinds work out their size from the radius, a PNG
// keeps its file's size, and the other kinds use w and h. Any failure returns an empty Texture.
Renderer::Texture Renderer::Rasterise(const SpriteData& data, int w, int h, int radiusPx, int outlinePx,
                                      std::uint32_t baked) {
    using Kind = SpriteData::Kind;
    if (data.kind == Kind::Png) {
        SDL_Surface* loaded = IMG_Load(data.path.c_str());
        if (!loaded) {
            Log::Warning("ui: cannot load picture {}: {}", data.path, IMG_GetError());
            return {};
        }
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        return FromSurface(converted, 0);
    }
    int border = 0;
    if (data.kind == Kind::RoundedRect || data.kind == Kind::RoundedOutside) {
        // The border holds the arc plus one solid pixel, and two more pixels form the stretchable
        // middle. Radius 10 gives a border of 11 and a 24 by 24 texture, whatever size the
        // rectangle on screen has.
        border = radiusPx + 1;
        w = h = 2 * border + 2;
    }
    cairo_surface_t* cs = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(cs);
    if (baked)
        cairo_set_source_rgba(cr, ((baked >> 16) & 0xFF) / 255.0, ((baked >> 8) & 0xFF) / 255.0,
                              (baked & 0xFF) / 255.0, 1);
    else
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
    bool ok = true;
    switch (data.kind) {
    case Kind::RoundedRect:
        if (outlinePx > 0) {
            double o = outlinePx;
            // A stroke is centred on its path, so the path is inset by half the line to keep the
            // outline inside the texture. With outline 4 and radius 12 the path lies 2 pixels in
            // with radius 10, and the ink covers pixels 0 to 4 from the edge.
            RoundedPath(cr, o / 2, o / 2, w - o, h - o, std::max(0.5, radiusPx - o / 2));
            cairo_set_line_width(cr, o);
            cairo_stroke(cr);
        } else {
            RoundedPath(cr, 0, 0, w, h, radiusPx);
            cairo_fill(cr);
        }
        break;
    case Kind::RoundedOutside:
        // Everything but the rounded rectangle (the inset keeps the straight edges clear).
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        // Under the even-odd rule the area inside both the box and the rounded shape is counted
        // twice and stays clear, which leaves only the four corner pieces.
        cairo_rectangle(cr, 0, 0, w, h);
        RoundedPath(cr, 0, 0, w, h, radiusPx);
        cairo_fill(cr);
        break;
    case Kind::Disc:
        cairo_arc(cr, w / 2.0, h / 2.0, std::min(w, h) / 2.0, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case Kind::Triangle:
        // Cairo's y runs down, so the flat side is at the top and the tip points down.
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, w, 0);
        cairo_line_to(cr, w / 2.0, h);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case Kind::Ring: {
        double r = std::min(w, h) / 2.0, t = std::max(1.0, r * data.outline);
        cairo_arc(cr, w / 2.0, h / 2.0, r - t / 2, 0, 2 * M_PI);
        cairo_set_line_width(cr, t);
        cairo_stroke(cr);
        break;
    }
    case Kind::Art: {
        std::string file = Sprites::ArtDirectory() + "/" + data.path + ".svg";
        // GLib requires the error pointer to start as null. It is filled in on failure, and then
        // has to be freed here.
        GError* error = nullptr;
        RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &error);
        if (handle) {
            RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
            if (!rsvg_handle_render_document(handle, cr, &viewport, &error))
                ok = false;
            g_object_unref(handle);
        } else
            ok = false;
        if (!ok) {
            Log::Warning("ui: cannot draw art {}: {}", file, error ? error->message : "unknown error");
            if (error)
                g_error_free(error);
        }
        break;
    }
    case Kind::Png:
        break;
    }
    cairo_destroy(cr);
    // Failed art yields an empty Texture rather than a half-drawn picture. The pixels are copied
    // out before the cairo surface is destroyed below.
    Texture t = ok ? FromSurface(CairoToSurface(cs), border) : Texture{};
    cairo_surface_destroy(cs);
    return t;
}

// Finds the texture for a sprite at the needed pixel size, rasterising it on the first request.
// Returns null when that failed.
const Renderer::Texture* Renderer::Resolve(const Sprite& sprite, float pixelW, float pixelH, float restScale,
                                           std::uint32_t baked) {
    const SpriteData& d = *sprite;
    float scale = pixelW; // for rounded rectangles the caller passes the canvas scale here
    std::uint64_t key = 0;
    int size = 0, radiusPx = 0, outlinePx = 0;
    switch (d.kind) {
    case SpriteData::Kind::Png:
        break;
    case SpriteData::Kind::RoundedRect:
    case SpriteData::Kind::RoundedOutside:
        // Radius 20 and outline 3 at scale 1.5 become 30 and 5 pixels. Both are at least 1 so that
        // thin shapes do not vanish at small scales, but an outline of 0 stays 0 because it means
        // a filled shape.
        radiusPx = std::max(1, static_cast<int>(std::lround(d.radius * scale)));
        outlinePx = d.outline > 0 ? std::max(1, static_cast<int>(std::lround(d.outline * scale))) : 0;
        key = (static_cast<std::uint64_t>(radiusPx) << 16) | static_cast<std::uint64_t>(outlinePx);
        break;
    default: {
        // At rest (drawn at the canvas scale) the art is rasterised at its exact size, so it is
        // copied without scaling; while it is zoomed by an animation a size step is used.
        float px = std::max(pixelW, pixelH);
        // A 90 pixel icon at rest is rasterised at exactly 90; zoomed by 1.1 it needs 99 and takes
        // the 128 step. Above 2048 pixels even a resting picture takes the largest step, which
        // bounds the texture size.
        bool rest = _canvasScale > 0 && std::abs(restScale - _canvasScale) < 1e-3f && px <= 2048;
        size = rest ? std::max(1, static_cast<int>(std::lround(px))) : Bucket(px);
        key = static_cast<std::uint64_t>(size);
        break;
    }
    }
    if (d.kind == SpriteData::Kind::Art || d.kind == SpriteData::Kind::Png)
        baked = 0; // pictures keep their own colours and are tinted when copied
    // The colour fills the upper 32 bits. The lower ones hold either the size or the radius above
    // the outline, so these never mix. A PNG has key 0 and therefore one texture for all sizes.
    key |= static_cast<std::uint64_t>(baked) << 32;
    auto& sizes = _sprites[&d];
    auto it = sizes.find(key);
    // An empty result is stored too, so a missing file is tried and logged once per key instead of
    // on every frame.
    if (it == sizes.end())
        it = sizes.emplace(key, Rasterise(d, size, size, radiusPx, outlinePx, baked)).first;
    return it->second.texture ? &it->second : nullptr;
}

// Draws a textured or plain quad as two triangles under any transform, with the colour carried by
// the vertices.
void Renderer::Quad(SDL_Texture* tex, const Vec2 (&c)[4], const float (&uv)[4], Color color) {
    // c: top-left, top-right, bottom-right, bottom-left in window pixels (y up); uv: u0, v0, u1, v1.
    SDL_Color col = ToSdlColor(color);
    SDL_Vertex v[4];
    const float us[4] = {uv[0], uv[2], uv[2], uv[0]};
    const float vs[4] = {uv[1], uv[1], uv[3], uv[3]};
    for (int i = 0; i < 4; ++i) {
        Vec2 p = ToSdl(c[i]);
        v[i] = {{p.x, p.y}, col, {us[i], vs[i]}};
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    // A texture keeps the colour and alpha set by an earlier Copy, which would multiply with the
    // vertex colour, so both are reset. Without a texture SDL uses the draw blend mode, which an
    // opaque fill may have left switched off.
    if (tex) {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    } else
        SDL_SetRenderDrawBlendMode(_sdl, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(_sdl, tex, v, 4, indices, 6);
}

// Copies a part of a texture, src in texture pixels from the top left, onto a local rectangle.
// Axis-aligned transforms use a plain copy with whole-pixel edges, others go through Quad.
void Renderer::Copy(SDL_Texture* tex, int texW, int texH, SDL_Rect src, const Rect& r, const Affine& m,
                    Color color, bool ownSize) {
    if (r.w <= 0 || r.h <= 0)
        return;
    if (m.IsAxisAligned()) {
        auto [x0, y0, x1, y1] = EdgesOf(r, m, _height);
        // Example: art 41 pixels wide placed from 10.5 to 51.4 rounds to 11 and 51, one pixel
        // short. The right edge is moved to 52, so the texels map one to one.
        if (ownSize) {
            // Pixels made for this size (a glyph, art at rest) lose at most a pixel to the rounding
            // of both edges: keep their size, so they are copied unscaled, sharp and without the
            // software renderer's scaling pass (which makes a surface for every scaled copy).
            if (std::abs(x1 - x0 - static_cast<float>(src.w)) <= 1)
                x1 = x0 + static_cast<float>(src.w);
            if (std::abs(y1 - y0 - static_cast<float>(src.h)) <= 1)
                y1 = y0 + static_cast<float>(src.h);
        }
        // Rounding can reduce a very thin rectangle to nothing.
        if (x1 <= x0 || y1 <= y0)
            return;
        SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
        SDL_SetTextureColorMod(tex, ToByte(color.r), ToByte(color.g), ToByte(color.b));
        SDL_SetTextureAlphaMod(tex, ToByte(color.a));
        SDL_RenderCopyF(_sdl, tex, &src, &dst);
        return;
    }
    // The corners follow the order Quad expects, and the source rectangle becomes fractions of the
    // texture's size.
    Vec2 c[4] = {m.Apply({r.x, r.y + r.h}), m.Apply({r.x + r.w, r.y + r.h}), m.Apply({r.x + r.w, r.y}),
                 m.Apply({r.x, r.y})};
    float uv[4] = {static_cast<float>(src.x) / texW, static_cast<float>(src.y) / texH,
                   static_cast<float>(src.x + src.w) / texW, static_cast<float>(src.y + src.h) / texH};
    Quad(tex, c, uv, color);
}

// Draws one corner of a rounded texture; Sliced and Corners both use it.
void Renderer::CopyCorner(const Texture& t, int corner, const Rect& part, const Affine& m, Color color) {
    // A corner piece holds the arc and one solid pixel inside it. Drawn one pixel smaller than
    // that (a pill, whose half height is its radius), it loses that inner pixel instead of being
    // scaled: sharper, and the software renderer makes no surface for a scaled copy.
    int w = t.border, h = t.border;
    if (m.IsAxisAligned()) {
        const auto [x0, y0, x1, y1] = EdgesOf(part, m, _height);
        // Each axis is decided alone. With radius 10 the border is 11; in a pill 20 pixels high
        // each corner is 10 high, so 10 source rows are copied and the solid inner row is left
        // out.
        if (static_cast<int>(x1 - x0) == t.border - 1)
            w = t.border - 1;
        if (static_cast<int>(y1 - y0) == t.border - 1)
            h = t.border - 1;
    }
    // corner: 0 top left, 1 top right, 2 bottom left, 3 bottom right; the outer sides are kept.
    const SDL_Rect src{corner & 1 ? t.w - w : 0, corner & 2 ? t.h - h : 0, w, h};
    Copy(t.texture, t.w, t.h, src, part, m, color);
}

// Fills a rectangle in one colour by the cheapest available path: direct pixel writes, an SDL
// fill, or a quad when the transform is not axis-aligned.
void Renderer::FillRect(const Rect& r, const Affine& m, Color color) {
    if (m.IsAxisAligned()) {
        const auto [x0, y0, x1, y1] = EdgesOf(r, m, _height);
        if (x1 <= x0 || y1 <= y0)
            return;
        SDL_Color c = ToSdlColor(color);
        // Direct writes bypass SDL's clip rectangle, so FillPixels applies the clip stack itself.
        if (_fillTarget) {
            FillPixels(x0, y0, x1, y1, c);
            return;
        }
        SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
        // Opaque fills need no blending.
        SDL_SetRenderDrawBlendMode(_sdl, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(_sdl, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(_sdl, &dst);
        return;
    }
    Vec2 c[4] = {m.Apply({r.x, r.y + r.h}), m.Apply({r.x + r.w, r.y + r.h}), m.Apply({r.x + r.w, r.y}),
                 m.Apply({r.x, r.y})};
    float uv[4] = {0, 0, 1, 1};
    Quad(nullptr, c, uv, color);
}

// Draws a rounded texture at any size by keeping its corners and stretching the rest. `color`
// tints the texture and is white when the colour is baked in; `fill` is the real colour, used for
// the parts drawn without a texture.
void Renderer::Sliced(const Texture& t, const Rect& r, const Affine& m, Color color, float borderUnits,
                      bool solidInside, Color fill) {
    // In a small rectangle the corners shrink to half its sides, so opposite corners meet but
    // never cross.
    float b = std::min({borderUnits, r.w / 2, r.h / 2});
    // A filled shape is solid away from its corners: fill those parts instead of stretching texels.
    if (solidInside && m.IsAxisAligned()) {
        // Converts the border from pixels to local units: 11 pixels at scale 0.5 are 22 units. The
        // lower limit avoids a division by zero when the view is scaled to nothing.
        float bp = t.border / std::max(m.a, 1e-4f); // the corner pieces at their own size when they fit
        b = std::min({bp, r.w / 2, r.h / 2});
        // A full-height middle column and two side strips between the corners. They do not
        // overlap, so a translucent colour is blended only once at each pixel.
        FillRect({r.x + b, r.y, r.w - 2 * b, r.h}, m, fill);
        FillRect({r.x, r.y + b, b, r.h - 2 * b}, m, fill);
        FillRect({r.x + r.w - b, r.y + b, b, r.h - 2 * b}, m, fill);
        // The order must match CopyCorner's numbering: top left, top right, bottom left, bottom
        // right.
        Rect parts[4] = {{r.x, r.y + r.h - b, b, b},
                         {r.x + r.w - b, r.y + r.h - b, b, b},
                         {r.x, r.y, b, b},
                         {r.x + r.w - b, r.y, b, b}};
        for (int i = 0; i < 4; ++i)
            CopyCorner(t, i, parts[i], m, color);
        return;
    }
    // The grid lines of the nine pieces. Local y is listed from top to bottom because texture rows
    // run that way too.
    float xs[4] = {r.x, r.x + b, r.x + r.w - b, r.x + r.w};
    float ys[4] = {r.y + r.h, r.y + r.h - b, r.y + b, r.y}; // top to bottom
    int us[4] = {0, t.border, t.w - t.border, t.w};
    int vs[4] = {0, t.border, t.h - t.border, t.h};
    // Only the outer cells, 0 and 2, are corners. They are drawn before any switch of sampling, so
    // they keep the linear one.
    for (int j = 0; j < 3; j += 2)
        for (int i = 0; i < 3; i += 2)
            CopyCorner(t, (j ? 2 : 0) + (i ? 1 : 0), {xs[i], ys[j + 1], xs[i + 1] - xs[i], ys[j] - ys[j + 1]},
                       m, color);
    // With the corners at their own size, the edges and the middle are stretched only along
    // texels that are alike, so nearest sampling draws the same pixels; the software renderer then
    // blends while it scales instead of scaling into a new surface first.
    const bool nearest =
        _software && m.IsAxisAligned() && std::abs(b * m.a - static_cast<float>(t.border)) < 0.5f;
    if (nearest) {
        SDL_RenderFlush(_sdl); // queued copies keep the texture's current sampling
        SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeNearest);
    }
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i != 1 && j != 1)
                continue; // a corner
            Rect part{xs[i], ys[j + 1], xs[i + 1] - xs[i], ys[j] - ys[j + 1]};
            SDL_Rect src{us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]};
            Copy(t.texture, t.w, t.h, src, part, m, color);
        }
    if (nearest) {
        // The stretched copies must be drawn before linear sampling returns, as the cached texture
        // is shared by later draws.
        SDL_RenderFlush(_sdl);
        SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    }
}

// Paints only the four corner pieces and leaves the middle untouched. The scale is the length of
// the transformed x axis, so it also holds for a rotated view.
void Renderer::Corners(const Texture& t, const Rect& r, const Affine& m, Color color) {
    float sx = std::max(std::hypot(m.a, m.b), 1e-4f);
    float b = std::min({t.border / sx, r.w / 2, r.h / 2});
    Rect parts[4] = {{r.x, r.y + r.h - b, b, b},
                     {r.x + r.w - b, r.y + r.h - b, b, b},
                     {r.x, r.y, b, b},
                     {r.x + r.w - b, r.y, b, b}};
    for (int i = 0; i < 4; ++i)
        CopyCorner(t, i, parts[i], m, color);
}

// Picks the way to draw by the sprite's kind. The sprite must not be empty, since it is read
// without a check.
void Renderer::DrawSprite(const Sprite& sprite, const Rect& r, const Affine& m, Color color) {
    float sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    std::uint32_t baked = Baked(color);
    if (sprite->kind == SpriteData::Kind::RoundedRect) {
        // For the rounded kinds the larger axis scale takes the place of a pixel width, and
        // Resolve derives the radius from it.
        const Texture* t = Resolve(sprite, std::max(sx, sy), 0, 0, baked);
        if (t)
            Sliced(*t, r, m, baked ? Color::White() : color,
                   static_cast<float>(t->border) / std::max(sx, 1e-4f), sprite->outline <= 0, color);
        return;
    }
    if (sprite->kind == SpriteData::Kind::RoundedOutside) {
        const Texture* t = Resolve(sprite, std::max(sx, sy), 0, 0, baked);
        if (t)
            Corners(*t, r, m, baked ? Color::White() : color);
        return;
    }
    // The other kinds are rasterised as squares or at file size and then stretched to the
    // rectangle, so a disc in a 200 by 100 box is drawn as an ellipse.
    const Texture* t = Resolve(sprite, r.w * sx, r.h * sy, std::max(sx, sy), baked);
    if (!t)
        return;
    // Only these plain shapes carry a baked colour. Art and PNG pictures must still receive the
    // tint, even an opaque one.
    bool isBaked = sprite->kind == SpriteData::Kind::Disc || sprite->kind == SpriteData::Kind::Ring ||
                   sprite->kind == SpriteData::Kind::Triangle;
    Copy(t->texture, t->w, t->h, SDL_Rect{0, 0, t->w, t->h}, r, m, isBaked && baked ? Color::White() : color,
         true);
}

// Tells whether the sprite surely covers an area with opaque colour and returns that area in
// window pixels with y up. `window` is written only when the result is true.
bool Renderer::OpaqueInterior(const Sprite& sprite, const Rect& r, const Affine& m, Color color,
                              Rect& window) {
    if (!sprite || sprite->kind != SpriteData::Kind::RoundedRect || sprite->outline > 0 ||
        !m.IsAxisAligned() || ToSdlColor(color).a != 255)
        return false;
    const Texture* t =
        Resolve(sprite, std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d)), 0, 0, Baked(color));
    if (!t)
        return false;
    // As Sliced draws it: the middle column between the corner pieces is one opaque fill, less a
    // margin of two pixels against any difference of rounding.
    const float b = std::min({t->border / std::max(m.a, 1e-4f), r.w / 2, r.h / 2});
    // Example: radius 10 at scale 1, a 100 by 50 rectangle at the origin and a window height of
    // 200. The border is 11, the column runs from x 11 to 89, and after the margin the result is x
    // 13, y 2, 74 wide and 46 high.
    const auto [x0, y0, x1, y1] = EdgesOf({r.x + b, r.y, r.w - 2 * b, r.h}, m, _height);
    constexpr float Margin = 2;
    if (x1 - x0 <= 2 * Margin || y1 - y0 <= 2 * Margin)
        return false;
    window = {x0 + Margin, static_cast<float>(_height) - (y1 - Margin), x1 - x0 - 2 * Margin,
              y1 - y0 - 2 * Margin};
    return true;
}

// Draws the first `amount` (0 to 1) of a sprite, either along x or as a pie around the centre.
// Horizontally, origin 1 starts at the right and any other value at the left.
void Renderer::DrawSpriteFilled(const Sprite& sprite, const Rect& r, const Affine& m, Color color,
                                FillMethod method, float amount, int origin, bool clockwise) {
    if (amount <= 0)
        return;
    if (sprite->kind == SpriteData::Kind::RoundedRect && method == FillMethod::Horizontal &&
        m.IsAxisAligned()) {
        // The rounded shape cut at the fill's edge: nothing at 0 %, never outside the shape.
        float left = origin == 1 ? r.x + r.w * (1 - amount) : r.x;
        // For a 200 wide rectangle at x 0 and amount 0.25 this keeps 0 to 50, or 150 to 200 when
        // filling from the right.
        float right = origin == 1 ? r.x + r.w : r.x + r.w * amount;
        float x0 = std::round(m.tx + m.a * left), x1 = std::round(m.tx + m.a * right);
        if (x1 <= x0)
            return;
        float y0 = m.ty + m.d * r.y, y1 = m.ty + m.d * (r.y + r.h);
        // Only the fill's edge may cut the shape, so the clip's height is rounded outwards. The
        // sprite is drawn at full size under it, which keeps its corners from being squashed at
        // low amounts.
        PushClip({x0, std::floor(y0), x1 - x0, std::ceil(y1) - std::floor(y0)});
        DrawSprite(sprite, r, m, color);
        PopClip();
        return;
    }
    float sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    const Texture* t = sprite->kind == SpriteData::Kind::RoundedRect
                           ? nullptr
                           : Resolve(sprite, r.w * sx, r.h * sy, std::max(sx, sy), 0);
    if (!t)
        return;
    if (method == FillMethod::Horizontal) {
        // Takes the matching share of the texture so the picture is revealed, not squeezed. At
        // least one column is needed, as a tiny amount would round to zero.
        int srcW = std::max(1, static_cast<int>(std::lround(t->w * amount)));
        Rect part{origin == 1 ? r.x + r.w * (1 - amount) : r.x, r.y, r.w * amount, r.h};
        SDL_Rect src{origin == 1 ? t->w - srcW : 0, 0, srcW, t->h};
        Copy(t->texture, t->w, t->h, src, part, m, color);
        return;
    }
    // Radial: a fan of triangles from the centre to the rectangle's edge.
    const float startDeg[4] = {-90, 0, 90, 180};
    // Angles run counterclockwise with y up, so origins 0 to 3 start at the bottom, right, top and
    // left. An origin outside that range is clamped.
    float start = startDeg[std::clamp(origin, 0, 3)] * static_cast<float>(M_PI) / 180.f;
    float sweep = amount * 2 * static_cast<float>(M_PI) * (clockwise ? -1.f : 1.f);
    // A full turn has 64 slices and half a turn 32; a tiny amount still gets two.
    int segments = std::max(2, static_cast<int>(std::ceil(64 * amount)));
    Vec2 c = r.Center();
    float hx = r.w / 2, hy = r.h / 2;
    SDL_Color col = ToSdlColor(color);
    auto& verts = _vertices;
    verts.clear();
    auto vertex = [&](Vec2 local) {
        Vec2 p = ToSdl(m.Apply(local));
        // The texture's v runs down while local y runs up, hence the 1 minus.
        return SDL_Vertex{{p.x, p.y}, col, {(local.x - r.x) / r.w, 1 - (local.y - r.y) / r.h}};
    };
    auto edge = [&](float angle) {
        float cs = std::cos(angle), sn = std::sin(angle);
        // Stretches the direction until it meets the nearer side. With half sides of 50 at 45
        // degrees, k is about 70.7 and the point is the corner at (50, 50).
        float k = 1.f / std::max(std::abs(cs) / hx, std::abs(sn) / hy);
        return Vec2{c.x + cs * k, c.y + sn * k};
    };
    for (int i = 0; i < segments; ++i) {
        float a0 = start + sweep * i / segments, a1 = start + sweep * (i + 1) / segments;
        verts.push_back(vertex(c));
        verts.push_back(vertex(edge(a0)));
        verts.push_back(vertex(edge(a1)));
    }
    SDL_SetTextureColorMod(t->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(t->texture, 255);
    // Without an index list SDL takes the vertices in threes, which is how the loop stored them.
    SDL_RenderGeometry(_sdl, t->texture, verts.data(), static_cast<int>(verts.size()), nullptr, 0);
}

// Looks a glyph up in its set and renders it on the first request. Null means it cannot be drawn,
// and DrawText skips it.
const Renderer::Glyph* Renderer::GetGlyph(GlyphSet& set, std::uint32_t baked, std::uint8_t face, int px,
                                          char32_t cp) {
    ++_stats.glyphLookups;
    if (cp < set.ascii.size()) {
        Glyph& g = set.ascii[cp];
        // The mark is set before rendering, so a character that failed is not tried again; its
        // empty page then stands for the failure.
        if (!set.asciiTried[cp]) {
            set.asciiTried[cp] = true;
            RenderGlyph(set, g, baked, face, px, cp);
        }
        return g.page ? &g : nullptr;
    }
    if (auto it = set.others.find(cp); it != set.others.end())
        return it->second.page ? &it->second : nullptr;
    // The entry is created before rendering, so a failure leaves it with no page and the lookup
    // above finds it next time.
    Glyph& g = set.others[cp];
    return RenderGlyph(set, g, baked, face, px, cp) ? &g : nullptr;
}

// Renders one character with the font and copies it into the set's newest page. On failure `g` is
// left unchanged.
bool Renderer::RenderGlyph(GlyphSet& set, Glyph& g, std::uint32_t baked, std::uint8_t face, int px,
                           char32_t cp) {
    ++_stats.glyphMisses;
    TTF_Font* font = Fonts::Instance().ForGlyph(static_cast<FontFace>(face), px, cp);
    if (!font)
        return false;
    // The ink is always opaque: the baked colour, or white for text that is tinted when drawn.
    SDL_Color ink = baked ? SDL_Color{static_cast<Uint8>(baked >> 16), static_cast<Uint8>(baked >> 8),
                                      static_cast<Uint8>(baked), 255}
                          : SDL_Color{255, 255, 255, 255};
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, cp, ink);
    if (!rendered)
        return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!s)
        return false;
    auto& pages = set.pages;
    int pageSize = std::max({PageSize, s->w + 2, s->h + 2});
    auto newPage = [&] {
        Page p;
        p.texture =
            SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pageSize, pageSize);
        if (p.texture) {
            // A new texture's contents are undefined. Clearing it keeps the gaps between glyphs
            // transparent, so linear sampling at a glyph's edge picks up no stray pixels.
            std::vector<Uint32> zero(static_cast<std::size_t>(pageSize) * pageSize, 0);
            SDL_UpdateTexture(p.texture, nullptr, zero.data(), pageSize * 4);
            SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
        }
        pages.push_back(p);
    };
    if (pages.empty())
        newPage();
    Page* page = &pages.back();
    int w = 0, h = 0;
    SDL_QueryTexture(page->texture, nullptr, nullptr, &w, &h);
    // Glyphs fill rows from left to right with a one-pixel gap. In a 512 page with the pen at 490,
    // a glyph 30 wide would need 521, so it starts a new row below the tallest glyph of the
    // current one.
    if (page->penX + s->w + 1 > w) {
        page->penX = 0;
        page->penY += page->rowHeight + 1;
        page->rowHeight = 0;
    }
    // Only the last page is ever filled; space left in earlier pages is not used again.
    if (page->penY + s->h + 1 > h) {
        newPage();
        page = &pages.back();
        SDL_QueryTexture(page->texture, nullptr, nullptr, &w, &h);
    }
    // The page stays in the list without a texture. Its size then reads as 0, so the next glyph
    // finds no room and asks for a new page.
    if (!page->texture) {
        SDL_FreeSurface(s);
        return false;
    }
    SDL_Rect dst{page->penX, page->penY, s->w, s->h};
    SDL_UpdateTexture(page->texture, &dst, s->pixels, s->pitch);
    page->penX += s->w + 1;
    page->rowHeight = std::max(page->rowHeight, s->h);
    // The page's size is kept with the glyph, as DrawText needs it to turn pixels into texture
    // fractions.
    g = {page->texture, dst.x, dst.y, dst.w, dst.h, w, h};
    SDL_FreeSurface(s);
    return true;
}

// Draws a finished layout glyph by glyph. `alpha` fades the whole text, and `colour`, when given,
// replaces the glyphs' own colours.
void Renderer::DrawText(const TextLayout& layout, const Affine& m, float alpha, const Color* colour) {
    float ppu = layout.pixelsPerUnit;
    std::uint64_t current = 0; // the key of `glyphs`
    GlyphSet* glyphs = nullptr;
    // GPU renderers: one geometry call per run of glyphs sharing a page and a colour, instead of
    // one copy per glyph (the software renderer blits faster than it rasterises triangles).
    const bool batch = _batchGlyphs && m.IsAxisAligned();
    SDL_Texture* batchPage = nullptr;
    // Submits the collected glyphs of one page and leaves the buffer empty for the next run.
    auto flush = [&] {
        if (batchPage && !_vertices.empty()) {
            SDL_SetTextureColorMod(batchPage, 255, 255, 255);
            SDL_SetTextureAlphaMod(batchPage, 255);
            SDL_RenderGeometry(_sdl, batchPage, _vertices.data(), static_cast<int>(_vertices.size()), nullptr,
                               0);
        }
        _vertices.clear();
        batchPage = nullptr;
    };
    if (batch)
        _vertices.clear();
    for (const PlacedGlyph& pg : layout.glyphs) {
        // The alpha passed on comes from the glyph's own colour times `alpha`, also when `colour`
        // replaces the rest.
        Color c = (colour ? *colour : pg.color).WithAlpha(pg.color.a * alpha);
        // While text fades, its translucent colours all bake to 0 and share one white glyph set,
        // so a fade does not render new glyphs at every step.
        std::uint32_t baked = Baked(c);
        const auto face = static_cast<std::uint8_t>(pg.face);
        // Colour, face and pixel size share one key. Unbaked text of face 1 at size 40 has the key
        // 0x01000028.
        const std::uint64_t key = (static_cast<std::uint64_t>(baked) << 32) |
                                  (static_cast<std::uint64_t>(face) << 24) |
                                  (static_cast<std::uint64_t>(pg.pixelSize) & 0xFFFFFF);
        // Neighbouring glyphs mostly share a key, so the set is looked up only when it changes.
        if (!glyphs || key != current) {
            current = key;
            glyphs = &_glyphs[key];
        }
        const Glyph* g = GetGlyph(*glyphs, baked, face, pg.pixelSize, pg.codepoint);
        if (!g)
            continue;
        float w = g->w / ppu, h = g->h / ppu;
        // The glyph's y is the top of its cell, while a Rect starts at the bottom.
        Rect r{pg.x, pg.y - h, w, h};
        if (!batch) {
            Copy(g->page, g->pageW, g->pageH, SDL_Rect{g->x, g->y, g->w, g->h}, r, m,
                 baked ? Color::White() : c, true);
            continue;
        }
        // One geometry call can use only one texture, so a glyph on another page ends the current
        // run.
        if (g->page != batchPage)
            flush();
        batchPage = g->page;
        float x0 = std::round(m.tx + m.a * r.x),
              y0 = std::round(static_cast<float>(_height) - (m.ty + m.d * (r.y + r.h)));
        float x1 = x0 + static_cast<float>(g->w), y1 = y0 + static_cast<float>(g->h);
        float u0 = static_cast<float>(g->x) / g->pageW, v0 = static_cast<float>(g->y) / g->pageH;
        float u1 = static_cast<float>(g->x + g->w) / g->pageW,
              v1 = static_cast<float>(g->y + g->h) / g->pageH;
        if (std::abs(m.a * ppu - 1) > 1e-3f) { // zoomed: scale the cell
            x1 = x0 + g->w * m.a / ppu;
            y1 = y0 + g->h * m.d / ppu;
        }
        SDL_Color col = ToSdlColor(baked ? Color::White() : c);
        SDL_Vertex q[4] = {{{x0, y0}, col, {u0, v0}},
                           {{x1, y0}, col, {u1, v0}},
                           {{x1, y1}, col, {u1, v1}},
                           {{x0, y1}, col, {u0, v1}}};
        // The batch is drawn without indices, so each glyph's two triangles are written out as six
        // vertices.
        for (int k : {0, 1, 2, 0, 2, 3})
            _vertices.push_back(q[k]);
    }
    // Inside the loop only a page change submits a run, so the last one is still waiting here.
    if (batch)
        flush();
}

// Draws a line through the points, `width` being in local units; fewer than two points draw
// nothing.
void Renderer::DrawPolyline(const std::vector<Vec2>& points, float width, const Affine& m, Color color) {
    if (points.size() < 2)
        return;
    // Each segment is a solid core with a one-pixel feather on both sides that fades to clear, so
    // the edges are smooth; round discs at the joints close the gaps between segments.
    SDL_Color col = ToSdlColor(color);
    // Clear keeps the line's own rgb, so the feather fades out without darkening towards black.
    SDL_Color clear = col;
    clear.a = 0;
    auto& verts = _vertices;
    verts.clear();
    const float scale = std::hypot(m.a, m.b);
    // A width of 4 at scale 1 gives a core of 1.5 to each side and a feather out to 2.5, which is
    // half faded at 2. Very thin lines keep a core one pixel wide.
    const float half = std::max(0.5f, width * scale / 2 - 0.5f); // the feather adds the last half pixel
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        Vec2 a = ToSdl(m.Apply(points[i])), b = ToSdl(m.Apply(points[i + 1]));
        Vec2 d = b - a;
        float len = std::hypot(d.x, d.y);
        // A repeated point has no direction, and its length would be a zero divisor below.
        if (len <= 0)
            continue;
        Vec2 n{-d.y / len, d.x / len};
        Vec2 core = n * half, edge = n * (half + 1);
        auto quad = [&](Vec2 p0, Vec2 p1, SDL_Color c0, Vec2 q0, Vec2 q1, SDL_Color c1) {
            // p0-p1 along the segment with colour c0, q0-q1 beside it with colour c1
            const SDL_Vertex v[6] = {{{p0.x, p0.y}, c0, {0, 0}}, {{p1.x, p1.y}, c0, {0, 0}},
                                     {{q1.x, q1.y}, c1, {0, 0}}, {{p0.x, p0.y}, c0, {0, 0}},
                                     {{q1.x, q1.y}, c1, {0, 0}}, {{q0.x, q0.y}, c1, {0, 0}}};
            verts.insert(verts.end(), v, v + 6);
        };
        quad(a + core, b + core, col, a - core, b - core, col);
        quad(a + core, b + core, col, a + edge, b + edge, clear);
        quad(a - core, b - core, col, a - edge, b - edge, clear);
    }
    // An opaque FillRect may have left blending off, which would draw the clear side of the
    // feather as solid pixels.
    SDL_SetRenderDrawBlendMode(_sdl, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(_sdl, nullptr, verts.data(), static_cast<int>(verts.size()), nullptr, 0);
    // Joints: a disc as wide as the line at every inner point.
    const float diameter = width;
    // The two end points get no disc, so the line's ends stay flat.
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
        DrawSprite(Sprites::Disc(),
                   {points[i].x - diameter / 2, points[i].y - diameter / 2, diameter, diameter}, m, color);
}

// Writes a fill straight into the target surface. FillRect calls it only when the target's layout
// allows that, with edges already rounded to whole pixels.
void Renderer::FillPixels(float fx0, float fy0, float fx1, float fy1, SDL_Color c) {
    if (c.a == 0)
        return;
    int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0), x1 = static_cast<int>(fx1),
        y1 = static_cast<int>(fy1);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, _target->w);
    y1 = std::min(y1, _target->h);
    if (!_clips.empty()) {
        // The top of the stack is already the intersection of all pushed clips. It is flipped and
        // rounded exactly as in ApplyClip, so direct fills end at the same pixels as SDL's
        // drawing.
        const Rect& r = _clips.back();
        x0 = std::max(x0, static_cast<int>(std::lround(r.x)));
        x1 = std::min(x1, static_cast<int>(std::lround(r.x + r.w)));
        y0 = std::max(y0, static_cast<int>(std::lround(_height - (r.y + r.h))));
        y1 = std::min(y1, static_cast<int>(std::lround(_height - r.y)));
    }
    if (x1 <= x0 || y1 <= y0)
        return;
    SDL_RenderFlush(_sdl); // earlier queued drawing first
    auto* base = static_cast<unsigned char*>(_target->pixels);
    const int n = x1 - x0;
    if (c.a == 255) {
        const Uint32 v =
            0xFF000000u | (static_cast<Uint32>(c.r) << 16) | (static_cast<Uint32>(c.g) << 8) | c.b;
        for (int y = y0; y < y1; ++y)
            std::fill_n(reinterpret_cast<Uint32*>(base + y * _target->pitch) + x0, n, v);
        return;
    }
    // Source over: out = src * a + dst * (1 - a), in 8-bit fixed point.
    const Uint32 a = c.a, ia = 255 - a;
    // The source part is the same for every pixel. Adding 127 rounds the division: 200 at alpha
    // 128 over 100 gives (25600 + 12700 + 127) / 255 = 150.
    const Uint32 sr = c.r * a, sg = c.g * a, sb = c.b * a;
    for (int y = y0; y < y1; ++y) {
        Uint32* p = reinterpret_cast<Uint32*>(base + y * _target->pitch) + x0;
        for (int i = 0; i < n; ++i) {
            Uint32 d = p[i];
            Uint32 da = d >> 24, dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
            Uint32 r = (sr + dr * ia + 127) / 255, g = (sg + dg * ia + 127) / 255,
                   b = (sb + db * ia + 127) / 255;
            // An opaque target stays opaque: with alpha 128 over 255 this is 128 + 127 = 255.
            Uint32 oa = a + (da * ia + 127) / 255;
            p[i] = (oa << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

// Hands the top of the clip stack to SDL and must run after every change of the stack.
void Renderer::ApplyClip() {
    if (_clips.empty()) {
        SDL_RenderSetClipRect(_sdl, nullptr);
        return;
    }
    // Edges round to whole pixels as drawing does, so a clip never shows a pixel more than its rectangle.
    const Rect& r = _clips.back();
    // Clips are in window pixels with y up, SDL wants y down: with height 600, a clip at y 100
    // that is 200 high becomes rows 300 to 500.
    const int x0 = static_cast<int>(std::lround(r.x)), x1 = static_cast<int>(std::lround(r.x + r.w));
    const int y0 = static_cast<int>(std::lround(_height - (r.y + r.h))),
              y1 = static_cast<int>(std::lround(_height - r.y));
    SDL_Rect c{x0, y0, x1 - x0, y1 - y0};
    if (c.w <= 0 || c.h <= 0)
        c = {-1, -1, 1, 1}; // nothing visible; an empty rectangle would mean "no clip"
    SDL_RenderSetClipRect(_sdl, &c);
}

// Each new clip is cut to the current one, so a nested view can narrow the visible area but not
// widen it. Every push needs its own PopClip.
void Renderer::PushClip(const Rect& windowRect) {
    Rect r = _clips.empty() ? windowRect : _clips.back().Intersect(windowRect);
    _clips.push_back(r);
    ApplyClip();
}

// Returns to the enclosing clip, or to none. With an empty stack it just clears SDL's clip.
void Renderer::PopClip() {
    if (!_clips.empty())
        _clips.pop_back();
    ApplyClip();
}

// Fills `pixels` with the output as ARGB values, top row first and without padding. On false the
// contents are not to be used.
bool Renderer::ReadPixels(std::vector<std::uint32_t>& pixels) {
    SDL_RenderFlush(_sdl);
    pixels.resize(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height));
    return SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), _width * 4) == 0;
}

bool Renderer::SavePng(const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return false;
    // The file is written only if the read-back worked. The surface is freed below in either case.
    bool ok = SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok)
        Log::Warning("ui: cannot save screenshot {}: {}", path, SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

} // namespace idlerig
