#pragma once
// The command line of the game's executable, in one place.

#include <optional>
#include <string>
#include <vector>

namespace idlerig {

struct AppOptions {
    bool gallery = false;                  // --gallery: the widget gallery instead of the game window
    std::optional<std::string> screenshot; // --screenshot PATH: PNG(s) of the window / the run / the gallery
    int frames = 45;                       // --frames N: frames run before a screenshot (1/60 s each)
    int width = 562;                       // --width / --height: window size in pixels
    int height = 1218;
    bool sizeRequested = false;        // --width or --height was given
    bool software = true;              // --software (default) / --accelerated: the window's renderer
    std::optional<std::string> config; // --config FILE: the game's JSON configuration

    bool headless = false;             // --headless: the real game without a window
    double seconds = 60;               // --seconds S: game time played in the main scene
    bool fastForward = false;          // --fast-forward: frames back to back, not in real time
    bool autoplay = false;             // --autoplay: the built-in player acts
    double printEvery = 0;             // --print-every S: seconds between rows (0: a twelfth of the run)
    std::optional<std::string> server; // --server URL: the game server (default: the environment's)
    std::optional<std::string> data;   // --data DIR: the app data folder
    bool verbose = false;              // --verbose: the log also on stderr

    std::optional<std::string> tour; // --tour DIR: a picture of every screen, and a contact sheet
    std::vector<std::string>
        tourShapes; // --tour-shapes: 19_5x9, 16x9, 3x4 or WIDTHxHEIGHT (default: the three)
};

// Parses argv; returns none (after printing help or the error) when the program should exit
// with `exitCode`.
std::optional<AppOptions> ParseAppOptions(int argc, char** argv, int& exitCode);

} // namespace idlerig
