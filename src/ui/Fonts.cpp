#include "ui/Fonts.h"

#include <SDL_ttf.h>
#include <spdlog/spdlog.h>

#include <cstdlib>

namespace idlerig {

Fonts& Fonts::Instance() {
    static Fonts fonts;
    return fonts;
}

std::string Fonts::Directory() {
    if (const char* dir = std::getenv("IDLERIG_FONT_DIR"); dir && *dir)
        return dir;
    return "/usr/share/fonts/truetype/dejavu";
}

Fonts::Fonts() {
    if (!TTF_WasInit() && TTF_Init() != 0)
        spdlog::warn("ui: TTF_Init failed: {}", TTF_GetError());
}

Fonts::~Fonts() {
    for (auto& [key, font] : _fonts)
        if (font)
            TTF_CloseFont(font);
    _fonts.clear();
    if (TTF_WasInit())
        TTF_Quit();
}

_TTF_Font* Fonts::Get(FontFace face, int pixelSize) {
    auto key = Key(face, pixelSize);
    if (auto it = _fonts.find(key); it != _fonts.end())
        return it->second;
    const char* file = face == FontFace::Bold        ? "DejaVuSans-Bold.ttf"
                       : face == FontFace::Condensed ? "DejaVuSansCondensed-Bold.ttf"
                                                     : "DejaVuSans.ttf";
    TTF_Font* font = TTF_OpenFont((Directory() + "/" + file).c_str(), pixelSize);
    if (!font && !_warned) {
        _warned = true;
        spdlog::warn("ui: cannot open font {}/{}: {}", Directory(), file, TTF_GetError());
    }
    if (font)
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    _fonts[key] = font;
    return font;
}

float Fonts::Advance(FontFace face, int pixelSize, char32_t codepoint) {
    auto key = Key(face, pixelSize, codepoint);
    if (auto it = _advances.find(key); it != _advances.end())
        return it->second;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    TTF_Font* font = Get(face, pixelSize);
    if (font && TTF_GlyphMetrics32(font, codepoint, &minx, &maxx, &miny, &maxy, &advance) != 0)
        advance = 0;
    return _advances[key] = static_cast<float>(advance);
}

int Fonts::Kerning(FontFace face, int pixelSize, char32_t previous, char32_t codepoint) {
    TTF_Font* font = Get(face, pixelSize);
    return font ? TTF_GetFontKerningSizeGlyphs32(font, previous, codepoint) : 0;
}

int Fonts::Ascent(FontFace face, int pixelSize) {
    TTF_Font* font = Get(face, pixelSize);
    return font ? TTF_FontAscent(font) : pixelSize;
}

int Fonts::LineSkip(FontFace face, int pixelSize) {
    TTF_Font* font = Get(face, pixelSize);
    return font ? TTF_FontLineSkip(font) : pixelSize;
}

} // namespace idlerig
