#pragma once

// A downloaded or cached image as handed out by the image cache: the encoded bytes (PNG as a rule)
// and the cache file holding them, with the pivot at the centre. The UI decodes it into a texture
// (for example a PNG sprite of `file`). Immutable once made; shared by std::shared_ptr, where an
// empty pointer means "no picture" (the fetch failed).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace idlerig {

struct Picture {
    std::string name;           // cache file name, e.g. "ab_banner.png"
    std::filesystem::path file; // the cache file (empty if it could not be stored)
    std::string bytes;          // the encoded image
    float pivotX = 0.5F;        // fraction of the width
    float pivotY = 0.5F;        // fraction of the height
};

using PictureCallback = std::function<void(std::shared_ptr<const Picture>)>;

} // namespace idlerig
