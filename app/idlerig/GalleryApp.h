#pragma once
// Runs the widget gallery with simulated ads, store and miner manager: in a window until it is
// closed, or for a number of frames with screenshots.

namespace idlerig {

struct AppOptions;
int RunGallery(const AppOptions& options);

} // namespace idlerig
