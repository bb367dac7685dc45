/*
 * Opens font files through SDL_ttf on first use and measures glyphs for text layout. Open loads a
 * face's own font and its DejaVu fallback as one cached pair; ForGlyph chooses between the two for
 * a character, and Advance and Kerning measure with that choice, while Ascent and LineSkip take
 * the font from Get. The font pointers handed out belong to the cache and die in Reset, so callers
 * must neither close them nor keep them across it.
 */
#include "ui/Fonts.h"

#include "engine/AppPaths.h"
#include "engine/Log.h"
#include <SDL_ttf.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace idlerig {

namespace {

struct FaceFiles {
    const char* file;
    const char* package;
    const char* fallback; // DejaVu of the same weight
};

// The enum value is the row index, so the rows must stay in the order of FontFace, and a further
// face needs both a row and a larger modulus.
const FaceFiles& FilesOf(FontFace face) {
    static const FaceFiles files[] = {
        {"Quicksand-Medium.ttf", "fonts-quicksand", "DejaVuSans.ttf"},
        {"Quicksand-Bold.ttf", "fonts-quicksand", "DejaVuSans-Bold.ttf"},
        {"Dosis-ExtraBold.otf", "fonts-dosis", "DejaVuSansCondensed-Bold.ttf"},
    };
    return files[static_cast<int>(face) % 3];
}

std::optional<std::string> FindFile(const char* name) {
    for (const auto& folder : Fonts::SearchFolders()) {
        std::filesystem::path path = std::filesystem::path(folder) / name;
        // With an error_code, a folder that is absent or unreadable counts as "not here" and the
        // search goes on instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec))
            return path.string();
    }
    return std::nullopt;
}

TTF_Font* OpenFile(const char* name, int pixelSize) {
    auto path = FindFile(name);
    if (!path)
        return nullptr;
    TTF_Font* font = TTF_OpenFont(path->c_str(), pixelSize);
    if (font)
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    else
        Log::Error("ui: cannot open font {}: {}", *path, TTF_GetError());
    return font;
}

} // namespace

Fonts& Fonts::Instance() {
    static Fonts fonts;
    return fonts;
}

std::vector<std::string> Fonts::SearchFolders() {
    // An empty variable counts as unset.
    if (const char* dir = std::getenv("IDLERIG_FONT_DIR"); dir && *dir)
        return {dir};
    return {AppPaths::Resource("assets/fonts").string(), "/usr/share/fonts/truetype/quicksand",
            "/usr/share/fonts/opentype/dosis", "/usr/share/fonts/truetype/dejavu"};
}

Fonts::Fonts() {
    if (!TTF_WasInit() && TTF_Init() != 0)
        Log::Error("ui: TTF_Init failed: {}", TTF_GetError());
}

Fonts::~Fonts() {
    // Fonts have to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
    Reset();
    if (TTF_WasInit())
        TTF_Quit();
}

void Fonts::Reset() {
    for (auto& [key, pair] : _fonts) {
        if (pair.own)
            TTF_CloseFont(pair.own);
        if (pair.fallback)
            TTF_CloseFont(pair.fallback);
    }
    _fonts.clear();
    _advances.clear();
    _asciiAdvances.clear();
    // Lets a file missing from the new folders be logged again.
    _reported = false;
}

Fonts::Report Fonts::Check() {
    Report report;
    bool any = false;
    for (FontFace face : {FontFace::Regular, FontFace::Bold, FontFace::Condensed}) {
        const FaceFiles& f = FilesOf(face);
        for (const char* file : {f.file, f.fallback})
            if (!FindFile(file))
                report.missing.push_back(std::string(file) + " (" +
                                         (file == f.file ? f.package : "fonts-dejavu-core") + ")");
        // Finding a file does not prove that it opens, so usable rests on really opening each
        // face, at size 32; those fonts stay cached.
        const Pair& pair = Open(face, 32);
        any = any || pair.own || pair.fallback;
    }
    report.usable = any;
    return report;
}

