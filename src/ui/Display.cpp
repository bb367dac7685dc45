/*
 * Opens the SDL output, either a window or an in-memory surface when there is no display, and
 * wraps it in a Renderer. Open acquires things step by step and returns null on failure, and the
 * destructor releases them in reverse. After that a frame loop calls PollEvents to pass input and
 * window changes on, and Present to finish the drawing. Window events keep the Renderer's size and
 * target in step with the window.
 */
#include "ui/Display.h"

#include "engine/DeviceInfo.h"
#include "ui/Fonts.h"
#include "ui/UiScene.h"

#include "engine/Log.h"
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>

namespace idlerig {

std::unique_ptr<Display> Display::Open(const Options& options) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool noDisplay = (driver && std::strcmp(driver, "dummy") == 0) ||
                     (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"));
    // forceWindow overrides only the guess from the environment; forceHeadless wins over both.
    bool headless = options.forceHeadless || (noDisplay && !options.forceWindow);
    // A driver named in the environment is left as it is.
    if (headless && !driver)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // Each display holds one reference on SDL's video subsystem (SDL counts them).
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("ui: SDL video init failed: {}", SDL_GetError());
        return nullptr;
    }
    IMG_Init(IMG_INIT_PNG);
    // Checked before any window or surface exists, so a failure has only the two library inits to
    // undo, by hand, as there is no Display yet to do it.
    const Fonts::Report fonts = Fonts::Instance().Check();
    if (!fonts.usable) {
        std::string missing;
        for (const auto& file : fonts.missing)
            missing += (missing.empty() ? "" : ", ") + file;
        Log::Error("ui: no font can be opened, every label would be blank; missing {}. Run scripts/setup "
                   "(it installs fonts-quicksand, fonts-dosis and fonts-dejavu-core) or set IDLERIG_FONT_DIR",
                   missing);
        IMG_Quit();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    auto d = std::unique_ptr<Display>(new Display());
    if (headless) {
        d->_surface =
            SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_ARGB8888);
        d->_sdl = d->_surface ? SDL_CreateSoftwareRenderer(d->_surface) : nullptr;
    } else {
        // A software window draws straight into the window's own surface, which SDL then shows
        // (X11: shared memory). Without this hint SDL on X11 keeps that surface in a texture of a
        // second, OpenGL renderer and uploads the whole frame on every present.
        if (options.softwareRenderer)
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        d->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options.width, options.height,
                                      SDL_WINDOW_SHOWN | (options.resizable ? SDL_WINDOW_RESIZABLE : 0));
        if (d->_window)
            d->_sdl =
                SDL_CreateRenderer(d->_window, -1, options.softwareRenderer ? SDL_RENDERER_SOFTWARE : 0);
    }
    if (!d->_sdl) {
        Log::Error("ui: cannot create the renderer: {}", SDL_GetError());
        return nullptr; // the destructor releases what was made
    }
    // Stays null for an accelerated window, which has no surface to draw into directly.
    SDL_Surface* target = d->_surface;
    if (d->_window && options.softwareRenderer) {
        d->_windowSurface = true;
        target = SDL_GetWindowSurface(d->_window); // the surface SDL's software renderer draws into
    }
    d->_renderer = std::make_unique<Renderer>(d->_sdl, options.width, options.height, target);
    return d;
}

Display::~Display() {
    // The Renderer uses _sdl, and _sdl draws into the surface or window, so they go in this order.
    _renderer.reset();
    if (_sdl)
        SDL_DestroyRenderer(_sdl);
    if (_surface)
        SDL_FreeSurface(_surface);
    if (_window)
        SDL_DestroyWindow(_window);
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string Display::RendererName() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(_sdl, &info) == 0 && info.name)
        return info.name;
    return "unknown";
}

void Display::InstallDeviceHooks(DeviceInfo& device) const {
    // The hook captures nothing, so it holds no pointer to this Display.
    device.SetNeverSleepHook([](bool neverSleep) {
        if (neverSleep)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    });
    // A headless run does not use the system's opener for links.
    device.UseSystemUrlOpener(!IsHeadless());
}

bool Display::PollEvents(UiScene& scene) {
    // A quit event only clears this flag; the rest of the queue is still handled.
    bool open = true;
    SDL_Event e;
    // SDL measures y down from the top and the scene up from the bottom, so each position is
    // flipped: with a height of 1000, y = 100 becomes 900.
    float h = static_cast<float>(_renderer->Height());
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                scene.PointerDown({static_cast<float>(e.button.x), h - static_cast<float>(e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            scene.PointerMove({static_cast<float>(e.motion.x), h - static_cast<float>(e.motion.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                scene.PointerUp({static_cast<float>(e.button.x), h - static_cast<float>(e.button.y)});
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            // The wheel is sent to wherever the mouse is now, asked from SDL here.
            SDL_GetMouseState(&x, &y);
            scene.Wheel({static_cast<float>(x), h - static_cast<float>(y)}, e.wheel.preciseY);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                int w = 0, hPixels = 0;
                // Asks the renderer for its size in pixels, which can differ from the window's
                // size on high-density screens.
                SDL_GetRendererOutputSize(_sdl, &w, &hPixels);
                _renderer->SetOutputSize(w, hPixels);
                if (_windowSurface) // SDL made a new surface of the new size
                    _renderer->SetTarget(SDL_GetWindowSurface(_window));
                // Later events in the same batch are flipped with the new height. The callback
                // comes last, when the Renderer already has its new size and target.
                h = static_cast<float>(hPixels);
                if (_events.resized)
                    _events.resized(w, hPixels);
            } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && _events.hidden) {
                _events.hidden();
            } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && _events.shown) {
                _events.shown();
            }
            break;
        case SDL_KEYDOWN:
            // Holding a key down reaches the scene once, without the automatic repeats.
            if (!e.key.repeat)
                scene.KeyDown(static_cast<Key>(e.key.keysym.sym));
            break;
        default:
            break;
        }
    }
    return open;
}

void Display::Present() {
    // Without a window there is nothing to show, but SDL may still hold queued drawing; the flush
    // carries it out so that the surface has the finished pixels.
    if (_window)
        SDL_RenderPresent(_sdl);
    else
        SDL_RenderFlush(_sdl);
}

} // namespace idlerig
