#pragma once
// A house-ad banner ready to show: its picture has been loaded. Shared by std::shared_ptr between
// PlayerData and the house-ad popup.

#include "persistence/Picture.h"

#include <cstdint>
#include <memory>
#include <string>

namespace idlerig {

struct CustomAdData {
    std::int32_t Id = 0;
    std::shared_ptr<const Picture> Sprite;
    std::string Title;
    std::string Url; // where a tap leads
};

} // namespace idlerig
