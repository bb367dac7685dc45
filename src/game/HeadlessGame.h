#pragma once
// Runs the real game without a window: loading scene, sign-in, data gate, main scene, game
// controller, frame loop and saves, for a span of game time, in real time or fast-forwarded, and
// prints the progress as a table (time, BTC, USD, gems, rigs per line, investors).

#include "game/GameApp.h"

#include <iosfwd>

namespace idlerig {

struct HeadlessGameOptions {
    double seconds = 60;            // game time to run
    bool fastForward = false;       // step frames back to back instead of waiting for the clock
    bool autoplay = false;          // let the built-in player act
    double printEverySeconds = 10;  // game seconds between table rows
    double frameSeconds = 1.0 / 30; // frame length when fast-forwarding
    GameAppSettings app;
};

// Returns the process exit code: 0 when the main scene was reached, 1 otherwise.
int RunHeadlessGame(const HeadlessGameOptions& options, std::ostream& out);

} // namespace idlerig
