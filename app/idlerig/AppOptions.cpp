/*
 * Binds each command line option to a field of a local AppOptions, then lets CLI11 parse argv
 * straight into those fields, so an option that was not given keeps the default from the struct.
 * Range and format checks run inside the parse, and a failed one takes the same route as a request
 * for help: an exception that becomes an exit code and an empty result. What the values mean
 * together, such as which mode wins, is left to the caller.
 */
#include "AppOptions.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <string>

namespace idlerig {

namespace {

// A span of game seconds: a finite number above zero ("-5", "0", "abc" and "inf" are refused).
const CLI::Validator kPositiveSeconds(
    [](std::string& text) -> std::string {
        double value = 0;
        // Both extra tests are needed: infinity would pass the check against zero, and so would
        // NaN, since every ordered comparison with it is false.
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value <= 0)
            return "must be a positive number of seconds";
        // To CLI11 an empty string means the value is accepted; other text is the error shown to
        // the user.
        return {};
    },
    "SECONDS");

} // namespace

std::optional<AppOptions> ParseAppOptions(int argc, char** argv, int& exitCode) {
    AppOptions o;
    CLI::App app{"idlerig - an idle mining game"};
    app.add_flag("--gallery", o.gallery, "Show the widget gallery");
    app.add_option("--screenshot", o.screenshot,
                   "The game: save the window as a PNG file at PATH once the main screen has run 2 s, and "
                   "exit. --headless: a folder that gets a few PNGs of the main screen along the run. "
                   "--gallery: save a PNG after --frames frames and exit (one PNG per page; PATH is a "
                   "folder or a file name whose stem prefixes the pages)");
    app.add_option("--frames", o.frames, "Frames of 1/60 s to run before a screenshot")
        ->check(CLI::Range(1, 100000));
    app.add_option("--width", o.width,
                   "Window width in pixels (default: the phone shape fitted to the screen, or the size the "
                   "window was left at)")
        ->check(CLI::Range(100, 8000));
    app.add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(100, 8000));
    // Software is the default: it draws the same pixels as SDL's OpenGL renderer and, where that
    // renderer is Mesa's llvmpipe (no GPU), in half its time.
    app.add_flag("--software", o.software, "Draw the window with SDL's software renderer (the default)");
    // A plain flag would set its field to true, while this one has to clear the field it shares
    // with --software.
    app.add_flag_callback(
        "--accelerated", [&o] { o.software = false; }, "Draw the window with SDL's accelerated renderer");
    app.add_option("--config", o.config, "The game's JSON configuration file");
    app.add_flag("--headless", o.headless, "Run the real game without a window and print its progress");
    app.add_option("--seconds", o.seconds, "Headless: game seconds to play in the main scene")
        ->check(kPositiveSeconds);
    app.add_flag("--fast-forward", o.fastForward,
                 "Headless: step frames back to back instead of in real time");
    app.add_flag("--autoplay", o.autoplay, "Headless: let the built-in player act");
    // The check runs on typed text only, so the default 0 stays available as the mark for "a
    // twelfth of the run": with --seconds 60 that is a row every 5 s.
    app.add_option("--print-every", o.printEvery,
                   "Headless: game seconds between table rows (default: a twelfth of --seconds)")
        ->check(kPositiveSeconds);
    app.add_option("--server", o.server,
                   "Headless: base address of the game server (default: the environment's)");
    app.add_option("--data", o.data, "The app data folder (default: the user's data folder)");
    app.add_flag("--verbose", o.verbose,
                 "Write the game's log to stderr too (it always goes to the data folder)");
    app.add_option("--tour", o.tour,
                   "Play a scripted game headless against a development server of its own (or --server) "
                   "and save a PNG of every screen it reaches in DIR/<shape>/, with a contact sheet "
                   "DIR/index.png and DIR/index.html")
        ->type_name("DIR");
    // "16x9,3x4" arrives as two entries. The spelling of a shape is not checked here; main does
    // that with ParseTourShapes.
    app.add_option("--tour-shapes", o.tourShapes,
                   "The window shapes of --tour: 19_5x9 (562 x 1218), 16x9 (540 x 960), 3x4 (900 x 1200) "
                   "or WIDTHxHEIGHT (default: all three)")
        ->delimiter(',')
        ->needs("--tour");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help also arrives here as a ParseError. exit() prints the help or the error and returns
        // the matching code, 0 for help. exitCode is written on this path only.
        exitCode = app.exit(e);
        return std::nullopt;
    }
    // The fields have defaults, so their values can't tell whether the user chose them: an
    // explicit --width 562 counts as a request although it equals the default.
    o.sizeRequested = app.count("--width") > 0 || app.count("--height") > 0;
    return o;
}

} // namespace idlerig
