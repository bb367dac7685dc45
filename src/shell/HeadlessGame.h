#pragma once
// Runs the real game without a window: loading scene, sign-in, data gate, main scene with all its
// screens and presenters (the same view tree as in the window, not presented), game controller,
// frame loop and saves, for a span of game time, in real time or fast-forwarded, and prints the
// progress as a table from the moment the main scene is reached (played time, BTC and USD balances,
// gems, investors, rigs on each line). The last row is the game as the quit save wrote it.
// Errors the player would see as a popup are printed to `err`; a server that cannot be reached
// ends the run with one line naming its address. With a screenshot folder, the main screen is
// drawn off-screen a few times along the run and saved as PNG files there.

#include "game/GameApp.h"
#include "shell/AutoPlayer.h"

#include <functional>
#include <optional>
#include <string>

#include <iosfwd>

namespace idlerig {

struct HeadlessGameOptions {
    double seconds = 60;            // game time to play in the main scene
    bool fastForward = false;       // step frames back to back instead of waiting for the clock
    bool autoplay = false;          // let the built-in player act
    AutoPlayerHabits habits;        // how it plays
    double printEverySeconds = 0;   // game seconds between table rows; 0: a twelfth of the run
    double frameSeconds = 1.0 / 30; // frame length when fast-forwarding
    // Fast-forwarded, the server clock keeps to these monotonic seconds instead of the real clock
    // (the golden runs hand in one that stands still, so no real second reaches the game).
    std::function<double()> serverClockSeconds;
    int startupAttempts = 3;                     // start-ups that fail (no-internet popup) before giving up
    std::optional<std::string> screenshotFolder; // main-screen PNGs along the run go there
    int screenshots = 4;                         // how many: at the start, evenly along, at the end
    int width = 562, height = 1218;              // the view tree's window (and the screenshots') pixels
    GameAppSettings app;
};

// The default row interval for a run of `seconds`: the first of 1, 2, 5, 10, 15, 30 s, 1, 2, 5, 10,
// 15, 30 min, 1, 2, 6, 12 h, 1 day that gives at most twelve rows.
double DefaultPrintInterval(double seconds);

// Returns the process exit code: 0 when the run played to its end and its last save was written,
// 1 otherwise. A data folder where no file can be made is said on `err` at the start.
int RunHeadlessGame(const HeadlessGameOptions& options, std::ostream& out, std::ostream& err);

} // namespace idlerig
