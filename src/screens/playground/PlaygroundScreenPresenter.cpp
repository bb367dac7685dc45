/*
 * Start subscribes to the mining results, then builds the cards at once or waits for the
 * data-ready signal. CreateMinerViews gives each generator its saved state before its card exists,
 * restores boosters and cooldowns, and only then asks for offline earnings. Their amount arrives
 * in OnOfflineResult, which credits and saves it before choosing between the welcome-back popup, a
 * house ad or nothing. Callbacks handed to the loop or the network hold a weak reference to _alive
 * and check it before they touch the screen. Construct must run before Start, which uses the
 * services at once.
 */
#include "screens/playground/PlaygroundScreenPresenter.h"

#include "economy/CustomAdData.h"
#include "economy/PlayerData.h"
#include "engine/Log.h"
#include "engine/ServerTime.h"
#include "game/GameController.h"
#include "mining/IMinerGenerator.h"
#include "mining/IMinerManager.h"
#include "net/ApiInterface.h"
#include "persistence/LocalStorageHelper.h"
#include "persistence/PlayerPrefsHelper.h"
#include "screens/common/Tutorial.h"
#include "screens/common/WelcomeBackData.h"
#include "screens/main/MainSceneParts.h"
#include "ui/NavigationSystem.h"
#include "ui/ParticleSystem.h"
#include "ui/UiScene.h"
#include "ui/View.h"

