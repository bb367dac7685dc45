#pragma once
// The scenes of the app, loaded by their enumeration name.

#include <cstdint>
#include <string_view>

namespace idlerig {

enum class Scenes : std::int32_t { LoadingScene = 0, MainScene = 1, NextPlayground = 2, EventScene = 3 };

constexpr std::string_view ToString(Scenes scene) {
    switch (scene) {
    case Scenes::LoadingScene:
        return "LoadingScene";
    case Scenes::MainScene:
        return "MainScene";
    case Scenes::NextPlayground:
        return "NextPlayground";
    case Scenes::EventScene:
        return "EventScene";
    }
    return "";
}

} // namespace idlerig
