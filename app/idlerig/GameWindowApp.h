#pragma once
// The game in its window (the default of the executable), with the command line's settings.

namespace idlerig {

struct AppOptions;

int RunGameWindow(const AppOptions& options);

} // namespace idlerig
