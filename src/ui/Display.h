#pragma once
// The place the game is drawn: a desktop window when a display is there (under Xvfb too), or an
// off-screen software surface when there is none (SDL_VIDEODRIVER=dummy, or no DISPLAY), which
// can still be saved as PNG. A window with the software renderer is drawn straight into the
// window's own surface, as the off-screen one is. It owns the SDL window/surface, the SDL_Renderer
// and the Renderer, and turns SDL's events into the scene's pointer and keyboard input. Main
// thread only.

#include "ui/Renderer.h"

#include <functional>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Surface;

namespace idlerig {

class DeviceInfo;
class UiScene;

class Display {
public:
    struct Options {
        int width = 562;
        int height = 1218;
        std::string title = "idlerig";
        bool forceHeadless = false;    // draw off-screen even when a display is there
        bool softwareRenderer = false; // a window drawn by SDL's software renderer
        bool resizable = false;        // the player may resize the window
        bool forceWindow = false;      // a window even on SDL's dummy or offscreen driver (tests)
    };
    // What the window tells its driver, called from PollEvents (none are called headless).
    struct WindowEvents {
        std::function<void(int width, int height)> resized; // new size in pixels, output already resized
        std::function<void()> hidden;                       // minimised: the app goes to the background
        std::function<void()> shown;                        // restored: the app returns
    };
    // Opens the display; an empty pointer (and a logged error) when SDL cannot start.
    static std::unique_ptr<Display> Open(const Options& options);
    ~Display();

    bool IsHeadless() const { return _window == nullptr; }
    SDL_Window* SdlWindow() const { return _window; } // none headless
    Renderer& GetRenderer() { return *_renderer; }
    std::string RendererName() const;
    // Feeds pending SDL events into the scene; false once the window was asked to close.
    bool PollEvents(UiScene& scene);
    void Present();
    bool SaveScreenshot(const std::string& path) { return _renderer->SavePng(path); }
    // Wires the device's platform calls to this display: never-sleep to SDL's screen-saver switch,
    // and, with a window, addresses to the system's opener (headless they are only logged).
    void InstallDeviceHooks(DeviceInfo& device) const;
    void SetWindowEvents(WindowEvents events) { _events = std::move(events); }

private:
    Display() = default;
    SDL_Window* _window = nullptr;
    SDL_Surface* _surface = nullptr;
    struct SDL_Renderer* _sdl = nullptr;
    bool _windowSurface = false; // a software window: the Renderer draws into the window's surface
    std::unique_ptr<Renderer> _renderer;
    WindowEvents _events;
};

} // namespace idlerig
