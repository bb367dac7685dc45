// The game's executable: the game in its window (the default), the same game headless
// (--headless), the widget gallery (--gallery), or a tour of every screen (--tour).

#include "AppOptions.h"
#include "GalleryApp.h"
#include "GameWindowApp.h"

#include "engine/Log.h"
#include "shell/HeadlessGame.h"
#include "shell/Tour.h"

#include <exception>
#include <iostream>

// The modes are tried in a fixed order and the first match wins: tour, headless, gallery, window.
// So --tour together with --headless runs the tour.
int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = idlerig::ParseAppOptions(argc, argv, exitCode);
    if (!options)
        return exitCode;
    if (options->tour) {
        idlerig::TourOptions tour;
        tour.folder = *options->tour;
        // With no shapes given, the defaults of TourOptions stay in place.
        if (!options->tourShapes.empty()) {
            auto shapes = idlerig::ParseTourShapes(options->tourShapes);
            if (!shapes) {
                std::cerr << "idlerig: --tour-shapes: give 19_5x9, 16x9, 3x4 or WIDTHxHEIGHT\n";
                // 2 marks a bad argument, apart from the 1 returned when a run throws.
                return 2;
            }
            tour.shapes = *shapes;
        }
        tour.server = options->server;
        if (options->config)
            tour.configFile = *options->config;
        if (!options->verbose)
            idlerig::Log::SetStderrEnabled(false);
        try {
            return idlerig::RunTour(tour, std::cout, std::cerr);
        } catch (const std::exception& e) {
            std::cerr << "idlerig: " << e.what() << '\n';
            return 1;
        }
    }
    if (options->headless) {
        idlerig::HeadlessGameOptions headless;
        headless.seconds = options->seconds;
        headless.fastForward = options->fastForward;
        headless.autoplay = options->autoplay;
        // May be 0, which stands for a twelfth of the run.
        headless.printEverySeconds = options->printEvery;
        // The same option names a folder here, but a single PNG file for the game window.
        headless.screenshotFolder = options->screenshot;
        headless.width = options->width;
        headless.height = options->height;
        if (options->config)
            headless.app.configFile = *options->config;
        if (options->data)
            headless.app.dataFolder = *options->data;
        // Set only when given, so that otherwise the address comes from the environment.
        if (options->server)
            headless.app.baseAddress = *options->server;
        // Frames run back to back should not be held up by simulators keeping to their usual
        // delays.
        headless.app.fastSimulators = options->fastForward;
        if (!options->verbose)
            idlerig::Log::SetStderrEnabled(false); // the table is the output; the log is in the data folder
        try {
            return idlerig::RunHeadlessGame(headless, std::cout, std::cerr);
        } catch (const std::exception& e) {
            // Reported twice on purpose: without --verbose the log doesn't reach the terminal, so
            // the user would see nothing of the failure.
            idlerig::Log::Error("idlerig: {}", e.what());
            std::cerr << "idlerig: " << e.what() << '\n';
            return 1;
        }
    }
    // The gallery doesn't consult --verbose; its log settings stay as they are.
    if (options->gallery)
        return idlerig::RunGallery(*options);
    return idlerig::RunGameWindow(*options);
}