namespace idlerig {

// The services are kept as plain pointers and must outlive the screen; only the generators are
// shared. The order of the generators fixes the order of the cards.
void PlaygroundScreenPresenter::Construct(PlayerData& playerData, IMinerManager& minerManager,
                                          std::vector<std::shared_ptr<IMinerGenerator>> minerGenerator,
                                          MinerPresenter::Factory& minerFactory,
                                          NavigationSystem& navigationSystem, GameController& gameController,
                                          ITutorScreenController& tutorScreenController,
                                          ApiInterface& apiInterface,
                                          LocalStorageHelper& localStorageHelper) {
    _playerData = &playerData;
    _minerManager = &minerManager;
    _minerGenerators = std::move(minerGenerator);
    _minerFactory = &minerFactory;
    _navigationSystem = &navigationSystem;
    _gameController = &gameController;
    _tutorScreenController = &tutorScreenController;
    _apiInterface = &apiInterface;
    _localStorageHelper = &localStorageHelper;
}

void PlaygroundScreenPresenter::Start() {
    _routines = std::make_unique<RoutineRunner>(Scene().Loop());
    // Subscribed before CreateMinerViews can run, because that asks for the offline earnings and
    // the result needs a listener by then.
    _subscriptions += _minerManager->GetOfflineMinedResult().Subscribe(
        [this](const LargeNumber& amount) { OnOfflineResult(amount); });
    // A time-warp result is credited and saved like an offline one, but it opens no popup and asks
    // for no ad.
    _subscriptions += _minerManager->GetSkipMinedResult().Subscribe([this](const LargeNumber& amount) {
        _playerData->AddMinedAmount(amount);
        _gameController->ForceSaveData();
    });
    if (_playerData->IsDataReady().Value()) {
        CreateMinerViews();
        return;
    }
    // CreateMinerViews disposes this very subscription, so the work is posted to the loop instead
    // of being done inside the subscription's own callback.
    isDataReadyDisposable = _playerData->IsDataReady().Subscribe([this](const bool& ready) {
        if (ready && !_minerStatesConfigured)
            Scene().Loop().Post([this, alive = std::weak_ptr<int>(_alive)] {
                // The screen may be gone by the time the posted call runs; the expired reference
                // then stops it from touching a dead object.
                if (!alive.expired())
                    CreateMinerViews();
            });
    });
}

void PlaygroundScreenPresenter::CreateMinerViews() {
    // Two ready signals could each post a call before the first one has run; the second call ends
    // here and adds no duplicate cards.
    if (_minerStatesConfigured)
        return;
    View& list = GetView().Scene().Get("MinersRoot");
    for (std::size_t i = 0; i < _minerGenerators.size(); ++i) {
        auto& generator = _minerGenerators[i];
        // The state is set first because Create hands the generator to the card, which should find
        // the saved state and not an empty one.
        generator->SetState(_playerData->getStateForMinerType(generator->GetMinerType()));
        auto card = _minerFactory->Create(generator);
        card->GetView().SetParent(list);
        card->GetView().SetSiblingIndex(static_cast<int>(i));
        // The plain pointer has to be taken before the handle is moved into _cards, since a
        // moved-from handle is null.
        _minerPresenters.push_back(card.get());
        _cards.push_back(std::move(card));
        _minerStatesConfigured = true;
    }
    _playerData->CheckUpgradeAvailable();
    _playerData->CheckBotsAvailable();

    // Multipliers are applied again, while a time warp only gets its cooldown back: the time it
    // skipped is not mined a second time. With the clock at 1000, a cooldown value of 1600 is
    // started and one of 900 is passed over. Other booster types are ignored.
    for (const auto& owned : _playerData->GetAvailableBoosters()) {
        if (!owned)
            continue;
        const auto type = owned->GetBoosterType();
        if (type == BoosterType::multiplier) {
            _minerManager->ApplyFiniteBooster(owned->ParseToFiniteBooster());
        } else if (type == BoosterType::timeskip) {
            auto warp = owned->ParseToWarp();
            if (warp->cooldown > ServerTime::UtcNowTotalSeconds)
                _minerManager->StartWarpCooldown(warp);
        }
    }
    // Asked for after the states and boosters are in place, so the earnings are not worked out
    // from generators without their saved state.
    _gameController->TryGetOfflineEarningsForCurrentState();
    isDataReadyDisposable.Dispose();

    auto user = _playerData->GetLastUserResponse();
    // The tutorial needs both an unfinished local flag and a server state named "default". A
    // player whose server state has another name is not sent through it, even if this device has
    // no record of finishing; a missing response counts as not default.
    const bool defaultState = user && user->user && user->user->current_state_name == "default";
    if (!PlayerPrefsHelper::IsTutorFinished() && defaultState)
        StartTutorialFirstPhase();
}

void PlaygroundScreenPresenter::CalculateOfflineEarnings(std::int64_t timeToSkip, std::int64_t lastSaveTime) {
    if (!_minerStatesConfigured)
        return;
    // Stored before the mining call, because OnOfflineResult reads it and may be reached from
    // within that call.
    _lastTimeToSkip = timeToSkip;
    _minerManager->MineIdleEarnings(timeToSkip, lastSaveTime);
    Log::Info("time to skip {}", timeToSkip);
}

void PlaygroundScreenPresenter::OnOfflineResult(const LargeNumber& amount) {
    _lastOfflineResult = amount;
    // Credited and saved first, so the amount does not depend on which popup follows, if any.
    _playerData->AddMinedAmount(amount);
    _gameController->ForceSaveData();
    bool anyAuto = false;
    for (const auto& generator : _minerGenerators)
        anyAuto = anyAuto || generator->IsAutoMiner();
    // The popup needs a connection, at least one automatic line and a skipped time above 60: a
    // value of 60 shows nothing, 61 does.
    if (_apiInterface->internetConnectionStatus().Value() && _lastTimeToSkip > 60 && anyAuto) {
        WelcomeBackData data;
        data.minedOffline = amount;
        data.timeSpent = _lastTimeToSkip;
        _navigationSystem->ShowWelcomeBackPopup(std::any(data));
        return;
    }
    // Reached when the popup was not due. No ad is requested during the tutorial or while an ad
    // banner is already in the navigation stack.
    if (PlayerPrefsHelper::IsTutorFinished() && !_navigationSystem->IsInStackAdBanner())
        RequestHouseAd();
}

void PlaygroundScreenPresenter::RequestHouseAd() {
    // Stays true through both the banner request and the picture load; an empty answer, an error
    // or the end of the load clears it.
    _houseAdPending = true;
    _apiInterface->GetBanner(
        [this, alive = std::weak_ptr<int>(_alive)](std::shared_ptr<BannerResponse> answer) {
            if (alive.expired())
                return;
            if (!answer || !answer->banner || answer->banner->image.empty()) {
                _houseAdPending = false;
                return;
            }
            const auto& banner = *answer->banner;
            // The banner dies with the answer when this callback returns, so LoadHouseAd takes its
            // strings by value and keeps them in its own frame.
            _routines->Start(LoadHouseAd(banner.id, banner.image, banner.name, banner.url));
        },
        [this, alive = std::weak_ptr<int>(_alive)](const ErrorData& error) {
            Log::Error("{}", error.Message);
            if (!alive.expired())
                _houseAdPending = false;
        });
}

Routine PlaygroundScreenPresenter::LoadHouseAd(std::int32_t id, std::string image, std::string name,
                                               std::string url) {
    // The image cache may answer later than its routine ends (a fetch of the same address already
    // runs), so the answer goes to a state this routine shares, not to its own frame.
    struct Answer {
        std::shared_ptr<const Picture> picture;
        bool arrived = false;
    };
    auto answer = std::make_shared<Answer>();
    PictureCallback received = [answer](std::shared_ptr<const Picture> p) {
        answer->picture = std::move(p);
        answer->arrived = true;
    };
    // Started on the loop's own runner, not on _routines, so the load does not stop when the
    // screen's routines do. Its callback touches nothing but the shared answer.
    Scene().Loop().Routines().Start(_localStorageHelper->loadSpriteImage(image, received, ""));
    std::function<bool()> arrived = [answer] { return answer->arrived; };
    co_await WaitUntil(arrived);
    const auto picture = answer->picture;
    // Cleared before the picture is checked, so a load without a picture also ends the pending
    // state.
    _houseAdPending = false;
    if (!picture)
        co_return;
    auto data = std::make_shared<CustomAdData>();
    data->Id = id;
    data->Sprite = picture;
    data->Title = name;
    data->Url = url;
    // Show gets an empty argument, so the ad's data must be in PlayerData before the screen opens.
    _playerData->SetCustomAdData(data);
    _navigationSystem->Show(_navigationSystem->customAdScreen, std::any(), false);
}

void PlaygroundScreenPresenter::StartTutorialFirstPhase() {
    // Automatic exchange is off during the tutorial because one of its steps has the player
    // exchange by hand; the last step turns it on again.
    _playerData->SetAutoExchange(false);
    PlayerPrefsHelper::SaveAutoExchange(false);
    if (_minerPresenters.empty())
        return;
    MinerPresenter* first = _minerPresenters.front();
    first->ShowActivateMinerTutor();
    _tutorScreenController->SetIsHardTutorial(true);
    // The steps run as a chain of callbacks: mining taps on the first card, the exchange in the
    // header, then buying a rig on the same card. Only the end of the last step lifts the hard
    // tutorial.
    first->onActivateTutorFinished = [this, first] {
        _headerPresenter->ShowTutorExchange([this, first] {
            first->ShowBuyRigTutor([this] {
                _tutorScreenController->SetIsHardTutorial(false);
                _playerData->SetAutoExchange(true);
                PlayerPrefsHelper::SaveAutoExchange(true);
                _bottomSide->ForceTogleAutoExchange();
            });
        });
    };
}

void PlaygroundScreenPresenter::PlayBtcParticle(float x, float y) {
    if (btcParticles.empty())
        return;
    // The index moves on before use, so with four bursts and a start at 0 the order is 1, 2, 3, 0.
    // The empty check above also guards this modulo against zero.
    freeParticleIndex = (freeParticleIndex + 1) % btcParticles.size();
    ParticleSystem* burst = btcParticles[freeParticleIndex];
    burst->GetView().SetWorldPosition({x, y});
    // Rewound first, so an emitter whose last burst is still playing starts again from the
    // beginning.
    burst->Rewind();
    burst->Play();
}

void PlaygroundScreenPresenter::Update(double) {
    if (Scene().GetKeyDown(Key::T) && _tutorScreenController)
        _tutorScreenController->SetIsHardTutorial(false);
}

} // namespace idlerig
