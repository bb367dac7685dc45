#pragma once
// Measures a drawn frame on its pixels: colours, WCAG contrast ratios, and the contrast of a label's
// ink against what lies behind it (the worst of the background colours around its glyphs).

#include "ui/CanvasGroup.h"
#include "ui/Fonts.h"
#include "ui/Renderer.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace idlerig::test {

// An empty folder under the system's temporary folder, removed with what it holds.
class TempFolderForFonts {
public:
    TempFolderForFonts() {
        _path = std::filesystem::temp_directory_path() /
                ("idlerig-fonts-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(_path);
    }
    ~TempFolderForFonts() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

inline double Channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
inline double Luminance(std::uint32_t argb) {
    const double r = ((argb >> 16) & 0xFF) / 255.0, g = ((argb >> 8) & 0xFF) / 255.0,
                 b = (argb & 0xFF) / 255.0;
    return 0.2126 * Channel(r) + 0.7152 * Channel(g) + 0.0722 * Channel(b);
}
inline double Contrast(std::uint32_t a, std::uint32_t b) {
    double la = Luminance(a), lb = Luminance(b);
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}
// How far from grey: the spread of the channels, 0..1.
inline double Saturation(std::uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return (std::max({r, g, b}) - std::min({r, g, b})) / 255.0;
}

struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    static Frame Read(Renderer& renderer) {
        Frame f;
        f.width = renderer.Width();
        f.height = renderer.Height();
        renderer.ReadPixels(f.pixels);
        return f;
    }
    // Window pixels with y up, as the scene's world space.
    std::uint32_t At(Vec2 p) const {
        const int x = std::clamp(static_cast<int>(p.x), 0, width - 1);
        const int y = std::clamp(height - 1 - static_cast<int>(p.y), 0, height - 1);
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
    // The pixels of a world rectangle (y up).
    template <typename F> void ForEach(const Rect& r, F&& f) const {
        const int x0 = std::max(0, static_cast<int>(std::ceil(r.x))),
                  x1 = std::min(width, static_cast<int>(r.x + r.w));
        const int top = std::max(0, static_cast<int>(std::ceil(height - (r.y + r.h))));
        const int bottom = std::min(height, static_cast<int>(height - r.y));
        for (int y = top; y < bottom; ++y)
            for (int x = x0; x < x1; ++x)
                f(pixels[static_cast<std::size_t>(y) * width + x], Vec2{x + 0.5f, height - y - 0.5f});
    }
};

// The contrast of a label as drawn: its ink (the glyph pixel farthest in lightness from the
// background) against each colour that fills at least a sixth of the space around its glyphs.
// Returns 0 when the label draws nothing on screen.
inline double TextContrast(const Frame& frame, Text& text) {
    const TextLayout& layout = text.Layout();
    const Affine m = text.GetView().LocalToWorld();
    const float ppu = layout.pixelsPerUnit;
    std::vector<Rect> cells;
    Rect box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const PlacedGlyph& g : layout.glyphs) {
        const float w = Fonts::Instance().Advance(g.face, g.pixelSize, g.codepoint) / ppu;
        const float h = static_cast<float>(Fonts::Instance().LineSkip(g.face, g.pixelSize)) / ppu;
        const Vec2 a = m.Apply({g.x, g.y - h}), b = m.Apply({g.x + w, g.y});
        const Rect cell{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
        cells.push_back(cell);
        box = {std::min(box.x, cell.x), std::min(box.y, cell.y), std::max(box.w, cell.x + cell.w),
               std::max(box.h, cell.y + cell.h)};
    }
    if (cells.empty())
        return 0;
    const float margin = 2;
    box = {box.x - margin, box.y - margin, box.w - box.x + 2 * margin, box.h - box.y + 2 * margin};
    auto inCell = [&](Vec2 p) {
        for (const Rect& c : cells)
            if (p.x >= c.x - 1 && p.x <= c.x + c.w + 1 && p.y >= c.y - 1 && p.y <= c.y + c.h + 1)
                return true;
        return false;
    };
    std::map<std::uint32_t, int> around;
    int aroundCount = 0;
    frame.ForEach(box, [&](std::uint32_t px, Vec2 p) {
        if (!inCell(p)) {
            ++around[px & 0xFFFFFF];
            ++aroundCount;
        }
    });
    std::vector<std::uint32_t> backgrounds;
    std::uint32_t main = 0;
    int mainCount = 0;
    for (auto& [colour, n] : around) {
        if (n * 6 >= aroundCount)
            backgrounds.push_back(colour);
        if (n > mainCount)
            main = colour, mainCount = n;
    }
    if (backgrounds.empty())
        backgrounds.push_back(main);
    std::uint32_t ink = main;
    double farthest = -1;
    for (const Rect& c : cells)
        frame.ForEach(c, [&](std::uint32_t px, Vec2) {
            const double d = std::abs(Luminance(px) - Luminance(main));
            if (d > farthest)
                farthest = d, ink = px;
        });
    double worst = 1e9;
    for (std::uint32_t bg : backgrounds)
        worst = std::min(worst, Contrast(ink, bg));
    return worst;
}

// Every label drawn under `root`: active, not hidden by an opacity group, with visible text.
inline void VisibleTexts(View& root, std::vector<Text*>& out) {
    if (!root.ActiveInHierarchy())
        return;
    std::vector<Text*> texts;
    root.GetComponentsInChildren(texts);
    for (Text* t : texts) {
        bool shown = t->GetView().ActiveInHierarchy() && !t->VisibleText().empty();
        for (const View* v = &t->GetView(); v && shown; v = v->Parent())
            if (auto* g = v->GetComponent<CanvasGroup>(); g && g->alpha < 0.99f)
                shown = false;
        if (shown)
            out.push_back(t);
    }
}

} // namespace idlerig::test