Fonts::Pair& Fonts::Open(FontFace face, int pixelSize) {
    auto key = Key(face, pixelSize);
    if (auto it = _fonts.find(key); it != _fonts.end())
        return it->second;
    const FaceFiles& files = FilesOf(face);
    Pair pair{OpenFile(files.file, pixelSize), OpenFile(files.fallback, pixelSize)};
    // One message covers all faces and sizes until Reset, because Open runs again for each new
    // size.
    if ((!pair.own || !pair.fallback) && !_reported) {
        _reported = true;
        std::string folders;
        for (const auto& folder : SearchFolders())
            folders += (folders.empty() ? "" : ", ") + folder;
        Log::Error("ui: font file {} missing (looked in {}); install {} and fonts-dejavu-core "
                   "(scripts/setup) or set IDLERIG_FONT_DIR",
                   pair.own ? files.fallback : files.file, folders, files.package);
    }
    // A pair with null pointers is stored too, so a missing file is not searched for again until
    // Reset.
    return _fonts[key] = pair;
}

_TTF_Font* Fonts::Get(FontFace face, int pixelSize) {
    const Pair& pair = Open(face, pixelSize);
    return pair.own ? pair.own : pair.fallback;
}

_TTF_Font* Fonts::ForGlyph(FontFace face, int pixelSize, char32_t codepoint) {
    const Pair& pair = Open(face, pixelSize);
    // Control characters stay with the face's own font without a glyph lookup, so a line break
    // does not switch to the fallback.
    if (pair.own && (codepoint < 0x20 || TTF_GlyphIsProvided32(pair.own, codepoint)))
        return pair.own;
    if (pair.fallback && TTF_GlyphIsProvided32(pair.fallback, codepoint))
        return pair.fallback;
    // Neither font has the glyph: the face's own font is preferred, and the result is null only
    // when both failed to open.
    return pair.own ? pair.own : pair.fallback;
}

float Fonts::Advance(FontFace face, int pixelSize, char32_t codepoint) {
    auto measure = [&] {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        TTF_Font* font = ForGlyph(face, pixelSize, codepoint);
        // A missing font or a failed measurement gives 0, which is cached like any other advance.
        if (font && TTF_GlyphMetrics32(font, codepoint, &minx, &maxx, &miny, &maxy, &advance) != 0)
            advance = 0;
        return static_cast<float>(advance);
    };
    if (codepoint < 128) {
        auto it = _asciiAdvances.find(Key(face, pixelSize));
        if (it == _asciiAdvances.end()) {
            it = _asciiAdvances.emplace(Key(face, pixelSize), std::array<float, 128>{}).first;
            it->second.fill(std::numeric_limits<float>::quiet_NaN());
        }
        float& slot = it->second[codepoint];
        if (std::isnan(slot))
            slot = measure();
        return slot;
    }
    auto key = Key(face, pixelSize, codepoint);
    if (auto it = _advances.find(key); it != _advances.end())
        return it->second;
    return _advances[key] = measure();
}

int Fonts::Kerning(FontFace face, int pixelSize, char32_t previous, char32_t codepoint) {
    TTF_Font* font = ForGlyph(face, pixelSize, codepoint);
    if (!font || font != ForGlyph(face, pixelSize, previous))
        return 0; // kerning only between glyphs of one font
    return TTF_GetFontKerningSizeGlyphs32(font, previous, codepoint);
}

int Fonts::Ascent(FontFace face, int pixelSize) {
    TTF_Font* font = Get(face, pixelSize);
    // Without a font the pixel size stands in, so line heights do not collapse to zero.
    return font ? TTF_FontAscent(font) : pixelSize;
}

int Fonts::LineSkip(FontFace face, int pixelSize) {
    TTF_Font* font = Get(face, pixelSize);
    return font ? TTF_FontLineSkip(font) : pixelSize;
}

} // namespace idlerig
