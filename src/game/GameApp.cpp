/*
 * Builds the app's long-lived services into one container, then registers two scenes whose parts
 * are rebuilt at each load. Configuration and the data folder come first, since the services are
 * made from them; the HTTP transport follows, then the server client, the save helpers and finally
 * the player data that ties them together. Many services hold plain references to earlier ones, so
 * the order of construction and binding matters. The main scene's installer joins the app-wide
 * generators and player data to a new controller and hooks it to the loop's events. Raw pointers
 * to scene parts are cleared when that scene's subscriptions end.
 */
#include "game/GameApp.h"

#include "economy/PlayerData.h"
#include "engine/AppConfig.h"
#include "engine/AppPaths.h"
#include "engine/Clock.h"
#include "engine/DeviceInfo.h"
#include "engine/HttpTransport.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/PreferencesStore.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ServerTime.h"
#include "game/BoundedHttpTransport.h"
#include "game/GameController.h"
#include "game/GameNotifications.h"
#include "game/LoadingScreenPresenter.h"
#include "game/WindowedScreens.h"
#include "mining/MinerGenerator.h"
#include "mining/MinerManagerSystem.h"
#include "mining/SettingsSO.h"
#include "net/ApiInterface.h"
#include "net/ApiReceiptVerifier.h"
#include "net/BuildSettings.h"
#include "net/FCMHelper.h"
#include "net/FacebookManager.h"
#include "net/SimulatedGamesSignInService.h"
#include "net/SimulatedPushSdk.h"
#include "net/SimulatedSocialSdk.h"
#include "numbers/Utils.h"
#include "persistence/LocalSaveController.h"
#include "persistence/LocalStorageHelper.h"
#include "persistence/PlayerPrefsHelper.h"
#include "persistence/SaveManager.h"
#include "services/ApplovinManager.h"
#include "services/DevToDevFileSink.h"
#include "services/DevToDevManager.h"
#include "services/NotificationManager.h"
#include "services/Purchaser.h"
#include "services/SdlAudioOutput.h"
#include "services/SimulatedAdsService.h"
#include "services/SimulatedStore.h"
#include "services/SoundManager.h"
#include "services/SynthesizedSounds.h"

#include <cstdlib>
#include <stdexcept>

