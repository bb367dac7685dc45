/*
 * Does the playground screen's work without drawing: it gives each generator its saved state,
 * credits what is mined to PlayerData and puts the owned boosters back into effect. Set-up waits
 * until the player data is ready and runs once. Offline earnings go out through
 * CalculateOfflineEarnings to the miner manager, and the amount comes back through the
 * subscription to OnOfflineResult. The game controller is optional here; without it, amounts are
 * credited but no save is requested.
 */
#include "game/HeadlessPlayground.h"

#include "economy/PlayerData.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ServerTime.h"
#include "game/GameController.h"
#include "mining/IMinerGenerator.h"
#include "mining/IMinerManager.h"
#include "net/ApiInterface.h"
#include "persistence/PlayerPrefsHelper.h"

namespace idlerig {

HeadlessPlayground::HeadlessPlayground(MainLoop& loop, PlayerData& playerData, IMinerManager& minerManager,
                                       std::vector<std::shared_ptr<IMinerGenerator>> generators,
                                       ApiInterface& apiInterface)
    : _loop(loop), _playerData(playerData), _minerManager(minerManager),
      _minerGenerators(std::move(generators)), _apiInterface(apiInterface) {}

void HeadlessPlayground::Start() {
    // Subscribed before the set-up below, which may already ask for offline earnings whose result
    // arrives here.
    _subscriptions += _minerManager.GetOfflineMinedResult().Subscribe(
        [this](const LargeNumber& amount) { OnOfflineResult(amount); });
    _subscriptions += _minerManager.GetSkipMinedResult().Subscribe([this](const LargeNumber& amount) {
        _playerData.AddMinedAmount(amount);
        if (_gameController)
            _gameController->ForceSaveData();
    });
    // The bottom side panel's switch: kept in the preferences, run by the header every 5 s.
    _playerData.SetAutoExchange(PlayerPrefsHelper::IsAutoExchange());
    _subscriptions += _loop.GetTimers().Interval(autoExchangeDuration, [this] {
        if (_playerData.IsAutoExchange().Value())
            _playerData.ExchangeCurrentBitcoins();
    });

    if (_playerData.IsDataReady().Value()) {
        CreateMinerViews();
    } else {
        isDataReadyDisposable = _playerData.IsDataReady().Subscribe([this](const bool& ready) {
            // Posted to the loop because CreateMinerViews disposes this very subscription, which
            // should not happen inside its own callback. Should several calls get posted, the
            // configured flag lets only the first do the work.
            if (ready && !_minerStatesConfigured)
                _loop.Post([this] { CreateMinerViews(); });
        });
    }
}

void HeadlessPlayground::CreateMinerViews() {
    if (_minerStatesConfigured)
        return;
    for (auto& generator : _minerGenerators) {
        generator->SetState(_playerData.getStateForMinerType(generator->GetMinerType()));
        // What a line's card does with every amount its generator mines.
        _subscriptions += generator->GetMinedAmount().SubscribeToChanges(
            [this](const LargeNumber& amount) { _playerData.AddMinedAmount(amount); });
    }
    // CalculateOfflineEarnings returns at once while this is false, so it must be set before the
    // earnings are asked for below.
    _minerStatesConfigured = true;
    _playerData.CheckUpgradeAvailable();
    _playerData.CheckBotsAvailable();

    for (auto& owned : _playerData.GetAvailableBoosters()) {
        if (!owned)
            continue;
        auto type = owned->GetBoosterType();
        if (!type || !owned->GetStatus()) {
            Log::Warning("Owned item {} skipped: type \"{}\", status \"{}\"", owned->id, owned->booster_type,
                         owned->status);
            continue;
        }
        if (type == BoosterType::multiplier) {
            _minerManager.ApplyFiniteBooster(owned->ParseToFiniteBooster());
        } else if (type == BoosterType::timeskip) {
            auto warp = owned->ParseToWarp();
            // The cooldown is an end time on the server clock, not a length: one of 5000 is
            // resumed at 4000 but not at 5000. The warp itself is not run again.
            if (warp->cooldown > ServerTime::UtcNowTotalSeconds)
                _minerManager.StartWarpCooldown(warp);
        }
    }
    // Comes after the boosters, so the miner manager already holds them when it works out the
    // absence.
    if (_gameController)
        _gameController->TryGetOfflineEarningsForCurrentState();
    isDataReadyDisposable.Dispose();

    auto user = _playerData.GetLastUserResponse();
    // Without a reply or a user this is false, and the tutorial step is skipped.
    const bool defaultState = user && user->user && user->user->current_state_name == "default";
    if (!PlayerPrefsHelper::IsTutorFinished() && defaultState) {
        // The first tutorial phase: three taps on the first line, the exchange and the first rig,
        // then auto-exchange is switched on. A headless player goes straight to its end.
        Log::Info("Tutorial: first phase");
        _playerData.SetAutoExchange(true);
        // Stored as well as set, because Start reads the switch back from the preferences at the
        // next load.
        PlayerPrefsHelper::SaveAutoExchange(true);
    }
}

void HeadlessPlayground::CalculateOfflineEarnings(std::int64_t timeToSkip, std::int64_t lastSaveTime) {
    if (!_minerStatesConfigured)
        return;
    // Kept before the call, as OnOfflineResult reads it and the result may be published while
    // MineIdleEarnings is still running.
    _lastTimeToSkip = timeToSkip;
    _minerManager.MineIdleEarnings(timeToSkip, lastSaveTime);
    Log::Info("time to skip {}", timeToSkip);
}

// The amount is credited and a save requested in every case; only the welcome-back count has
// conditions.
void HeadlessPlayground::OnOfflineResult(const LargeNumber& amount) {
    _lastOfflineResult = amount;
    _playerData.AddMinedAmount(amount);
    if (_gameController)
        _gameController->ForceSaveData();
    bool anyAuto = false;
    for (auto& generator : _minerGenerators)
        anyAuto = anyAuto || generator->IsAutoMiner();
    // Needs a connection, at least one automatic line and more than 60 s away: 60 does not count,
    // 61 does.
    if (_apiInterface.internetConnectionStatus().Value() && _lastTimeToSkip > 60 && anyAuto) {
        ++_welcomeBackCount;
        Log::Info("Welcome back: {} BTC mined in {} s", amount.ToString(), _lastTimeToSkip);
    }
}

} // namespace idlerig
