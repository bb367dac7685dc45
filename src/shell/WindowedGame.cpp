/*
 * Opens the display, builds the loop, the screens and the app on top of it, and then repeats one
 * cycle: poll events, run the game's frame, draw the current scene, present. Quitting goes through
 * one method, whether it comes from the closed window, a signal, the screenshot or the destructor,
 * and it steps the loop until outside work is done or five seconds have passed. The events'
 * callbacks use the members directly, so they rely on the constructor having finished before the
 * first poll.
 */
#include "shell/WindowedGame.h"

#include "engine/DeviceInfo.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/QuitSignals.h"
#include "screens/common/Look.h"
#include "screens/main/WindowedScreens.h"
#include "ui/Display.h"
#include "ui/UiScene.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace idlerig {

GameWindow::GameWindow(const WindowedGameOptions& options) : _options(options) {
    Display::Options displayOptions;
    displayOptions.width = options.width;
    displayOptions.height = options.height;
    displayOptions.softwareRenderer = options.softwareRenderer;
    displayOptions.resizable = true;
    _display = Display::Open(displayOptions);
    if (!_display)
        throw std::runtime_error("the game's window cannot be opened (see the log)");
    Log::Info("game: drawing with the {} renderer{}", _display->RendererName(),
              _display->IsHeadless() ? " (off-screen)" : "");

    _loop = std::make_unique<MainLoop>(options.clock);
    WindowedScreens::Settings screenSettings;
    screenSettings.windowPixels = {static_cast<float>(options.width), static_cast<float>(options.height)};
    screenSettings.testMode = options.testMode;
    _screens = std::make_shared<WindowedScreens>(screenSettings);
    GameAppSettings appSettings = options.app;
    appSettings.screens = _screens;
    _app = std::make_unique<GameApp>(*_loop, appSettings);
    // Installed before Start, so that the start-up already runs with the hooks in place.
    _display->InstallDeviceHooks(*_app->Container().Resolve<DeviceInfo>());

    Display::WindowEvents events;
    events.resized = [this](int w, int h) {
        _screens->SetWindowSize({static_cast<float>(w), static_cast<float>(h)});
        // _between is created only after these callbacks are set; that works as long as no event
        // is delivered before the constructor ends.
        _between->SetWindowSize({static_cast<float>(w), static_cast<float>(h)});
    };
    events.hidden = [this] {
        // The flag turns repeated hidden events into one background notice, and keeps a shown
        // event without an earlier hidden one from reporting a return.
        if (!_inBackground)
            _loop->NotifyBackground();
        _inBackground = true;
    };
    events.shown = [this] {
        if (_inBackground)
            _loop->NotifyReturn();
        _inBackground = false;
    };
    _display->SetWindowEvents(events);
    _between = std::make_unique<UiScene>(*_loop, screenSettings.windowPixels, "Between");
    _app->Start();
}

GameWindow::~GameWindow() {
    // Quitting needs the app and the loop alive, so it comes first. The app and the between scene
    // refer to the loop, which therefore goes last here; the display, declared before them all,
    // outlives them.
    Quit();
    _between.reset();
    _app.reset();
    _screens.reset();
    _loop.reset();
}

UiScene* GameWindow::CurrentScene() const {
    return _screens->CurrentScene();
}

bool GameWindow::Frame() {
    if (_quit)
        return false;
    UiScene* ui = CurrentScene();
    bool open = _display->PollEvents(ui ? *ui : *_between);
    _loop->RunFrame();
    // Asked for again because the frame may have switched scenes, which would leave the earlier
    // pointer stale.
    ui = CurrentScene();
    _display->GetRenderer().Clear(Look::Background);
    if (ui)
        ui->Draw(_display->GetRenderer());
    _display->Present();

    if (_options.screenshot && _app->InMainScene()) {
        if (!_mainSceneAt)
            _mainSceneAt = _loop->UnscaledTime();
        if (_loop->UnscaledTime() - *_mainSceneAt >= _options.screenshotAfterSeconds) {
            const std::filesystem::path file(*_options.screenshot);
            if (file.has_parent_path())
                std::filesystem::create_directories(file.parent_path());
            _screenshotFailed = !_display->SaveScreenshot(file.string());
            if (!_screenshotFailed)
                Log::Info("game: saved {}", file.string());
            // The game closes after the one attempt, saved or not; a failure shows in the exit
            // code.
            open = false;
        }
    }
    return open;
}

void GameWindow::Quit(bool alreadyNotified) {
    if (_quit || !_app)
        return;
    _quit = true;
    if (!alreadyNotified)
        _loop->NotifyQuit();
    // The quit save reaches the file and the server before the app ends; no game time runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int frames = 3;
    // The count goes down only when nothing is pending, so at least three frames run after the
    // notice unless time runs out, giving work that starts a little late a chance to show up.
    while (std::chrono::steady_clock::now() < deadline && (_app->HasOutsideWorkPending() || frames-- > 0)) {
        _loop->StepFrame(0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int RunWindowedGame(const WindowedGameOptions& options) {
    GameWindow window(options);
    QuitSignals signals(window.Loop()); // Ctrl-C or kill: the game saves and quits as on closing
    while (!signals.Requested() && window.Frame())
        window.Loop().SleepUntilNextFrame();
    window.Quit(signals.Requested());
    return window.ScreenshotFailed() ? 1 : 0;
}

} // namespace idlerig
