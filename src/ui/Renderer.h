#pragma once
// Draws the view layer with an SDL_Renderer (a window's, or a software renderer on an off-screen
// surface). It converts the canvas' y-up window pixels to SDL's y-down ones, rasterises sprites
// (our SVG art through librsvg and cairo, shapes through cairo, PNG through SDL2_image) once per
// size step and keeps them, and draws text from glyph atlases filled with SDL2_ttf. It does not
// own the SDL_Renderer. Main thread only.

#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/Sprite.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;
struct SDL_Vertex;
struct SDL_Color;

namespace idlerig {

struct TextLayout;

class Renderer {
public:
    // `target`: the surface a software renderer draws into (an off-screen surface or a window's
    // own), when there is one; solid fills then go straight into its pixels (SDL's own fill is far
    // slower on this path).
    Renderer(SDL_Renderer* renderer, int width, int height, SDL_Surface* target = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void SetOutputSize(int width, int height);
    // The software renderer's surface after it changed (a window's surface is remade on resize).
    void SetTarget(SDL_Surface* target);
    int Width() const { return _width; }
    int Height() const { return _height; }
    SDL_Renderer* Sdl() const { return _sdl; }

    void Clear(Color color);
    // Pixels per canvas unit of the scene being drawn: art drawn at exactly this scale is
    // rasterised at its own size (no scaling when copied).
    void SetCanvasScale(float scale) { _canvasScale = scale; }
    void FillRect(const Rect& local, const Affine& world, Color color);
    void DrawSprite(const Sprite& sprite, const Rect& local, const Affine& world, Color color);
    // The window pixels (y up, whole pixels) that DrawSprite of `sprite` in `color` surely paints
    // opaque, whatever was under them: what is drawn there before it cannot show. False when
    // there are none to promise (not an opaque filled rounded rectangle drawn axis-aligned).
    bool OpaqueInterior(const Sprite& sprite, const Rect& local, const Affine& world, Color color,
                        Rect& window);
    void DrawSpriteFilled(const Sprite& sprite, const Rect& local, const Affine& world, Color color,
                          FillMethod method, float amount, int origin, bool clockwise);
    // `colour`, when given, replaces the colours of the text's glyphs (keeping their alpha).
    void DrawText(const TextLayout& layout, const Affine& world, float alpha, const Color* colour = nullptr);
    // A polyline of `width` canvas units through local points.
    void DrawPolyline(const std::vector<Vec2>& points, float width, const Affine& world, Color color);
    void PushClip(const Rect& windowRect); // window pixels, y up; intersected with the current clip
    void PopClip();
    bool SavePng(const std::string& path); // the current output as a PNG file
    // The current output as 0xAARRGGBB pixels, rows from the top; false if they cannot be read.
    bool ReadPixels(std::vector<std::uint32_t>& pixels);

    struct Stats {
        std::uint64_t glyphLookups = 0;
        std::uint64_t glyphMisses = 0;   // glyphs rendered into an atlas
        std::uint64_t spriteRasters = 0; // sprite rasterisations
    };
    const Stats& GetStats() const { return _stats; }
    void ResetStats() { _stats = {}; }

private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        int border = 0; // nine-slice border in texture pixels (rounded rectangles)
    };
    struct Glyph {
        SDL_Texture* page = nullptr;
        int x = 0, y = 0, w = 0, h = 0;
        int pageW = 0, pageH = 0;
    };
    struct Page {
        SDL_Texture* texture = nullptr;
        int penX = 0, penY = 0, rowHeight = 0;
    };
    // The glyphs of one baked colour, face and pixel size and the atlas pages they sit in. ASCII
    // glyphs have fixed slots, so a text showing a character for the first time (a counter
    // reaching a new digit) adds no node to a map.
    struct GlyphSet {
        std::array<Glyph, 128> ascii{};
        std::array<bool, 128> asciiTried{}; // rendered once (page stays empty when it failed)
        std::unordered_map<char32_t, Glyph> others;
        std::vector<Page> pages;
    };
    // `baked`: an opaque colour drawn into the pixels (0: white, tinted when copied). Copies of
    // baked pixels need no colour modulation, which keeps the software renderer on its fast path.
    const Texture* Resolve(const Sprite& sprite, float pixelW, float pixelH, float restScale,
                           std::uint32_t baked);
    Texture Rasterise(const SpriteData& data, int w, int h, int radiusPx, int outlinePx, std::uint32_t baked);
    Texture FromSurface(SDL_Surface* surface, int border);
    const Glyph* GetGlyph(GlyphSet& set, std::uint32_t baked, std::uint8_t face, int px, char32_t cp);
    bool RenderGlyph(GlyphSet& set, Glyph& g, std::uint32_t baked, std::uint8_t face, int px, char32_t cp);
    void Quad(SDL_Texture* tex, const Vec2 (&corners)[4], const float (&uv)[4], Color color);
    // `ownSize`: the pixels were made for this size; a rounding difference of a pixel is not scaled.
    void Copy(SDL_Texture* tex, int texW, int texH, SDL_Rect src, const Rect& local, const Affine& world,
              Color color, bool ownSize = false);
    void CopyCorner(const Texture& t, int corner, const Rect& part, const Affine& world, Color color);
    void Sliced(const Texture& t, const Rect& local, const Affine& world, Color color, float borderUnits,
                bool solidInside, Color fill);
    void Corners(const Texture& t, const Rect& local, const Affine& world, Color color);
    Vec2 ToSdl(Vec2 p) const { return {p.x, static_cast<float>(_height) - p.y}; }
    void ApplyClip();
    void FillPixels(float x0, float y0, float x1, float y1, SDL_Color c); // window pixels, y down

    SDL_Renderer* _sdl;
    int _width, _height;
    SDL_Surface* _target = nullptr;
    bool _fillTarget = false;  // _target's pixels are 32-bit xRGB and can be written directly
    bool _software = true;     // SDL's software renderer
    bool _batchGlyphs = false; // texts as one geometry call per glyph run (GPU renderers)
    float _canvasScale = 0;
    std::unordered_map<const SpriteData*, std::map<std::uint64_t, Texture>> _sprites;
    // Glyph sets by baked colour (0: white), face and pixel size.
    std::unordered_map<std::uint64_t, GlyphSet> _glyphs;
    std::vector<Rect> _clips;
    std::vector<SDL_Vertex> _vertices; // scratch, kept between draws
    Stats _stats;
};

} // namespace idlerig
