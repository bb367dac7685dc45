#pragma once
// The main screen's logic without its views, for the headless game: when the player data are ready
// it gives every generator its saved state and forwards each line's mined amounts to the wallet (as
// the miner cards do), applies the server's running boosters and warp cooldowns, asks for offline
// earnings, credits offline and warp results, and runs the auto-exchange every 5 s while it is on.
// One per load of the main scene; its subscriptions end with it. Main thread only.

#include "game/GameScreens.h"
#include "numbers/LargeNumber.h"
#include "reactive/Subscription.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace idlerig {

class ApiInterface;
class GameController;
class IMinerGenerator;
class IMinerManager;
class MainLoop;
class PlayerData;

class HeadlessPlayground final : public IPlaygroundScreen {
public:
    static constexpr double autoExchangeDuration = 5.0;

    HeadlessPlayground(MainLoop& loop, PlayerData& playerData, IMinerManager& minerManager,
                       std::vector<std::shared_ptr<IMinerGenerator>> generators, ApiInterface& apiInterface);

    void SetGameController(GameController* controller) { _gameController = controller; }
    void Start();

    void CalculateOfflineEarnings(std::int64_t timeToSkip, std::int64_t lastSaveTime) override;
    void PlayBtcParticle(float, float) override {}

    bool MinerStatesConfigured() const { return _minerStatesConfigured; }
    const LargeNumber& LastOfflineResult() const { return _lastOfflineResult; }
    std::int32_t WelcomeBackCount() const { return _welcomeBackCount; }

private:
    void CreateMinerViews();
    void OnOfflineResult(const LargeNumber& amount);

    MainLoop& _loop;
    PlayerData& _playerData;
    IMinerManager& _minerManager;
    std::vector<std::shared_ptr<IMinerGenerator>> _minerGenerators;
    ApiInterface& _apiInterface;
    GameController* _gameController = nullptr;
    bool _minerStatesConfigured = false;
    std::int64_t _lastTimeToSkip = 0;
    std::int32_t _welcomeBackCount = 0;
    LargeNumber _lastOfflineResult;
    CompositeSubscription _subscriptions;
    Subscription isDataReadyDisposable;
};

} // namespace idlerig
