#pragma once
// Where the game's window opens on the desktop. A new window takes the phone shape asked for,
// scaled down (never up) to fit the usable area of the primary display (the screen without the
// desktop's panels) and centred there. The place and size the player left the window in are kept
// in the preferences and used on the next run, as long as they still lie inside a display's
// usable area (a display unplugged since, a smaller resolution: the window is fitted anew).
// Main thread only.

#include <optional>
#include <vector>

namespace idlerig {

class PreferencesStore;

struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0; // desktop pixels, origin at the top left
    bool Contains(const WindowRect& other) const;
    bool operator==(const WindowRect&) const = default;
};

// A window of width × height scaled down, keeping its shape, to fit `usable`, and centred in it.
WindowRect FitWindow(int width, int height, const WindowRect& usable);

// The window's place for this run: the kept one (unless keptPlace is false) when one of the
// usable areas holds it, else FitWindow in the first area; none without areas.
std::optional<WindowRect> ChooseWindowPlace(int width, int height, const std::vector<WindowRect>& usableAreas,
                                            const std::optional<WindowRect>& kept);

// The usable areas of the displays SDL knows, the primary first (SDL's video must be running).
std::vector<WindowRect> UsableDisplayAreas();

std::optional<WindowRect> LoadWindowPlace(const PreferencesStore& preferences);
void SaveWindowPlace(PreferencesStore& preferences, const WindowRect& place);

} // namespace idlerig
