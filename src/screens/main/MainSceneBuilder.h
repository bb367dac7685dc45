#pragma once
// What a screen folder receives to plug itself into the main scene, and the one way it does so.
//
// Every folder under src/screens offers an install function (declared in
// screens/main/ScreenInstallers.h), which the main scene calls once per load, in a fixed order:
//
//   void InstallShopScreen(MainSceneBuilder& builder) {
//       auto parts = Look::Screen(builder.ScreensLayer(), "ShopScreen", "Shop", {1065, 0});
//       auto& presenter = parts.root->AddComponent<ShopPresenter>();   // views and presenter
//       builder.Navigation().shopScreen = parts.presenter;              // its NavigationSystem field
//       builder.RegisterFromScene(presenter);                          // others may resolve it
//       builder.OnConstruct([&presenter, &builder](GameController& controller) {
//           presenter.Construct(builder.Player(), controller, ...);    // services by injection
//       });
//   }
//
// 1. Views: a screen or popup of the navigation builds its view directly under ScreensLayer()
//    (the install order keeps the layer's children in NavigationSystem's field order, so the
//    same screens always draw above the same others); the playground's panels build under their
//    roots (HeaderRoot(), BottomPanelRoot(), ...), which the layout has placed.
// 2. Presenters are components on their views (owned by them, ended with the scene). A presenter
//    that other screens or the controller use is registered (RegisterFromScene) and/or set in
//    `parts` (the interfaces the game controller and the playground drive).
// 3. Construct: OnConstruct callbacks run once every folder is installed and the game controller
//    exists, in install order, before the controller and any presenter starts. Resolve services
//    there (Resolve<T>(), Player(), MinerManager(), Navigation(), Tutor(), ...).
// 4. Components start in the scene's first frame (Start, then Update every frame).
// A screen that is not built yet shows a placeholder (Look::PlaceholderScreen) through the same
// navigation call; a panel part left unset gets a stand-in that logs and finishes tutorial steps.
// Main thread only; the builder lives as long as the main scene.

#include "game/GameScreens.h"
#include "screens/main/MainSceneParts.h"

#include <functional>
#include <memory>
#include <vector>

namespace idlerig {

class ApplovinManager;
class ApiInterface;
class GameApp;
class GameController;
class IMinerManager;
class ITutorScreenController;
class MinerManagerSystem;
class NavigationSystem;
class PlayerData;
class Scene;
class ServiceContainer;
class StandInParts;
class UiScene;
class View;
struct MainSceneLayout;

class MainSceneBuilder {
public:
    MainSceneBuilder(GameApp& app, Scene& scene, UiScene& ui, MinerManagerSystem& minerManager);
    ~MainSceneBuilder();
    MainSceneBuilder(const MainSceneBuilder&) = delete;
    MainSceneBuilder& operator=(const MainSceneBuilder&) = delete;

    // --- views (see MainSceneLayout for the whole tree) ---
    UiScene& Ui() const { return _ui; }
    const MainSceneLayout& Layout() const { return *_layout; }
    View& ScreensLayer() const;        // every screen and popup of the navigation, in field order
    View& HeaderRoot() const;          // the header across the top (balances, exchange)
    View& TopSidePanelRoot() const;    // left column under the header (time skip, contest)
    View& BottomSidePanelRoot() const; // right column under the header (modifier, auto, quick run)
    View& ClickBoosterRoot() const;    // the tap booster, above the bottom panel
    View& BottomPanelRoot() const;     // the bar at the bottom (menu, shop, ad booster)
    View& PlaygroundRoot() const;      // the list of cards and the BTC bursts
    View& MinersRoot() const;          // the cards' parent (scroll view content)
    View& TutorialLayer() const;       // above the screens: the tutorial's overlay and hints

    // --- services ---
    ServiceContainer& Container() const; // the scene's own; app-wide services resolve through it
    template <typename T> std::shared_ptr<T> Resolve() const;
    // Binds a component of the scene as a single of its type (not owned: it lives with its view).
    template <typename T> void RegisterFromScene(T& component) const;
    GameApp& App() const { return _app; }
    Scene& EngineScene() const { return _scene; }
    PlayerData& Player() const;
    IMinerManager& MinerManager() const;
    NavigationSystem& Navigation() const { return *_navigation; }
    ApplovinManager& Ads() const;
    ApiInterface& Api() const;
    ITutorScreenController& Tutor() const;                   // the installed tutorial, or the plain stand-in
    GameController& Controller() const;                      // from the Construct step on
    StandInParts* StandIns() const { return _standInParts; } // the stand-ins of unbuilt parts

    // --- the parts other screens and the game controller drive (installers set their own) ---
    MainSceneParts parts;

    // --- steps ---
    void OnConstruct(std::function<void(GameController&)> construct);
    // Run by the main scene: stand-ins for unset parts, the controller's view of them.
    GameScreens FinishInstall();
    void Construct(GameController& controller);

private:
    GameApp& _app;
    Scene& _scene;
    UiScene& _ui;
    MinerManagerSystem& _minerManager;
    std::unique_ptr<MainSceneLayout> _layout;
    std::shared_ptr<NavigationSystem> _navigation;
    std::vector<std::function<void(GameController&)>> _construct;
    std::vector<std::shared_ptr<void>> _standIns;
    GameController* _controller = nullptr;
    StandInParts* _standInParts = nullptr;
};

} // namespace idlerig

#include "di/ServiceContainer.h"
#include "engine/Scene.h"

namespace idlerig {

template <typename T> std::shared_ptr<T> MainSceneBuilder::Resolve() const {
    return Container().Resolve<T>();
}

template <typename T> void MainSceneBuilder::RegisterFromScene(T& component) const {
    // An aliasing pointer with no owner: the container hands it out, the view keeps the object.
    Container().BindInstance(std::shared_ptr<T>(std::shared_ptr<void>(), &component));
}

} // namespace idlerig
