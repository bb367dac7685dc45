#pragma once
// The card of one mining line on the playground: the locked face (unlock price and button) or the
// owned face (device picture, rig count and next milestone, profit per cycle, cycle or remaining
// time, progress bar or the running bar of fast bot lines, the buy button with the buy modifier's
// count and price). The card is where the player taps to mine, buys rigs and unlocks the line, and
// it forwards every amount its line mines into the BTC balance. It also shows the first tutorial
// steps that point at it. A component on the card's view (MinerCardView builds the template);
// cards come from MinerPresenterPool, one per generator, and live as long as the main scene.
// Owns its subscriptions and routines. Main thread only.

#include "di/ServiceContainer.h"
#include "economy/BuyRigModifier.h"
#include "engine/Routine.h"
#include "numbers/LargeNumber.h"
#include "reactive/Subscription.h"
#include "ui/Component.h"
#include "ui/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace idlerig {

class Animator;
class AutobarAnim;
class Button;
class CanvasGroup;
class GameController;
class IMinerGenerator;
class ITutorScreenController;
class Image;
class MinerProgressHelper;
class NavigationSystem;
class PlayerData;
class Text;
class View;
struct ProjectSettings;
struct UserResponse;

class MinerPresenter : public Component {
public:
    using Factory = ::idlerig::Factory<MinerPresenter, std::shared_ptr<IMinerGenerator>>;
    using PoolType = ::idlerig::Pool<MinerPresenter>;

    // The tutorial's fixed texts shown on the card.
    static constexpr const char* step1TutorMessage =
        "Hey mate! It\xE2\x80\x99s time to strike it rich! Tap on your phone 3 times to get some BTC.";
    static constexpr const char* step3TutorMessage =
        "Easy money! Now buy one more Phone and unlock NEM mining!";
    static constexpr const char* step4TutorMessage = "Want more money? Buy the first rig for NEM.";

    // Settings: the card's views (MinerCardView sets them).
    View* activeStateObject = nullptr;
    CanvasGroup* inactiveStateObject = nullptr;
    View* inactiveTexts = nullptr; // the locked face's name and price, shown with it at full opacity
    View* rigButtonGlow = nullptr;
    Image* rigButtonDelimeter = nullptr;
    Button* activateMinerButton = nullptr;
    Button* buyNewRigsButton = nullptr;
    Button* inactiveButton = nullptr;
    Text* rigCountText = nullptr;
    Text* expectedEarningText = nullptr;
    Text* expectedEarningDescription = nullptr;
    Text* rigBuyCountText = nullptr;
    Text* priceText = nullptr;
    Text* priceTextDescription = nullptr;
    Text* inactivePriceText = nullptr;
    Text* inactivePriceDescription = nullptr;
    Text* periodText = nullptr;
    Text* coinName = nullptr;
    Text* inactiveCoinName = nullptr;
    Text* nextRigName = nullptr;
    MinerProgressHelper* _minerProgressHelper = nullptr;
    View* progressBar = nullptr; // the progress bar's track (shown instead of the running bar)
    Image* inactiveCoinIcon = nullptr;
    Image* activeCoinIcon = nullptr;
    Image* upgradeIcon = nullptr;
    View* autobar = nullptr;
    Animator* rigImageAnimator = nullptr;
    View* milestones = nullptr; // dots of the five milestones, each with its count

    LargeNumber rigsCost;
    std::int32_t tutorialMinedCount = 0;
    std::function<void()> onActivateTutorFinished;

    void Construct(PlayerData& playerData, GameController& gameController,
                   const ProjectSettings& projectSettings, ITutorScreenController& tutorScreenController,
                   NavigationSystem& navigationSystem);

    // Pool protocol.
    void OnSpawned(std::shared_ptr<IMinerGenerator> minerGenerator, PoolType* pool);
    void OnDespawned();
    void Dispose();

    void ShowActivateMinerTutor(); // starts the routine of the tap-to-mine hint
    void ShowBuyRigTutor(std::function<void()> onDone);

    IMinerGenerator* Generator() const { return _minerGenerator.get(); }
    std::int32_t WantToBuyRigCount() const { return _wantToBuyRigCount; }

protected:
    void Start() override;
    void Update(double dt) override;

private:
    void InitializeViews();
    void CheckAutoProgressBar();
    void OnActiveStateChanged(bool active);
    void OnTapToMine();
    void CheckPriceToActivateMiner();
    LargeNumber CheckTutorialBasePrice(const LargeNumber& basePrice) const;
    void OnUnlock();
    void CheckBuyRigButton(std::int32_t modifier);
    void SetBuyButtonTexts(std::int32_t count);
    void SetRigButtonAvailable(bool available);
    void CheckColors(const std::shared_ptr<UserResponse>& response);
    void SetStandardColors();
    AutobarAnim* RunningBar() const;
    void SetBarColours(Color running, Color progress);
    void OnBuyRigs();
    void OnUpgradeLevel(std::int32_t level);
    void ShowMilestones(std::int32_t rigs);
    Routine ActivateMinerTutor();
    float TutorShift() const;
    bool IsOwned() const;

    PoolType* _pool = nullptr;
    std::shared_ptr<IMinerGenerator> _minerGenerator;
    PlayerData* _playerData = nullptr;
    GameController* _gameController = nullptr;
    const ProjectSettings* _projectSettings = nullptr;
    ITutorScreenController* _tutorScreenController = nullptr;
    NavigationSystem* _navigationSystem = nullptr;
    std::int32_t _wantToBuyRigCount = 1;
    bool _started = false;
    CompositeSubscription _subscriptions;
    std::unique_ptr<RoutineRunner> _routines;
};

} // namespace idlerig