namespace idlerig {

namespace {
// Settings and the simulators' state that only the composition root needs.
struct AppBasics {
    std::shared_ptr<AppConfig> config;
    // Holds the hosts after the settings' base address has replaced them, so the services read the
    // final addresses from here.
    BuildSettings build;
    // The folder AppPaths gives after any override. The log, preferences, analytics, notifications
    // and store keys go under this one path, so a test that sets its own folder keeps them apart.
    std::filesystem::path dataFolder;
};
} // namespace

// The three installers must run in this order: the second resolves the basics and SettingsSO that
// the first binds, and the scene callbacks resolve services of both. No scene is opened here; that
// waits for Start().
GameApp::GameApp(MainLoop& loop, GameAppSettings settings) : _loop(loop), _settings(std::move(settings)) {
    // Checked before the installers run, so a missing screens object fails before the log is
    // opened or the process's default preferences store is replaced.
    if (!_settings.screens)
        throw std::invalid_argument("GameApp: no screens to build (GameAppSettings::screens is empty)");
    ProjectContextInstaller();
    SingletonInstaller();
    RegisterScenes();
}

GameApp::~GameApp() {
    // The scene's parts (the game controller's last save among them) end while the services they
    // use still live; the container ends the services newest first, the scene manager last.
    SceneManager().UnloadActiveScene();
    // Disposed only after the scene is gone: the controller's destructor writes a save that is
    // still due, and that save goes through PlayerData.
    _container.Resolve<PlayerData>()->Dispose();
    // The preferences outlive the app as the process's store: what the app set is on disk when it
    // ends, also without a quit (a test removes the data folder next).
    PreferencesStore::Default().Flush();
}

// The scene manager and the generators, one per designer line in list order.
void GameApp::ProjectContextInstaller() {
    auto basics = std::make_shared<AppBasics>();
    // The override must be set before DataFolder() is read on the next step; everything below
    // takes the folder from basics, not from the settings.
    if (!_settings.dataFolder.empty())
        AppPaths::SetDataFolder(_settings.dataFolder);
    basics->dataFolder = AppPaths::DataFolder();
    Log::OpenFile(basics->dataFolder);
    const auto configFile = _settings.configFile.empty() ? AppConfig::FindPath() : _settings.configFile;
    basics->config = std::make_shared<AppConfig>(AppConfig::Load(configFile));
    // The build settings are found from the root of the loaded configuration, so another config
    // file can bring another environment with it.
    basics->build = BuildSettings::Load(basics->config->Root());
    if (_settings.baseAddress) {
        auto& env = basics->build.environmentSettings;
        env.base_address = *_settings.baseAddress;
        env.price_api_host = *_settings.baseAddress;
        env.exchange_api_host = *_settings.baseAddress;
    }
    _container.BindInstance(basics);
    _container.BindInstance(basics->config); // screens read their settings from it

    // Set before the rate provider below is registered, because PlayerPrefsHelper reads stored
    // values and a later service may ask for them during its own start.
    PreferencesStore::SetDefault(std::make_shared<PreferencesStore>(basics->dataFolder / "preferences.json"));
    Utils::SetStoredRateProvider([] { return PlayerPrefsHelper::GetLastExchangeRate(); });

    _container.BindInstance(std::make_shared<MySceneManager>(_loop, _container));

    // The generators belong to the app, not to the main scene. A reload makes a new miner manager
    // over these same objects, so their state is not lost with the scene. Their order follows
    // settingsSO.miners, the list SaveManager also receives.
    const auto settingsSO = SettingsSO::Load(SettingsSO::DefaultAssetPath());
    for (const auto& minerSettings : settingsSO.miners)
        _generators.push_back(std::make_shared<MinerGenerator>(minerSettings, settingsSO.coreProtoSettings));
    _container.BindInstance(std::make_shared<SettingsSO>(settingsSO));
}

void GameApp::SingletonInstaller() {
    // This shared pointer also keeps the config and env references below valid for the whole
    // method.
    auto basics = _container.Resolve<AppBasics>();
    const auto& config = *basics->config;
    const auto& env = basics->build.environmentSettings;
    const bool fast = _settings.fastSimulators;
    Timers& timers = _loop.GetTimers();

    DeviceInfo::Settings deviceSettings;
    deviceSettings.appVersion = basics->build.versionInfo;
    _container.BindInstance(std::make_shared<DeviceInfo>(deviceSettings, basics->dataFolder));
    auto deviceInfo = _container.Resolve<DeviceInfo>();
    deviceInfo
        ->DeviceUniqueIdentifier(); // read now: a device_id that is no file stops the game before it plays

    auto analytics = std::make_shared<DevToDevManager>(
        std::make_shared<DevToDevFileSink>(basics->dataFolder / "analytics.jsonl"),
        DevToDevSettings{config.GetString("/devtodev/application_id", ""),
                         config.GetString("/devtodev/secret", "")});
    analytics->Start();
    _container.BindInstance(analytics);

    CurlHttpTransport::Settings transportSettings;
    transportSettings.connectTimeoutSeconds = _settings.connectTimeoutSeconds;
    transportSettings.totalTimeoutSeconds = _settings.totalTimeoutSeconds;
    // No reply of the game server or the price feed comes near this; a longer one is not read.
    transportSettings.maxBodyBytes = 4 * 1024 * 1024;
    // A transport handed in by the settings takes the place of libcurl, and the timeouts and the
    // body limit above then have no effect, as they belong to the curl transport alone.
    std::shared_ptr<IHttpTransport> transport = _settings.transport;
    if (!transport)
        transport = std::make_shared<CurlHttpTransport>(_loop, transportSettings);
    BoundedHttpTransport::Settings bounds;
    // Replies that change nothing the game shows or plays: uploads, leaderboards, banner and device
    // reports. (The tap booster starts on its reply, so its request is awaited like the others.)
    bounds.isBackground = [](const HttpRequest& request) {
        // Matches the end of the URL, so the host does not matter, but a query string after the
        // path makes a request count as awaited. A PUT is background whatever its URL. The view
        // points into the request and must not be kept past this call.
        const std::string_view url = request.url;
        return request.method == HttpMethod::Put || url.ends_with("/events/leaderboards") ||
               url.ends_with("/banners/show") || url.ends_with("/banners/click") ||
               url.ends_with("/devices/create");
    };
    // Kept under its own type because the in-flight counts are not part of what the container
    // hands out. The local transport was moved from here, so it is pointed at the wrapper before
    // anything else uses it; the services below thus share one set of counts.
    _requests = std::make_shared<BoundedHttpTransport>(_loop, std::move(transport), bounds);
    transport = _requests;
    _container.BindInstance(transport);

    SimulatedGamesSignInService::Settings signInSettings;
    if (fast)
        signInSettings.answerDelaySeconds = 0;
    auto gamesSignIn = std::make_shared<SimulatedGamesSignInService>(timers, signInSettings);
    _container.BindInstance(gamesSignIn);

    ApiInterface::Settings apiSettings;
    apiSettings.environment = env;
    apiSettings.appVersion = deviceInfo->AppVersion();
    // Passed as a function, so the client can read the token stored at the time it asks; a token
    // saved after the start-up needs no new client.
    apiSettings.playerToken = [] { return PlayerPrefsHelper::GetPlayersToken(); };
    apiSettings.deviceUniqueIdentifier = [deviceInfo] { return deviceInfo->DeviceUniqueIdentifier(); };
    // The client borrows the transport and the sign-in service by reference. Both are bound in the
    // container before it, and the container ends the newest first, so they outlive it.
    auto api = std::make_shared<ApiInterface>(_loop, *transport, *gamesSignIn, apiSettings);
    api->Start(); // the client's object starts with the app
    _container.BindInstance(api);

    SimulatedSocialSdk::Settings socialSettings;
    if (fast)
        socialSettings.initDelaySeconds = 0;
    auto facebook =
        std::make_shared<FacebookManager>(std::make_shared<SimulatedSocialSdk>(timers, socialSettings),
                                          [this](double scale) { _loop.SetTimeScale(scale); });
    _container.BindInstance(facebook);

    auto pushSdk = std::make_shared<SimulatedPushSdk>();
    _container.BindInstance(pushSdk);
    auto fcm =
        std::make_shared<FCMHelper>(*api, *pushSdk, _loop, [] { PlayerPrefsHelper::SavePushInitialized(); });
    _container.BindInstance(fcm);

    SimulatedAdsSettings adsSettings;
    if (fast) {
        adsSettings.initializeSeconds = 0;
        adsSettings.loadSeconds = 0;
    }
    auto ads = std::make_shared<SimulatedAdsService>(timers, adsSettings);
    _container.BindInstance(ads);
    auto applovin =
        std::make_shared<ApplovinManager>(ads, timers,
                                          ApplovinSettings{config.GetString("/applovin/sdk_key", ""),
                                                           config.GetString("/applovin/ad_unit_id", "")});
    _container.BindInstance(applovin);

    SimulatedStoreSettings storeSettings;
    // The store signs receipts with its own key, kept in the data folder (made on the first run).
    try {
        // A key that cannot be read or made does not stop the game: the exception is logged,
        // signingKey keeps its default, and the store is still built.
        storeSettings.signingKey =
            SimulatedStoreKey::LoadOrCreate(SimulatedStoreKey::PrivateFileIn(basics->dataFolder),
                                            SimulatedStoreKey::PublicFileIn(basics->dataFolder));
    } catch (const std::exception& error) {
        Log::Error("Store: {}; its receipts carry no signature", error.what());
    }
    if (fast) {
        storeSettings.initializeSeconds = 0;
        storeSettings.purchaseSeconds = 0;
    }
    // The store's own price list of the gem packs, as a store console would hold it (US cents).
    if (config.Has("/store/catalogue"))
        for (const auto& [sku, cents] : config.At("/store/catalogue").items())
            storeSettings.catalogue[sku] = cents.get<std::int32_t>();
    // Built after the delays and the price list are filled in, since the store gets its settings
    // only here. Without "/store/catalogue" in the configuration the settings' own catalogue stays
    // as it is.
    auto store = std::make_shared<SimulatedStore>(timers, storeSettings);
    _container.BindInstance(store);
    auto purchaser =
        std::make_shared<Purchaser>(store, std::make_shared<ApiReceiptVerifier>(*api), facebook, timers);
    _container.BindInstance(purchaser);

    NotificationManagerSettings notificationSettings;
    notificationSettings.file = basics->dataFolder / "notifications.json";
    auto notifications = std::make_shared<NotificationManager>(timers, notificationSettings);
    notifications->Initialize(
        {NotificationChannel{"channel_id", "Default Channel", "Generic notifications"}});
    _container.BindInstance(notifications);

    auto localStorage = std::make_shared<LocalStorageHelper>(
        *transport, env.MainEndpoint(),
        [deviceInfo] { return deviceInfo->InternetReachability() != NetworkReachability::NotReachable; },
        basics->dataFolder);
    _container.BindInstance(localStorage);
    auto localSave = std::make_shared<LocalSaveController>(
        _loop, localStorage, LocalSaveController::PassPhrase(config), basics->dataFolder);
    _container.BindInstance(localSave);
    // A borrowed pointer for the waiting checks; the container owns the object, so it stays valid
    // as long as the app. The same holds for _saveManager below.
    _localSave = localSave.get();
    auto saveManager =
        std::make_shared<SaveManager>(*api, *localSave, _container.Resolve<SettingsSO>()->miners);
    _container.BindInstance(saveManager);
    _saveManager = saveManager.get();

    // The clips are synthesised once per process (the music takes a while) and shared after that.
    static const SoundClips clips = [] {
        SoundClips made;
        made.click = std::make_shared<AudioClip>(SynthesizeClick());
        made.buyRig = std::make_shared<AudioClip>(SynthesizeBuyRig());
        made.buyRigNew = std::make_shared<AudioClip>(SynthesizeBuyRigNew());
        made.exchange = std::make_shared<AudioClip>(SynthesizeExchange());
        made.menu_clicked = std::make_shared<AudioClip>(SynthesizeMenuClicked());
        made.MainMusic = std::make_shared<AudioClip>(SynthesizeMainMusic());
        return made;
    }();
    // Must come before the SDL output is made, as SDL reads this variable when it starts its
    // audio. The last argument, 0, keeps a driver already chosen in the environment.
    if (!_settings.audio)
        setenv("SDL_AUDIODRIVER", "dummy", 0); // silent, without a device
    std::shared_ptr<IAudioOutput> audioOutput = std::make_shared<SdlAudioOutput>();
    auto sound =
        std::make_shared<SoundManager>(_loop, audioOutput, clips,
                                       SoundSwitches{[] { return PlayerPrefsHelper::IsSoundEnabled(); },
                                                     [] { return PlayerPrefsHelper::IsMusicEnabled(); }});
    sound->Awake();
    _container.BindInstance(sound);

    // Copies the pointers, not the generators: PlayerData sees them through the interface, while
    // the miner manager of each main scene works on the same objects.
    std::vector<std::shared_ptr<IMinerGenerator>> generators(_generators.begin(), _generators.end());
    auto playerData = std::make_shared<PlayerData>(*api, *saveManager, *fcm, *applovin, generators,
                                                   *purchaser, *localStorage, *facebook, _loop);
    // In fast-forward many seconds of game time can pass within one real second, so the server
    // clock is given a steady real-time source instead of following the frames.
    if (_settings.fastForward)
        playerData->KeepServerClockToRealTime([clock = SteadyClock()] { return clock.Now(); });
    // Bound last because it uses the services above by reference; ending newest first, the
    // container releases it before them.
    _container.BindInstance(playerData);
}

void GameApp::RegisterScenes() {
    auto& manager = SceneManager();
    manager.RegisterScene(Scenes::LoadingScene, [this](Scene& scene) {
        ILoadingScreenView& view = _settings.screens->InstallLoadingScene(*this, scene);
        auto presenter = scene.AddComponent(
            std::make_shared<LoadingScreenPresenter>(_loop, view, _container.Resolve<DeviceInfo>().get()));
        presenter->Construct(Player(), SceneManager());
        // A borrowed pointer to a part the scene owns; the subscription below clears it, so
        // Loading() gives null once the scene has ended.
        _loading = presenter.get();
        scene.Subscriptions() += Subscription([this] { _loading = nullptr; });
        // Posted instead of called, so the scene is set up before the presenter starts. The lambda
        // holds a shared pointer, which keeps the presenter alive until the posted call has run.
        _loop.Post([presenter] { presenter->Start(); });
    });

    manager.RegisterScene(Scenes::MainScene, [this](Scene& scene) { MainScreenInstaller(scene); });
}

// Once per load of the main scene: its miner manager, its screens (views and presenters, with the
// scene's registrations), the game controller that drives them, all owned by the scene and ended
// with it.
void GameApp::MainScreenInstaller(Scene& scene) {
    // Counted on entry, so a load whose set-up throws is counted too.
    ++_mainSceneLoads;
    auto settingsSO = _container.Resolve<SettingsSO>();
    // Added to the scene before the controller, which must stay so: the controller's destructor
    // may still save, and reads the miners' state from this manager.
    auto minerManager = scene.AddComponent(
        std::make_shared<MinerManagerSystem>(settingsSO->coreProtoSettings, _generators, _loop));
    // Screens and controller need each other, so the set-up has two steps: the views are made
    // first and handed to the controller, then ConstructMainScene gives the screens the finished
    // controller.
    const GameScreens gameScreens = _settings.screens->InstallMainScene(*this, scene, *minerManager);
    auto notifications = scene.AddComponent(std::make_shared<GameNotifications>(
        Notifications(), [] { return static_cast<std::int64_t>(ServerTime::UtcNowTotalSeconds); }));
    auto controller = scene.AddComponent(std::make_shared<GameController>(
        _loop, Player(), *minerManager, SceneManager(), *notifications, Api(), gameScreens));
    _settings.screens->ConstructMainScene(*controller);

    _controller = controller.get();
    _minerManager = minerManager.get();
    // The loop's callbacks below hold a raw controller pointer. They are tied to the scene's
    // subscriptions so that they end with it and no later frame calls a controller that is gone.
    auto& subs = scene.Subscriptions();
    subs += Subscription([this] {
        _controller = nullptr;
        _minerManager = nullptr;
    });
    subs += _loop.OnUpdate([controller = controller.get()](double dt) { controller->Update(dt); });
    subs += _loop.OnBackground([controller = controller.get()] { controller->Pause(); });
    subs += _loop.OnReturn([controller = controller.get()] { controller->Resume(); });
    subs += _loop.OnQuit([controller = controller.get()] { controller->Quit(); });
    // After the controller's pause and quit saves, which set preferences (the leave time).
    subs += PreferencesStore::Default().FlushOnPauseAndQuit(_loop);
    // Comes last, once the screens have their controller and the loop's events are connected,
    // because starting can already show popups, lock buttons and request a reload.
    controller->Start();
}

void GameApp::Start() {
    SceneManager().LoadScene(Scenes::LoadingScene);
}

// Counts background requests as well. While only a leaderboard report is in flight this gives 1,
// yet IsWaitingForOutside() is false and HasOutsideWorkPending() is true.
std::size_t GameApp::RequestsInFlight() const {
    return _requests->InFlight();
}

// Background requests are left out on purpose: waiting for them would hold up fast-forwarded game
// time for replies that do not change play.
bool GameApp::IsWaitingForOutside() const {
    return _requests->AwaitedInFlight() > 0 || _localSave->PendingFileTasks() > 0;
}

// Wider than IsWaitingForOutside(): it takes in background requests and the save manager's pending
// uploads, so a quit that waits on it does not cut off a save on its way to the server.
bool GameApp::HasOutsideWorkPending() const {
    return _requests->InFlight() > 0 || _localSave->PendingFileTasks() > 0 ||
           _saveManager->PendingUploads() > 0;
}

// All three conditions are needed: during a reload the main scene can still be the current one
// while the next is loading, and the controller is null until its installer has made it. The cast
// is there because SceneManager() is not const.
bool GameApp::InMainScene() const {
    auto& manager = const_cast<GameApp*>(this)->SceneManager();
    return manager.IsScene(Scenes::MainScene) && !manager.isSceneLoading && _controller != nullptr;
}

// This and the accessors below look the service up in the container at each call. They work only
// once the installers have bound it, and the reference is good only while the app lives.
PlayerData& GameApp::Player() {
    return *_container.Resolve<PlayerData>();
}
ApiInterface& GameApp::Api() {
    return *_container.Resolve<ApiInterface>();
}
MySceneManager& GameApp::SceneManager() {
    return *_container.Resolve<MySceneManager>();
}
Purchaser& GameApp::Store() {
    return *_container.Resolve<Purchaser>();
}
SimulatedStore& GameApp::StoreSimulator() {
    return *_container.Resolve<SimulatedStore>();
}
SimulatedAdsService& GameApp::AdsSimulator() {
    return *_container.Resolve<SimulatedAdsService>();
}
NotificationManager& GameApp::Notifications() {
    return *_container.Resolve<NotificationManager>();
}

} // namespace idlerig
