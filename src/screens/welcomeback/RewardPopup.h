#pragma once
// The contest reward popup. In claim mode (opened by the game controller when a finished contest's
// reward waits) it says which rank the player reached and claims the reward with its button, once
// per showing; in information mode (from a leaderboard row) it shows what a place wins, without the
// claim button. The place's picture sits on turning rays; the items are drawn by the RewardPanel.
// Its input is a std::shared_ptr<RewardResponse> with isInfo and place set by the opener.
// A component on the popup's view (RewardPopupView builds it). Main thread only.

#include "reactive/Subscription.h"
#include "ui/Component.h"

#include <memory>

namespace idlerig {

class Button;
class Celebration;
class Image;
class PlayerData;
class RewardPanel;
class ScreenPresenter;
class Text;
struct RewardResponse;
struct RewardSettingsSO;

class RewardPopup : public Component {
public:
    static constexpr const char* this_rank_rewards = "This rank rewards:";
    static constexpr const char* event_completed = "event complete";
    static constexpr const char* you_have_reached_rank = "You have reached rank {0}!";

    // Settings: the popup's views.
    Button* cancelButton = nullptr;
    Button* claimButton = nullptr;
    Text* title = nullptr;
    Text* subtitle = nullptr;
    Image* rewardImage = nullptr;
    RewardPanel* _rewardPanel = nullptr;
    Celebration* celebration = nullptr;

    void Construct(const RewardSettingsSO& rewardSettings, PlayerData& playerData);

private:
    void Show(const RewardResponse& reward);
    void Claim();

    ScreenPresenter* _screenPresenter = nullptr;
    const RewardSettingsSO* _rewardModels = nullptr;
    PlayerData* _playerData = nullptr;
    bool _claimed = false; // this showing's claim has been sent
    CompositeSubscription _subscriptions;
};

} // namespace idlerig
