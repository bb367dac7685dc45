#pragma once
// A picture an Image can show: one of our SVG files in assets/art (by file stem), a PNG file,
// or a shape drawn in code (rounded rectangle, disc, ring, triangle, rounded-off corners). Sprites are
// interned: the same description gives the same shared record, so a Sprite compares by pointer and the
// renderer caches its rasterisations per record. An empty Sprite draws nothing.

#include <memory>
#include <string>

namespace idlerig {

struct SpriteData {
    enum class Kind { Art, Png, RoundedRect, Disc, Ring, Triangle, RoundedOutside };
    Kind kind = Kind::RoundedRect;
    std::string path; // Art: the file stem under assets/art; Png: a file path
    float radius = 0; // RoundedRect: corner radius in canvas units
    float outline =
        0; // RoundedRect: outline width in canvas units (0 = filled); Ring: thickness fraction 0..1
};

using Sprite = std::shared_ptr<const SpriteData>;

namespace Sprites {
Sprite Art(const std::string& stem); // assets/art/<stem>.svg, square art
Sprite Png(const std::string& path);
Sprite Rounded(float radius, float outline = 0); // a nine-sliced rounded rectangle
Sprite Disc();
Sprite Ring(float thickness = 0.16f); // thickness as a fraction of the radius
Sprite Triangle();                    // pointing down, its tip at the bottom centre (a bubble's tail)
// The four corners outside a rounded rectangle of that radius: painted in the colour behind a
// rounded track, they round off whatever its children drew into its corners.
Sprite RoundedOutside(float radius);
// The folder with our SVG art: IDLERIG_ART_DIR if set, else assets/art of the resource folder.
std::string ArtDirectory();
} // namespace Sprites

} // namespace idlerig
