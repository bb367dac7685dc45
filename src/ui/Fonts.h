#pragma once
// The game's fonts (DejaVu from fonts-dejavu-core) opened with SDL2_ttf by face and pixel size,
// with a cache of glyph advances. Process-wide (SDL2_ttf is), main thread only. A face that
// cannot be opened logs one warning and measures as empty text.

#include <cstdint>
#include <string>
#include <unordered_map>

struct _TTF_Font;

namespace idlerig {

enum class FontFace : std::uint8_t { Regular, Bold, Condensed };

class Fonts {
public:
    static Fonts& Instance();
    // The font folder: IDLERIG_FONT_DIR if set, else Debian's DejaVu folder.
    static std::string Directory();

    _TTF_Font* Get(FontFace face, int pixelSize);
    float Advance(FontFace face, int pixelSize, char32_t codepoint);
    int Kerning(FontFace face, int pixelSize, char32_t previous, char32_t codepoint);
    int Ascent(FontFace face, int pixelSize);
    int LineSkip(FontFace face, int pixelSize);

private:
    Fonts();
    ~Fonts();
    static std::uint64_t Key(FontFace face, int pixelSize, char32_t cp = 0) {
        return (static_cast<std::uint64_t>(face) << 56) | (static_cast<std::uint64_t>(pixelSize) << 32) | cp;
    }
    std::unordered_map<std::uint64_t, _TTF_Font*> _fonts;
    std::unordered_map<std::uint64_t, float> _advances;
    bool _warned = false;
};

} // namespace idlerig
