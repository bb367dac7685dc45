#include "GameWindowApp.h"

#include "AppOptions.h"
#include "BuildInfo.h"
#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "shell/WindowedGame.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <filesystem>
#include <iostream>

namespace idlerig {

namespace {

// The overlay of test builds shows the build's identification; it shows only in a test build.
TestModeInfo ReadTestMode(const AppOptions& options) {
    TestModeInfo info{false, kBuildTime, "LocalHost", kBuildVersion, kBuildCommit};
    try {
        auto path = options.config ? std::filesystem::path(*options.config) : AppConfig::FindPath();
        AppConfig config = AppConfig::Load(path);
        info.isTestMode = config.At("/build/test_mode").get<bool>();
        info.environment = config.At("/build/environment").get<std::string>();
    } catch (const std::exception& e) {
        Log::Warning("game: build settings not read ({}); no test overlay", e.what());
    }
    return info;
}

} // namespace

int RunGameWindow(const AppOptions& options) {
    WindowedGameOptions game;
    game.width = options.width;
    game.height = options.height;
    game.sizeRequested = options.sizeRequested;
    game.softwareRenderer = options.software;
    game.testMode = ReadTestMode(options);
    game.screenshot = options.screenshot;
    if (options.screenshot)
        game.testMode.isTestMode = false; // a picture of the main screen, without the frame counter
    if (options.config)
        game.app.configFile = *options.config;
    if (options.data)
        game.app.dataFolder = *options.data;
    if (options.server)
        game.app.baseAddress = *options.server;
    game.app.audio = true;
    // The terminal keeps to what a player needs; the log goes to the data folder (and, with
    // --verbose, here too).
    if (!options.verbose)
        Log::SetStderrEnabled(false);
    try {
        return RunWindowedGame(game, std::cerr);
    } catch (const std::exception& e) {
        Log::Error("idlerig: {}", e.what());
        std::cerr << "idlerig: " << e.what() << '\n';
        return 1;
    }
}

} // namespace idlerig
