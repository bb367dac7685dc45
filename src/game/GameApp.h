#pragma once
// The composition root. Builds the app-wide services once (configuration, transport, server client,
// simulators of the outside services, save and storage helpers, the ten generators, PlayerData and
// the scene manager) in the app-wide ServiceContainer, and registers the scenes: the loading scene
// runs the start-up; each load of the main scene makes its own miner manager, screens and game
// controller in the scene's child container, which end with the scene. The scenes' views and
// presenters come from the screens given in the settings (required). Main thread only.

#include "di/ServiceContainer.h"
#include "engine/Scenes.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace idlerig {

class ApiInterface;
class BoundedHttpTransport;
class GameController;
class IHttpTransport;
class IWindowedScreens;
class ILoadingScreenView;
class IMinerManager;
class LoadingScreenPresenter;
class LocalSaveController;
class MainLoop;
class MinerGenerator;
class MinerManagerSystem;
class MySceneManager;
class NotificationManager;
class PlayerData;
class Scene;
class Purchaser;
class SaveManager;
class SimulatedAdsService;
class SimulatedStore;
class SimulatedGamesSignInService;

struct GameAppSettings {
    std::filesystem::path configFile;       // empty: AppConfig::FindPath()
    std::filesystem::path dataFolder;       // empty: AppPaths::DataFolder()
    std::optional<std::string> baseAddress; // replaces the environment's game-server and price hosts
    bool fastSimulators = false;            // outside services answer at once (tests, fast-forward)
    bool fastForward = false; // frames run ahead of real time; the server clock keeps to the real one
    double connectTimeoutSeconds = 5;
    double totalTimeoutSeconds = 20;
    bool audio = false;                        // open an audio device
    std::shared_ptr<IHttpTransport> transport; // none: libcurl (tests hand in a scripted one)
    std::shared_ptr<IWindowedScreens> screens; // the scenes' views and presenters (game/WindowedScreens.h)
};

class GameApp {
public:
    GameApp(MainLoop& loop, GameAppSettings settings);
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;
    ~GameApp();

    void Start(); // loads the loading scene

    MainLoop& Loop() const { return _loop; }
    ServiceContainer& Container() { return _container; }
    PlayerData& Player();
    ApiInterface& Api();
    MySceneManager& SceneManager();
    Purchaser& Store();
    SimulatedStore& StoreSimulator();
    SimulatedAdsService& AdsSimulator();
    NotificationManager& Notifications();
    const std::vector<std::shared_ptr<MinerGenerator>>& Generators() const { return _generators; }

    // The main scene's parts while it is loaded; null otherwise.
    GameController* Controller() const { return _controller; }
    MinerManagerSystem* MinerManager() const { return _minerManager; }
    LoadingScreenPresenter* Loading() const { return _loading; }
    bool InMainScene() const;
    std::size_t
    RequestsInFlight() const; // game-server, price-feed and image requests not yet ended (or sent)
    // The game waits for something outside its frames: a request whose reply it uses, or a save
    // file being read or written (the fast-forwarded game runs no game time meanwhile).
    bool IsWaitingForOutside() const;
    // Anything still to end outside the frames, uploads waiting their turn included (a quitting
    // game lets them end).
    bool HasOutsideWorkPending() const;
    std::int32_t MainSceneLoads() const { return _mainSceneLoads; }

private:
    void ProjectContextInstaller();
    void SingletonInstaller();
    void RegisterScenes();
    void MainScreenInstaller(Scene& scene);

    MainLoop& _loop;
    GameAppSettings _settings;
    ServiceContainer _container;
    std::vector<std::shared_ptr<MinerGenerator>> _generators;
    std::shared_ptr<BoundedHttpTransport> _requests;
    LocalSaveController* _localSave = nullptr;
    SaveManager* _saveManager = nullptr;
    GameController* _controller = nullptr;
    MinerManagerSystem* _minerManager = nullptr;
    LoadingScreenPresenter* _loading = nullptr;
    std::int32_t _mainSceneLoads = 0;
};

} // namespace idlerig
