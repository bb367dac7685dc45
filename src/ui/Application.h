#pragma once
// App-wide settings the frame loop of the executable follows.

namespace idlerig {

struct Application {
    static inline int targetFrameRate = -1; // frames per second; -1: as fast as the display allows
};

} // namespace idlerig
