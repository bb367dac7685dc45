#pragma once
// The windowed screens of the game (IWindowedScreens): each load of the loading scene and of the
// main scene gets a view tree of its own (a UiScene owned by the scene), built by the loading view
// and by the main scene's installers. The driver (a window or the headless runner) draws and feeds
// input to CurrentScene(); between scenes there is none. Main thread only.

#include "game/WindowedScreens.h"
#include "ui/Geometry.h"
#include "ui/TestModeViewer.h"

#include <functional>

namespace idlerig {

class LoadingView;
class MainSceneBuilder;
class UiScene;

class WindowedScreens final : public IWindowedScreens {
public:
    struct Settings {
        Vec2 windowPixels{562, 1218};
        // Insets of the window that notches and system bars cover (window pixels).
        float safeTop = 0, safeBottom = 0;
        TestModeInfo testMode; // the overlay of test builds, shown when isTestMode
        // Run on every main scene once its installers are done, before its parts are handed to the
        // game controller (tests put recording doubles in builder.parts here).
        std::function<void(MainSceneBuilder&)> afterInstall;
    };

    explicit WindowedScreens(Settings settings) : _settings(std::move(settings)) {}

    ILoadingScreenView& InstallLoadingScene(GameApp& app, Scene& scene) override;
    GameScreens InstallMainScene(GameApp& app, Scene& scene, MinerManagerSystem& minerManager) override;
    void ConstructMainScene(GameController& controller) override;

    UiScene* CurrentScene() const { return _current; }
    MainSceneBuilder* MainScene() const { return _main; } // while the main scene is loaded
    LoadingView* Loading() const { return _loading; }     // while the loading scene is loaded
    void SetWindowSize(Vec2 pixels);                      // applied to the current and later scenes
    Vec2 WindowSize() const { return _settings.windowPixels; }

private:
    std::shared_ptr<UiScene> MakeScene(Scene& scene, const char* name);
    void ApplySafeArea(UiScene& ui) const;

    Settings _settings;
    UiScene* _current = nullptr;
    MainSceneBuilder* _main = nullptr;
    LoadingView* _loading = nullptr;
};

} // namespace idlerig
