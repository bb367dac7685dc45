#pragma once
// The driver of the main scene: mines every frame while playing, saves on a 2 s deferred tick, every
// 60 s and on request, refreshes the exchange rate every 300 s, pauses and resumes with the app
// (leave time, save, return reminder, offline earnings), gates the first-run tutorial and runs the
// bot tutorial, shows a ready contest reward, watches the connection and corrects a stale game state.
// One per load of the main scene; it owns its timers, subscriptions and routines, which end with it.
// Main thread only.

#include "engine/Routine.h"
#include "engine/Scenes.h"
#include "game/GameScreens.h"
#include "mining/GameState.h"
#include "reactive/ObservableValue.h"
#include "reactive/Subscription.h"

#include <functional>
#include <memory>

namespace idlerig {

class ApiInterface;
class GameNotifications;
class IMinerManager;
class MainLoop;
class MySceneManager;
class PlayerData;

class GameController {
public:
    static constexpr float DeferredSaveSeconds = 2.0F;
    static constexpr double PeriodicSaveSeconds = 60.0;
    static constexpr double RateRefreshSeconds = 300.0;
    // How long the tutorial's overlay must have been free before the bot tutorial starts.
    static constexpr double TutorialFreeSeconds = 0.5;
    // How long the bot tutorial may have no step on screen before the rest of it is skipped.
    static constexpr double LostTutorialStepSeconds = 3.0;

    GameController(MainLoop& loop, PlayerData& playerData, IMinerManager& minerManager,
                   MySceneManager& sceneManager, GameNotifications& notifications, ApiInterface& apiInterface,
                   GameScreens screens);
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;
    ~GameController();

    void Start();                  // the start-up steps, in order
    void Update(double deltaTime); // every frame
    void ForceSaveData();
    void TryGetOfflineEarningsForCurrentState();
    void Pause();
    void Resume();
    void Quit();
    float GetTutorShift(float screenWidth) const { return screenWidth / 1125.0F * 300.0F; }
    void PlayBtcParticle(float x, float y);
    // The developer shortcut of the P key: pause, reset the lines and open NextPlayground.
    void OnDeveloperResetKey();

    GameState currentGameState() const { return _currentGameState; }
    float timeBetweenSave() const { return _timeBetweenSave; }
    bool needSave() const { return _needSave.Value(); }
    bool inTutorial() const { return _inTutorial; }

private:
    void Save();
    void StartBotTutorialWhenFree(double deltaTime);
    void WatchBotTutorial(double deltaTime);
    void EndBotTutorial();
    void RunBotTutorial();
    void ApplyTutorialLocks(bool unlocked);
    Routine ShowRewardPopupAndClaim();
    std::string CurrentStateName() const;

    MainLoop& _loop;
    PlayerData& _playerData;
    IMinerManager& _minerManager;
    MySceneManager& _mySceneManager;
    GameNotifications& _notificationManager;
    ApiInterface& _apiInterface;
    GameScreens _screens;

    GameState _currentGameState = GameState::Paused;
    float _timeBetweenSave = 6.0F;
    bool _inTutorial = false;
    bool _botTutorialDue = false; // a bot is affordable; the bot tutorial waits for a free overlay
    double _tutorialFreeSeconds = 0;
    bool _botTutorialEnded = false;
    double _botTutorialStepMissing = 0; // seconds the running bot tutorial has had no step on screen
    ObservableValue<bool> _needSave{false};
    CompositeSubscription _subscriptions;
    std::unique_ptr<RoutineRunner> _routines;
};

} // namespace idlerig
