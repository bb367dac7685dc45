/*
 * Works out the desktop rectangle the window opens in and carries it from one run to the next.
 * LoadWindowPlace and UsableDisplayAreas supply what ChooseWindowPlace decides on, and FitWindow
 * is its fallback. SaveWindowPlace writes the same four keys that loading reads. Only
 * UsableDisplayAreas calls SDL; the rest is arithmetic and preference access.
 */
#include "shell/WindowPlacement.h"

#include "engine/PreferencesStore.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace idlerig {

namespace {
constexpr const char* kX = "window_x";
constexpr const char* kY = "window_y";
constexpr const char* kWidth = "window_width";
constexpr const char* kHeight = "window_height";
constexpr int kSmallest = 100; // the smallest window the command line allows
} // namespace

bool WindowRect::Contains(const WindowRect& other) const {
    return other.x >= x && other.y >= y && other.x + other.width <= x + width &&
           other.y + other.height <= y + height;
}

// Width and height divide here, so neither may be zero. A 562 x 1218 window in a 1920 x 1040 area
// at 0,0 gets the scale 1040 / 1218, about 0.854, and becomes 480 x 1040 at 720,0.
WindowRect FitWindow(int width, int height, const WindowRect& usable) {
    const double scale = std::min(
        {1.0, static_cast<double>(usable.width) / width, static_cast<double>(usable.height) / height});
    WindowRect place;
    // The upper bound is raised to at least 1 because std::clamp is undefined when its upper bound
    // lies below its lower one.
    place.width = std::clamp(static_cast<int>(std::lround(width * scale)), 1, std::max(1, usable.width));
    place.height = std::clamp(static_cast<int>(std::lround(height * scale)), 1, std::max(1, usable.height));
    place.x = usable.x + (usable.width - place.width) / 2;
    place.y = usable.y + (usable.height - place.height) / 2;
    return place;
}

std::optional<WindowRect> ChooseWindowPlace(int width, int height, const std::vector<WindowRect>& usableAreas,
                                            const std::optional<WindowRect>& kept) {
    if (usableAreas.empty())
        return std::nullopt;
    // One area must hold the whole rectangle: a window left straddling two displays is fitted
    // anew.
    if (kept && std::any_of(usableAreas.begin(), usableAreas.end(),
                            [&](const WindowRect& area) { return area.Contains(*kept); }))
        return kept;
    return FitWindow(width, height, usableAreas.front());
}

std::vector<WindowRect> UsableDisplayAreas() {
    std::vector<WindowRect> areas;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
            areas.push_back({r.x, r.y, r.w, r.h});
    }
    return areas;
}

std::optional<WindowRect> LoadWindowPlace(const PreferencesStore& preferences) {
    for (const char* key : {kX, kY, kWidth, kHeight})
        if (!preferences.HasKey(key))
            return std::nullopt;
    WindowRect place{preferences.GetInt(kX), preferences.GetInt(kY), preferences.GetInt(kWidth),
                     preferences.GetInt(kHeight)};
    if (place.width < kSmallest || place.height < kSmallest)
        return std::nullopt;
    return place;
}

void SaveWindowPlace(PreferencesStore& preferences, const WindowRect& place) {
    preferences.SetInt(kX, place.x);
    preferences.SetInt(kY, place.y);
    preferences.SetInt(kWidth, place.width);
    preferences.SetInt(kHeight, place.height);
}

} // namespace idlerig
