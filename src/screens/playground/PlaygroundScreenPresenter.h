#pragma once
// The main screen: the list of miner cards, one per line in generator order, made once the player
// data are ready (every generator first gets its saved state). It applies the boosters the server
// lists as running and the warp cooldowns not yet over, asks the game controller for the offline
// earnings, credits offline and time-warp results to the BTC balance, opens the welcome-back popup
// after an absence (or fetches a house ad), plays the cards' BTC bursts and runs the first
// tutorial phase of a new player. A component on the playground's view; its subscriptions and
// routines end with it. Main thread only.

#include "engine/Routine.h"
#include "game/GameScreens.h"
#include "numbers/LargeNumber.h"
#include "reactive/Subscription.h"
#include "screens/miner/MinerPresenter.h"
#include "ui/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace idlerig {

class ApiInterface;
class GameController;
class IMinerGenerator;
class IMinerManager;
class IPlaygroundBottomSide;
class IPlaygroundHeader;
class ITutorScreenController;
class LocalStorageHelper;
class NavigationSystem;
class ParticleSystem;
class PlayerData;

class PlaygroundScreenPresenter : public Component, public IPlaygroundScreen {
public:
    // Settings of the screen.
    IPlaygroundHeader* _headerPresenter = nullptr;
    IPlaygroundBottomSide* _bottomSide = nullptr;
    std::vector<ParticleSystem*> btcParticles;
    std::size_t freeParticleIndex = 0;

    void Construct(PlayerData& playerData, IMinerManager& minerManager,
                   std::vector<std::shared_ptr<IMinerGenerator>> minerGenerator,
                   MinerPresenter::Factory& minerFactory, NavigationSystem& navigationSystem,
                   GameController& gameController, ITutorScreenController& tutorScreenController,
                   ApiInterface& apiInterface, LocalStorageHelper& localStorageHelper);

    void CalculateOfflineEarnings(std::int64_t timeToSkip, std::int64_t lastSaveTime) override;
    void PlayBtcParticle(float x, float y) override; // window pixels, y up

    const std::vector<MinerPresenter*>& MinerPresenters() const { return _minerPresenters; }
    bool MinerStatesConfigured() const { return _minerStatesConfigured; }
    const LargeNumber& LastOfflineResult() const { return _lastOfflineResult; }
    // Whether a house ad was asked for and has neither shown nor come to nothing yet.
    bool HouseAdPending() const { return _houseAdPending; }

protected:
    void Start() override;
    void Update(double dt) override;

private:
    void CreateMinerViews();
    void OnOfflineResult(const LargeNumber& amount);
    void RequestHouseAd();
    Routine LoadHouseAd(std::int32_t id, std::string image, std::string name, std::string url);
    void StartTutorialFirstPhase();

    std::vector<std::shared_ptr<IMinerGenerator>> _minerGenerators;
    IMinerManager* _minerManager = nullptr;
    PlayerData* _playerData = nullptr;
    MinerPresenter::Factory* _minerFactory = nullptr;
    std::vector<MinerPresenter*> _minerPresenters;
    std::vector<std::shared_ptr<MinerPresenter>> _cards; // the factory's handles
    Subscription isDataReadyDisposable;
    bool _minerStatesConfigured = false;
    bool _houseAdPending = false;
    std::int64_t _lastTimeToSkip = 0;
    LargeNumber _lastOfflineResult;
    NavigationSystem* _navigationSystem = nullptr;
    GameController* _gameController = nullptr;
    ITutorScreenController* _tutorScreenController = nullptr;
    ApiInterface* _apiInterface = nullptr;
    LocalStorageHelper* _localStorageHelper = nullptr;
    CompositeSubscription _subscriptions;
    std::unique_ptr<RoutineRunner> _routines;
    std::shared_ptr<int> _alive = std::make_shared<int>(0); // callbacks that outlive the screen check it
};

} // namespace idlerig
