#pragma once
// The game's fonts, opened with SDL2_ttf by face and pixel size, with a cache of glyph advances.
// The faces are rounded, as suits a game: Regular is Quicksand Medium, Bold is Quicksand Bold and
// Condensed is Dosis ExtraBold (heavy and narrow, for big numbers); characters a face lacks come
// from DejaVu Sans of the same weight. Files are looked up in IDLERIG_FONT_DIR when it is set (and
// only there), else in assets/fonts of the resource folder and the folders of Debian's
// fonts-quicksand, fonts-dosis and fonts-dejavu-core (scripts/setup installs them).
// A face whose file is missing is an error in the log naming the file and its package, and its
// labels fall back to DejaVu; when no font at all can be opened, Check() says so and the display
// refuses to open, so labels are never silently blank. Process-wide (SDL2_ttf is), main thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct _TTF_Font;

namespace idlerig {

enum class FontFace : std::uint8_t { Regular, Bold, Condensed };

class Fonts {
public:
    static Fonts& Instance();
    // The folders searched for font files, in order.
    static std::vector<std::string> SearchFolders();

    _TTF_Font* Get(FontFace face, int pixelSize); // the face's own font (or its fallback when missing)
    _TTF_Font* ForGlyph(FontFace face, int pixelSize, char32_t codepoint); // the font that has the glyph
    float Advance(FontFace face, int pixelSize, char32_t codepoint);
    int Kerning(FontFace face, int pixelSize, char32_t previous, char32_t codepoint);
    int Ascent(FontFace face, int pixelSize);
    int LineSkip(FontFace face, int pixelSize);

    // What is missing; `usable` false when no font at all opens (labels would be blank).
    struct Report {
        std::vector<std::string> missing; // files not found, with their package
        bool usable = true;               // some font opens: labels are drawn
    };
    Report Check();
    void Reset(); // closes every font and forgets the caches (after the folders changed)

private:
    Fonts();
    ~Fonts();
    static std::uint64_t Key(FontFace face, int pixelSize, char32_t cp = 0) {
        return (static_cast<std::uint64_t>(face) << 56) | (static_cast<std::uint64_t>(pixelSize) << 32) | cp;
    }
    struct Pair {
        _TTF_Font* own = nullptr;
        _TTF_Font* fallback = nullptr;
    };
    Pair& Open(FontFace face, int pixelSize);
    std::unordered_map<std::uint64_t, Pair> _fonts;
    std::unordered_map<std::uint64_t, float> _advances;
    // ASCII advances by face and size in fixed slots (NaN: not measured yet), so laying out a
    // character for the first time in a known size adds nothing to a map.
    std::unordered_map<std::uint64_t, std::array<float, 128>> _asciiAdvances;
    bool _reported = false;
};

} // namespace idlerig
