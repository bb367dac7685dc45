#pragma once
// The upper side panel of the playground: the time-skip button (watch a rewarded ad for a one-day
// time warp, credited at once and shown in the reward popup; then its cooldown counts down in
// the button's place until the miner manager reports it finished) and the contest button (its
// look and visibility follow the current contest; a tap opens the contest screen, whose countdown
// writes the button's label). The time skip is offered only to a player with a bot line, from the
// frame a line gets its bot; without one the panel shows neither the button nor a countdown. A
// component on the panel's root view (HeaderView builds the views); it owns its subscriptions.
// Main thread only.

#include "game/GameScreens.h"
#include "reactive/Subscription.h"
#include "ui/Component.h"
#include "ui/Sprite.h"

#include <cstdint>
#include <memory>

namespace idlerig {

class ApiInterface;
class ApplovinManager;
class Button;
class GameController;
class IMinerManager;
class Image;
class NavigationSystem;
class PlayerData;
class Text;
struct UserResponse;

class PlaygroundTopSidePanelPresenter : public Component, public ITopSidePanel {
public:
    // Settings: the panel's views and pictures.
    View* content = nullptr; // what SetShown shows and hides
    Button* skipButton = nullptr;
    Button* contestButton = nullptr;
    Image* contestButtonImage = nullptr;
    Text* skipDescText = nullptr;
    Sprite eventAvailableSprite, eventUnavailableSprite;
    std::int32_t timeToSkip = 86400; // seconds of the offered warp

    void Construct(IMinerManager& minerManager, GameController& gameController,
                   ApplovinManager& rewardedAdsHelper, NavigationSystem& navigationSystem,
                   ApiInterface& apiInterface, PlayerData& playerData);
    void SetShown(bool shown) override;

    std::int32_t SkipTimeCountdown() const { return skipTimeCountdown; }
    std::int32_t WarpUsedId() const { return warpUsedId; }

protected:
    void Start() override;
    void Update(double dt) override;

private:
    void CheckBooster();
    bool HasAutoMiner();
    void SetSkipTimeButtonActive();
    void SetSkipTimeButtonInactive();
    void CheckTimeSkipVisibility();
    void CheckEventIcon(const std::shared_ptr<UserResponse>& response);
    void OnSkipButton();
    void OnWarpReward();
    void SetCountdownText(std::int32_t seconds);

    IMinerManager* _minerManager = nullptr;
    GameController* _gameController = nullptr;
    ApplovinManager* _applovinManager = nullptr;
    NavigationSystem* _navigationSystem = nullptr;
    ApiInterface* _apiInterface = nullptr;
    PlayerData* _playerData = nullptr;
    std::int32_t skipTimeCountdown = 0;
    std::int32_t warpUsedId = -1;
    std::int32_t _shownCountdown = -1;
    bool _hadAutoMiner = false; // at the last frame
    Subscription isDataReadyDisposable;
    CompositeSubscription _subscriptions;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true); // for answers after the scene ends
};

} // namespace idlerig
