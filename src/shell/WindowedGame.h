#pragma once
// The game in a window: a phone-shaped, resizable desktop window (or an off-screen surface when
// there is no display) showing the real scenes and screens. Window events reach the game: pointer
// and keys go to the current scene, a resize re-lays it out, minimising sends the app to the
// background and restoring brings it back, closing quits (the quit save is let through before the
// window goes). RunWindowedGame runs it by the real clock until the window closes; with
// `screenshot`, the frame is saved as a PNG once the main scene has run `screenshotAfterSeconds`
// and no popup covers it (one such as the house ad is closed as a player would), and the game
// quits. GameWindow is the same, a frame at a time (tests drive it). Main thread only.

#include "engine/Clock.h"
#include "game/GameApp.h"
#include "shell/WindowPlacement.h"
#include "ui/TestModeViewer.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace idlerig {

class Display;
class MainLoop;
class UiScene;
class WindowedScreens;

struct WindowedGameOptions {
    int width = 562; // the window's pixels, scaled down to fit the display (WindowPlacement.h)
    int height = 1218;
    bool sizeRequested =
        false; // width and height were asked for: the size kept from the last run is not used
    bool softwareRenderer = true; // as fast as or faster than OpenGL on llvmpipe, with the same pixels
    TestModeInfo testMode;        // the overlay of test builds, shown when isTestMode
    std::optional<std::string> screenshot;
    double screenshotAfterSeconds = 2;
    std::shared_ptr<IClock> clock; // none: the real clock
    GameAppSettings app;
};

class GameWindow {
public:
    // Opens the window and starts the game; throws std::runtime_error when no display opens.
    explicit GameWindow(const WindowedGameOptions& options);
    ~GameWindow(); // quits the game if it still runs
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // One frame: window events, the game's frame, drawing, presenting. False once the window was
    // closed (or the screenshot taken).
    bool Frame();
    // The quit save, let through (`alreadyNotified`: the loop was told to quit, by a signal); the
    // window stays until destroyed.
    void Quit(bool alreadyNotified = false);

    GameApp& App() { return *_app; }
    MainLoop& Loop() { return *_loop; }
    WindowedScreens& Screens() { return *_screens; }
    Display& Window() { return *_display; }
    UiScene* CurrentScene() const;
    bool ScreenshotFailed() const { return _screenshotFailed; }
    // Why the last save could not be written to its file; none when it was (or nothing was saved).
    std::optional<std::string> LastSaveError() const;

private:
    std::optional<WindowRect> PlaceOnTheDesktop() const;
    bool SendPopupAway();
    void KeepWindowPlace();

    WindowedGameOptions _options;
    std::unique_ptr<Display> _display;
    std::unique_ptr<MainLoop> _loop;
    std::shared_ptr<WindowedScreens> _screens;
    std::unique_ptr<GameApp> _app;
    std::unique_ptr<UiScene> _between; // takes the events that come between two scenes
    std::optional<double> _mainSceneAt;
    bool _inBackground = false;
    bool _quit = false;
    bool _screenshotFailed = false;
};

// Whether a desktop display is there to open a window on (DISPLAY or WAYLAND_DISPLAY, and SDL's
// video driver not set to an off-screen one).
bool DisplayAvailable();

// Runs the game until its window closes; returns the process exit code. Without a display (and
// without a screenshot to take off-screen) it says so on `err`, with what to run instead, and
// returns 1 at once. A data folder where nothing can be written is said on `err` at the start, and
// a last save that could not be written makes the exit code 1.
int RunWindowedGame(const WindowedGameOptions& options, std::ostream& err);

} // namespace idlerig
