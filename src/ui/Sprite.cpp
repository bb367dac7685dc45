/*
 * Builds sprite descriptions and shares one record per distinct description. Every factory goes
 * through Intern, whose static table keeps the records until the program ends.
 */
#include "ui/Sprite.h"

#include "engine/AppPaths.h"

#include <cstdlib>
#include <map>
#include <tuple>

namespace idlerig::Sprites {

namespace {
Sprite Intern(SpriteData data) {
    static std::map<std::tuple<int, std::string, float, float>, Sprite> table;
    // Copies the fields before the data is moved below. A new SpriteData field must join this key,
    // or sprites differing only in it would share a record. Rounded(10) and Rounded(10, 0) give
    // the same one.
    auto key = std::make_tuple(static_cast<int>(data.kind), data.path, data.radius, data.outline);
    auto& slot = table[key];
    if (!slot)
        slot = std::make_shared<const SpriteData>(std::move(data));
    return slot;
}
} // namespace

Sprite Art(const std::string& stem) {
    return Intern({SpriteData::Kind::Art, stem, 0, 0});
}
Sprite Png(const std::string& path) {
    return Intern({SpriteData::Kind::Png, path, 0, 0});
}
Sprite Rounded(float radius, float outline) {
    return Intern({SpriteData::Kind::RoundedRect, {}, radius, outline});
}
Sprite Disc() {
    return Intern({SpriteData::Kind::Disc, {}, 0, 0});
}
Sprite Ring(float thickness) {
    return Intern({SpriteData::Kind::Ring, {}, 0, thickness});
}

Sprite Triangle() {
    return Intern({SpriteData::Kind::Triangle, {}, 0, 0});
}
Sprite RoundedOutside(float radius) {
    return Intern({SpriteData::Kind::RoundedOutside, {}, radius, 0});
}

std::string ArtDirectory() {
    // An empty variable counts as unset.
    if (const char* dir = std::getenv("IDLERIG_ART_DIR"); dir && *dir)
        return dir;
    return AppPaths::Resource("assets/art").string();
}

} // namespace idlerig::Sprites
