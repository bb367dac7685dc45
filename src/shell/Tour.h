#pragma once
// A tour of every screen, for people to look at: a scripted game played headless against the
// development server that visits the screens, popups and states it can reach (the loading screen,
// the tutorial's steps, the main screen as a new player and with more lines and bots, each menu
// screen, the information popups, the welcome-back popup after an absence, the house ad, a
// contest available / joined / finished, the no-internet popup once the server is stopped) and
// saves one PNG of each as "NN-name.png" in DIR/<shape>/, then a contact sheet of all of them,
// DIR/index.png, and DIR/index.html listing them. It taps the screens by view name as the built-in
// player does, on a manual clock. Without a server address it starts a development server of its
// own on a free loopback port (a fresh one for each shape) and uses its admin commands for the
// contest; against a given server the contest and the stopped server are left out.
// Main thread only.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace idlerig {

struct TourShape {
    std::string name; // the folder of its pictures, e.g. "19_5x9"
    int width = 0, height = 0;
};

// 19.5:9 (562 x 1218), 16:9 (540 x 960) and 3:4 (900 x 1200).
std::vector<TourShape> DefaultTourShapes();
// Shapes by name ("16x9") or size ("720x1280", 100 to 8000 pixels a side); none when one is neither.
std::optional<std::vector<TourShape>> ParseTourShapes(const std::vector<std::string>& names);

struct TourOptions {
    std::filesystem::path folder; // DIR
    std::vector<TourShape> shapes = DefaultTourShapes();
    std::optional<std::string> server; // a running game server; none: one of its own
    std::filesystem::path
        devserverProgram;             // empty: idlerig-devserver beside this program or in its build tree
    std::filesystem::path configFile; // the game's configuration; empty: the usual one
    double playSeconds = 900;         // game time the built-in player plays for the later main screens
};

// The pictures of one shape, in the order taken.
struct TourShots {
    TourShape shape;
    std::vector<std::filesystem::path> files;
};

// Writes DIR/index.png (thumbnails with their names, a band per shape) and DIR/index.html.
// False (and a line on `err`) when a picture cannot be read or the sheet cannot be written.
bool WriteContactSheet(const std::filesystem::path& folder, const std::vector<TourShots>& shots,
                       std::ostream& err);

// Returns the exit code: 0 when every screen of the script was reached and saved, 1 otherwise
// (what was missed is said on `err`; the pictures taken are kept and listed).
int RunTour(const TourOptions& options, std::ostream& out, std::ostream& err);

} // namespace idlerig
