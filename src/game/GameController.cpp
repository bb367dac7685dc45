#include "game/GameController.h"

#include "economy/PlayerData.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/SceneManager.h"
#include "engine/ServerTime.h"
#include "game/GameNotifications.h"
#include "mining/IMinerManager.h"
#include "net/ApiInterface.h"
#include "persistence/PlayerPrefsHelper.h"
#include "services/DevToDevManager.h"
#include "services/SoundManager.h"

namespace idlerig {

// Keeps references only, so the loop and the services must outlive the controller. Nothing is
// subscribed before Start, and the state is Paused until then, so an early Update mines nothing.
GameController::GameController(MainLoop& loop, PlayerData& playerData, IMinerManager& minerManager,
                               MySceneManager& sceneManager, GameNotifications& notifications,
                               ApiInterface& apiInterface, GameScreens screens)
    : _loop(loop), _playerData(playerData), _minerManager(minerManager), _mySceneManager(sceneManager),
      _notificationManager(notifications), _apiInterface(apiInterface), _screens(screens),
      _routines(std::make_unique<RoutineRunner>(loop)) {}

GameController::~GameController() {
    // The scene ends with a save still waiting for its tick when the game reloads within 2 s of a
    // purchase (a contest joined or left, a wrong state switched, a reset): write it now, or the
    // progress since the last save is lost. The miner manager outlives the controller in the scene.
    if (_needSave.Value())
        Save();
    // The callbacks hold this, so they are cut off before the members they use go away.
    _subscriptions.Dispose();
    _routines.reset();
}

// Gives an empty name while there is no reply or no user; callers then see a state other than
// "default".
std::string GameController::CurrentStateName() const {
    auto response = _playerData.GetLastUserResponse();
    return response && response->user ? response->user->current_state_name : std::string();
}

void GameController::Start() {
    _currentGameState = GameState::Playing;

    // A request waits for the next 2-second tick. Neither timer saves while the app is away: the
    // pause has saved, and a later save would move the last save time on and swallow the offline
    // earnings of the absence (a phone runs no timers then; a desktop window's loop goes on).
    _subscriptions += _loop.GetTimers().Interval(DeferredSaveSeconds, [this] {
        if (_needSave.Value() && _currentGameState == GameState::Playing) {
            Save();
            _needSave.Set(false);
        }
    });
    _subscriptions += _loop.GetTimers().Interval(PeriodicSaveSeconds, [this] {
        if (_currentGameState != GameState::Playing)
            return;
        Save();
        _needSave.Set(false);
    });
    _playerData.FetchExchangeRate();
    _subscriptions +=
        _loop.GetTimers().Interval(RateRefreshSeconds, [this] { _playerData.FetchExchangeRate(); });

    _subscriptions += _minerManager.onBoosterAppliedSubject().Subscribe(
        [this](const std::shared_ptr<FiniteBooster>& booster) {
            _notificationManager.OnBoosterApplied(booster);
        });
    _notificationManager.DismissAll();

    if (!PlayerPrefsHelper::IsTutorFinished()) {
        // A returning player on a new install (or one whose record holds a bot) has nothing left to
        // learn from it: the record is past what the tutorial teaches.
        if (CurrentStateName() != "default" || _playerData.IsPastTheTutorial()) {
            PlayerPrefsHelper::SaveTutorFinished();
        } else {
            ApplyTutorialLocks(false);
            DevToDevManager::SetEventWith(DevToDevKeys::tutorial_started);
        }
    }

    // The bot tutorial waits for the overlay to be free: started while another step shows (a player
    // who can afford a bot at once is still on the first steps), one of the two would replace the
    // other and its chain would never end.
    _subscriptions += _playerData.AutoBotBuyAvailable().Subscribe([this](const bool& available) {
        if (available && !PlayerPrefsHelper::IsTutorFinished() && CurrentStateName() == "default" &&
            !_inTutorial)
            _botTutorialDue = true;
    });

    _subscriptions += _apiInterface.internetConnectionStatus().Subscribe([this](const bool& connected) {
        if (!connected) {
            _screens.navigation->ShowNoInternetPopup(
                "No Internet Connection", "You don't have the internet connection or it is too low.",
                "RECONNECT", [this] { _playerData.TryToGetMe(); });
        } else if (_screens.navigation->IsNoInternetPopupShowing()) {
            _screens.navigation->ForceCloseNoInternetPopup();
        }
    });

    if (_playerData.CheckEventRewardIsReady())
        _routines->Start(ShowRewardPopupAndClaim());

    _subscriptions += _playerData.IsDataReady().Subscribe([this](const bool& ready) {
        if (ready && _playerData.CheckIsWrongState()) {
            _playerData.SwitchToState("default",
                                      [this] { _mySceneManager.LoadScene(Scenes::LoadingScene, true); });
        }
    });

    _subscriptions += _playerData.UserResponseSubject.Subscribe([this](const std::shared_ptr<UserResponse>&) {
        if (_playerData.CheckEventRewardIsReady() && !_screens.navigation->IsStackContainsReward())
            _routines->Start(ShowRewardPopupAndClaim());
    });

    if (SoundManager::instance)
        SoundManager::instance->PlayMainMusic();
    DevToDevManager::SetEventWith(DevToDevKeys::main_scene_loaded);
}

void GameController::ApplyTutorialLocks(bool unlocked) {
    _screens.topSidePanel->SetShown(unlocked);
    _screens.bottomPanel->EnableSideButtons(unlocked);
    _screens.bottomSidePanel->EnableModifier(unlocked);
    _screens.clickBooster->ShowHideBooster(unlocked);
    _screens.menuScreen->EnableHardTutorButtons(unlocked);
}

// Free means free for a moment: the main scene's first steps are shown by its screens on their
// first frames, after the controller has started.
void GameController::StartBotTutorialWhenFree(double deltaTime) {
    auto* overlay = _screens.tutorial;
    if (overlay && (overlay->StepShowing() || overlay->HoldsBetweenSteps()))
        _tutorialFreeSeconds = 0;
    else
        _tutorialFreeSeconds += deltaTime;
    if (!_botTutorialDue || _inTutorial)
        return;
    if (PlayerPrefsHelper::IsTutorFinished()) {
        _botTutorialDue = false;
        return;
    }
    if (_tutorialFreeSeconds < TutorialFreeSeconds)
        return;
    _botTutorialDue = false;
    _inTutorial = true;
    RunBotTutorial();
}

// The bot tutorial's steps follow each other within a second. When none has been on screen for
// longer (another step took its place, or its control went away with its screen), its chain has
// lost its listener: the rest of it is skipped, so the player is never held by an overlay that
// waits for a tap that cannot come, nor kept in a tutorial that cannot end.
void GameController::WatchBotTutorial(double deltaTime) {
    if (!_inTutorial || _botTutorialEnded || !_screens.tutorial)
        return;
    if (_screens.tutorial->StepShowing() && _screens.tutorial->StepReachable()) {
        _botTutorialStepMissing = 0;
        return;
    }
    _botTutorialStepMissing += deltaTime;
    if (_botTutorialStepMissing < LostTutorialStepSeconds)
        return;
    Log::Warning("the bot tutorial has had no step on screen for {} s; the rest of it is skipped",
                 LostTutorialStepSeconds);
    _screens.tutorial->Skip();
    EndBotTutorial();
}

void GameController::EndBotTutorial() {
    _botTutorialEnded = true;
    PlayerPrefsHelper::SaveTutorFinished();
    ApplyTutorialLocks(true);
    ForceSaveData();
}

void GameController::RunBotTutorial() {
    _screens.bottomPanel->ShowMenuTutor([this] {
        _screens.menuScreen->ShowBotsTutor([this] {
            _screens.botsScreen->ShowBuyBotTutor([this] {
                if (!_botTutorialEnded)
                    EndBotTutorial();
            });
        });
    });
}

void GameController::Update(double deltaTime) {
    _timeBetweenSave += static_cast<float>(deltaTime);
    StartBotTutorialWhenFree(deltaTime);
    WatchBotTutorial(deltaTime);
    if (_currentGameState == GameState::Playing)
        _minerManager.MineAll(static_cast<float>(deltaTime));
}

void GameController::OnDeveloperResetKey() {
    // Pausing first writes the progress before the lines are reset; the Paused state then keeps
    // both timers from saving the reset lines.
    Pause();
    _minerManager.ResetGenerators();
    _mySceneManager.LoadScene(Scenes::NextPlayground, true);
}

void GameController::Save() {
    _playerData.SaveCurrentData(_minerManager.GetMinersStateInfo());
}

// Writes at once if more than 2 s have passed since the last direct write, otherwise leaves it to
// the deferred tick. The counter starts at 6, so the first request is written directly; another
// 1.5 s later only sets the flag, and a burst of them ends in one write.
void GameController::ForceSaveData() {
    if (_timeBetweenSave > DeferredSaveSeconds) {
        _timeBetweenSave = 0;
        Save();
    } else {
        _needSave.Set(true);
    }
}

void GameController::Pause() {
    Log::Info("pause");
    PlayerPrefsHelper::SaveLeaveTime(ServerTime::UtcNowTotalSeconds);
    Save();
    // A flag left set would make the destructor save again during the absence and move the last
    // save time on.
    _needSave.Set(false);
    _notificationManager.ScheduleReturnReminder();
    _currentGameState = GameState::Paused;
}

void GameController::Resume() {
    _currentGameState = GameState::Playing;
    // The absence is measured on the server clock, so the earnings are worked out in the callback
    // of the clock's update, not right away.
    _playerData.UpdateServerTimer([this] { TryGetOfflineEarningsForCurrentState(); });
    _notificationManager.DismissAll();
}

void GameController::Quit() {
    Save();
    _needSave.Set(false);
}

// Zero means there is no save to count from. With a last save at 1000 and a server time of 4600,
// 3600 s are skipped; a clock level with or behind the save earns nothing.
void GameController::TryGetOfflineEarningsForCurrentState() {
    const std::int64_t lastSaveTime = _playerData.GetLastSaveTime();
    if (lastSaveTime == 0)
        return;
    const std::int64_t timeToSkip = static_cast<std::int64_t>(ServerTime::UtcNowTotalSeconds) - lastSaveTime;
    if (timeToSkip > 0)
        _screens.playground->CalculateOfflineEarnings(timeToSkip, lastSaveTime);
}

void GameController::PlayBtcParticle(float x, float y) {
    _screens.playground->PlayBtcParticle(x, y);
}

Routine GameController::ShowRewardPopupAndClaim() {
    co_await NextFrame();
    // Read after the frame's wait, so the newest reply is used; each link is tested again because
    // that reply may no longer hold a reward.
    auto response = _playerData.GetLastUserResponse();
    if (response && response->current_event && response->current_event->event_result &&
        response->current_event->event_result->reward) {
        auto result = response->current_event->event_result;
        result->reward->isInfo = false;
        // The popup receives only the reward, so the place is copied into it from the event
        // result.
        result->reward->place = result->place;
        _screens.navigation->ShowRewardPopup(result->reward);
    }
}

} // namespace idlerig
