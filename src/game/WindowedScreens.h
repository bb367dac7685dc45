#pragma once
// The hook through which the windowed screens plug into the composition root. When
// GameAppSettings::screens is set, the loading scene and every load of the main scene build their
// views and presenters through it; while it is empty the headless stand-ins are used. Everything
// it makes belongs to the scene it is given and ends with it. Main thread only.

#include "game/GameScreens.h"

namespace idlerig {

class GameApp;
class GameController;
class ILoadingScreenView;
class MinerManagerSystem;
class Scene;

class IWindowedScreens {
public:
    virtual ~IWindowedScreens() = default;
    // The loading scene's view (its progress bar and start-up popups), made in `scene`.
    virtual ILoadingScreenView& InstallLoadingScene(GameApp& app, Scene& scene) = 0;
    // The main scene's views and presenters, made before its game controller; returns the screens
    // the controller drives (every pointer set).
    virtual GameScreens InstallMainScene(GameApp& app, Scene& scene, MinerManagerSystem& minerManager) = 0;
    // Once the controller exists, before it starts: hands it to the presenters.
    virtual void ConstructMainScene(GameController& controller) = 0;
};

} // namespace idlerig
