#pragma once
// The bottom panel of the playground: the menu button (with its badge while a bot or an upgrade
// can be bought), the shop button, and the ad booster: watching a rewarded ad starts a timed
// profit booster from the game server, whose countdown then shows on the panel until the miner
// manager reports it over; a tap while it runs shows its reward popup again. The booster
// button's look follows the ad's readiness. It also shows the bot tutorial's "open menu" step.
// A component on the panel's root view (BottomPanelView builds the views); it owns its
// subscriptions. Main thread only.

#include "game/GameScreens.h"
#include "reactive/Subscription.h"
#include "ui/Component.h"

#include <cstdint>
#include <memory>

namespace idlerig {

class ApiInterface;
class ApplovinManager;
class Button;
class GameController;
class IMinerManager;
class ITutorScreenController;
class Image;
class NavigationSystem;
class PlayerData;
class Text;

class BottomPanelPresenter : public Component, public IBottomPanel {
public:
    static constexpr Color ReadyLogoColor{0.38F, 0, 1, 1}; // dark violet
    static constexpr const char* step5TutorMessage =
        "It\xE2\x80\x99s time to automate the mining. Let\xE2\x80\x99s buy a BOT for Junkcoin!";

    // Settings: the panel's views.
    Button* boostButton = nullptr;
    Button* boosterButton = nullptr;
    Button* menuButton = nullptr;
    Button* shopButton = nullptr; // its parent is the side-button group
    Image* boostBtnBorder = nullptr;
    Image* boostBtnLogo = nullptr;
    Image* boostBtnFace = nullptr; // light while an ad is ready, so the violet logo reads on it
    View* boostBtnFree = nullptr;
    Text* boostBtnTimerText = nullptr;
    Text* boosterDescText = nullptr;
    Text* boosterCaption = nullptr; // "x2 BOOST", in the desc text's place while that is empty
    View* badge = nullptr;

    void Construct(IMinerManager& minerManager, GameController& gameController,
                   ApplovinManager& applovinManager, NavigationSystem& navigationSystem,
                   PlayerData& playerData, ApiInterface& apiInterface,
                   ITutorScreenController& tutorScreenController);
    void EnableSideButtons(bool b) override;
    void ShowMenuTutor(DoneCallback onDone) override;

    std::int32_t BoosterSubscribeId() const { return boosterSubscribeId; }

protected:
    void Start() override;

private:
    void CheckBooster();
    void SetBoostButtonActive();
    void SetBoostButtonInactive();
    void CheckAdsAndShow();
    void OnAdReward();
    void SetTimeText(std::int32_t seconds);
    void UpdateBadge();
    void UpdateBoosterCaption();

    IMinerManager* _minerManager = nullptr;
    GameController* _gameController = nullptr;
    ApplovinManager* _applovinManager = nullptr;
    NavigationSystem* _navigationSystem = nullptr;
    PlayerData* _playerData = nullptr;
    ApiInterface* _apiInterface = nullptr;
    ITutorScreenController* _tutorScreenController = nullptr;
    Subscription isDataReadyDisposable;
    CompositeSubscription _subscriptions;
    std::int32_t boosterSubscribeId = -1;
    std::int32_t _lastBoosterCoof = 0;
    std::int32_t _shownSeconds = -1;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace idlerig
