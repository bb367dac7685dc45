/*
 * Runs the game in a window, from opening it to the exit code. The constructor builds the loop,
 * the screens and the app, opens the display on top of them and starts the app last. Each Frame
 * then passes input to the current scene, steps the loop and draws, with _between taking the input
 * while there is no scene. Quit runs a few more frames without game time so that pending saves get
 * out. RunWindowedGame drives these in order and reports a failed save or screenshot.
 */
#include "shell/WindowedGame.h"

#include "engine/AppPaths.h"
#include "engine/DeviceInfo.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/PreferencesStore.h"
#include "engine/QuitSignals.h"
#include "persistence/LocalSaveController.h"
#include "persistence/SaveManager.h"
#include "screens/common/Look.h"
#include "screens/common/ViewPath.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/WindowedScreens.h"
#include "ui/Button.h"
#include "ui/Display.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <SDL.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <thread>

namespace idlerig {

GameWindow::GameWindow(const WindowedGameOptions& options) : _options(options) {
    // The game first: the window's kept place is in its preferences.
    _loop = std::make_unique<MainLoop>(options.clock);
    WindowedScreens::Settings screenSettings;
    screenSettings.windowPixels = {static_cast<float>(options.width), static_cast<float>(options.height)};
    screenSettings.testMode = options.testMode;
    _screens = std::make_shared<WindowedScreens>(screenSettings);
    GameAppSettings appSettings = options.app;
    appSettings.screens = _screens;
    _app = std::make_unique<GameApp>(*_loop, appSettings);

    Display::Options displayOptions;
    displayOptions.width = options.width;
    displayOptions.height = options.height;
    displayOptions.softwareRenderer = options.softwareRenderer;
    displayOptions.resizable = true;
    // The place found here overrides the size in the options, so the screens, which were built
    // with the options' size, are told the final one below.
    const auto place = PlaceOnTheDesktop();
    if (place) {
        displayOptions.width = place->width;
        displayOptions.height = place->height;
    }
    _display = Display::Open(displayOptions);
    // A throw here leaves the object unfinished, so the destructor and its Quit do not run; the
    // members already built are destroyed on their own.
    if (!_display)
        throw std::runtime_error("the game's window cannot be opened (see the log)");
    if (place && _display->SdlWindow())
        SDL_SetWindowPosition(_display->SdlWindow(), place->x, place->y);
    Log::Info("game: drawing with the {} renderer{}", _display->RendererName(),
              _display->IsHeadless() ? " (off-screen)" : "");
    const Vec2 pixels{static_cast<float>(displayOptions.width), static_cast<float>(displayOptions.height)};
    _screens->SetWindowSize(pixels);
    // The hooks go into the app's own DeviceInfo, so the app has to exist before the display can
    // install them.
    _display->InstallDeviceHooks(*_app->Container().Resolve<DeviceInfo>());

    Display::WindowEvents events;
    // This handler uses _between, which is made only after the events are installed, so no resize
    // may be delivered before the constructor has got that far.
    events.resized = [this](int w, int h) {
        _screens->SetWindowSize({static_cast<float>(w), static_cast<float>(h)});
        _between->SetWindowSize({static_cast<float>(w), static_cast<float>(h)});
    };
    // The _inBackground flag pairs the notices: two hidden events in a row send one
    // NotifyBackground, and a shown event without a hidden one before it sends nothing.
    events.hidden = [this] {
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
    _between = std::make_unique<UiScene>(*_loop, pixels, "Between");
    _app->Start();
}

std::optional<WindowRect> GameWindow::PlaceOnTheDesktop() const {
    if (!DisplayAvailable())
        return std::nullopt;
    // Video is started only to read the display areas and is ended again right after. SDL counts
    // these calls, so each successful start needs its matching quit.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return std::nullopt; // the display opens no window either, and says why
    const auto areas = UsableDisplayAreas();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::optional<WindowRect> kept;
    // With a requested size or a screenshot the kept place is not read, so it cannot override the
    // size in the options.
    if (!_options.sizeRequested && !_options.screenshot)
        kept = LoadWindowPlace(PreferencesStore::Default());
    auto place = ChooseWindowPlace(_options.width, _options.height, areas, kept);
    if (place)
        Log::Info("game: the window opens at {},{} with {} x {} pixels{}", place->x, place->y, place->width,
                  place->height, kept && *place == *kept ? " (where it was left)" : "");
    return place;
}

// Quit needs the app and the loop alive, so it comes first; it does nothing if the game has
// already quit. The app and _between were both built on *_loop, which is why the loop is released
// after them.
GameWindow::~GameWindow() {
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
    // The scene is asked for again because running the frame may have changed it, and the pointer
    // taken before input could be out of date. Without a scene the frame shows just the
    // background.
    ui = CurrentScene();
    _display->GetRenderer().Clear(Look::Background);
    if (ui)
        ui->Draw(_display->GetRenderer());
    _display->Present();

    // The wait counts from the first frame that finds the main scene. With a wait of 2 seconds and
    // the main scene reached at 5.0, popups are sent away from 7.0 on, and at 17.0 the picture is
    // taken even if one is still up.
    if (_options.screenshot && _app->InMainScene()) {
        if (!_mainSceneAt)
            _mainSceneAt = _loop->UnscaledTime();
        const double shown = _loop->UnscaledTime() - *_mainSceneAt;
        // The main screen itself: a popup over it (the house ad) is sent away first, as a player
        // would, for a while at most.
        if (shown >= _options.screenshotAfterSeconds && shown < _options.screenshotAfterSeconds + 10 &&
            SendPopupAway())
            return open;
        if (shown >= _options.screenshotAfterSeconds) {
            const std::filesystem::path file(*_options.screenshot);
            // A bare name such as main.png has an empty parent path, and there is no folder to
            // create.
            if (file.has_parent_path())
                std::filesystem::create_directories(file.parent_path());
            _screenshotFailed = !_display->SaveScreenshot(file.string());
            if (!_screenshotFailed)
                Log::Info("game: saved {}", file.string());
            // The run ends after one attempt, whether or not the picture was saved;
            // ScreenshotFailed carries the result to the exit code.
            open = false;
        }
    }
    return open;
}

// True while a popup still covers the main screen: its closing button is tapped when it can be.
bool GameWindow::SendPopupAway() {
    auto* main = _screens->MainScene();
    if (!main || !main->Navigation().Top())
        return false;
    auto& navigation = main->Navigation();
    // Nothing is tapped during an animation; returning true makes the caller wait and try again
    // next frame.
    if (navigation.CheckAnimationPlaying())
        return true;
    // The names are tried in this order and at most one button is tapped per call. If none can be
    // tapped the answer is still true, and the caller's ten-second limit ends the wait.
    for (const char* name : {"CloseButton", "ContinueButton", "PlaceholderOk", "CancelButton"}) {
        View* view = navigation.Top()->GetView().Find(name);
        auto* button = view ? view->GetComponent<Button>() : nullptr;
        if (button && view->ActiveInHierarchy() && button->IsInteractable()) {
            ViewPath::Tap(*_screens->CurrentScene(), *view);
            break;
        }
    }
    return true;
}

// Only the first call does anything, and from then on Frame returns false. Pass alreadyNotified
// when a quit signal ended the game, so that NotifyQuit is not sent a second time.
void GameWindow::Quit(bool alreadyNotified) {
    if (_quit || !_app)
        return;
    _quit = true;
    KeepWindowPlace();
    if (!alreadyNotified)
        _loop->NotifyQuit();
    // The quit save reaches the file and the server before the app ends; no game time runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The count drops only on frames with no outside work pending, so work that starts late still
    // gets its chance. If work is pending for 10 frames, 3 more follow, 13 in all, unless the five
    // seconds run out first.
    int frames = 3;
    while (std::chrono::steady_clock::now() < deadline && (_app->HasOutsideWorkPending() || frames-- > 0)) {
        _loop->StepFrame(0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Where the player left the window, for the next run; not a window sent to the taskbar or
// filling the screen, nor one opened for a screenshot.
void GameWindow::KeepWindowPlace() {
    SDL_Window* window = _display ? _display->SdlWindow() : nullptr;
    if (!window || _options.screenshot)
        return;
    // Returning here leaves the place stored by an earlier run as it was.
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN))
        return;
    WindowRect place;
    SDL_GetWindowPosition(window, &place.x, &place.y);
    SDL_GetWindowSize(window, &place.width, &place.height);
    SaveWindowPlace(PreferencesStore::Default(), place);
    PreferencesStore::Default().Flush(); // also when a signal's quit has flushed the rest already
}

// Without a last saved record the answer is none, which RunWindowedGame takes as no failure.
std::optional<std::string> GameWindow::LastSaveError() const {
    if (!_app->Container().Resolve<SaveManager>()->LastSavedRecord())
        return std::nullopt;
    return _app->Container().Resolve<LocalSaveController>()->LastWriteError();
}

// Judges by environment variables alone and connects to nothing. A dummy or offscreen driver wins
// even when DISPLAY is set, and a variable set to an empty text counts as unset.
bool DisplayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
        return false;
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int RunWindowedGame(const WindowedGameOptions& options, std::ostream& err) {
    if (!options.screenshot && !DisplayAvailable()) {
        err << "idlerig: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the game's "
               "window "
               "cannot open.\n"
               "Play without a window: idlerig --headless --autoplay --seconds 120 (add --fast-forward to "
               "play faster than real time),\n"
               "or save the main screen as a picture: idlerig --screenshot main.png\n";
        return 1;
    }
    GameWindow window(options);
    const auto dataFolder = AppPaths::DataFolder();
    // An unwritable folder only brings a warning here; the game still runs.
    if (auto problem = AppPaths::WriteProblem(dataFolder))
        err << fmt::format("idlerig: cannot write to {}: progress will not be kept ({})\n",
                           dataFolder.string(), *problem);
    QuitSignals signals(window.Loop()); // Ctrl-C or kill: the game saves and quits as on closing
    while (!signals.Requested() && window.Frame())
        window.Loop().SleepUntilNextFrame();
    // The destructor would also quit, but too late: the final save has to be attempted before
    // LastSaveError is asked.
    window.Quit(signals.Requested());
    if (auto error = window.LastSaveError()) {
        err << fmt::format(
            "idlerig: the last save could not be written to {} ({}): this session's progress is "
            "not kept\n",
            dataFolder.string(), *error);
        return 1;
    }
    return window.ScreenshotFailed() ? 1 : 0;
}

} // namespace idlerig
