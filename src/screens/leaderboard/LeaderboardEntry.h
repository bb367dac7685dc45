#pragma once
// One row of a leaderboard: the place, the player's name, the BTC mined (number and unit, with
// "BTC"), the reward picture of the place in the weekly ranking, and a gold border on the player's
// own row. A tap on the reward picture opens the reward popup with what that place wins
// (information mode). Rows come from LeaderBoardEntryPool (100 made with the screen) and go back to
// it with Despawn. A component on the row's view (LeaderboardEntryView::Build makes the template);
// it keeps its button's subscription. Main thread only.

#include "di/ServiceContainer.h"
#include "numbers/LargeNumber.h"
#include "reactive/Subscription.h"
#include "ui/Component.h"
#include "ui/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace idlerig {

class Button;
class Image;
class NavigationSystem;
class Text;
class View;
struct RewardResponse;
struct RewardSettingsSO;

class LeaderboardEntry : public Component {
public:
    using PoolType = ::idlerig::Pool<LeaderboardEntry>;

    // Settings: the row's views.
    Button* showRewardButton = nullptr;
    Image* showRewardImage = nullptr;
    Text* NickName = nullptr;
    Text* placeText = nullptr;
    Text* minedAmound = nullptr;
    Text* minedAmountDescription = nullptr;
    View* border = nullptr;

    void Construct(const RewardSettingsSO& rewardSettings, NavigationSystem& navigationSystem);
    void OnSpawned(PoolType* pool) { _pool = pool; }
    void Configure(std::shared_ptr<RewardResponse> reward, std::int32_t place, const std::string& nickname,
                   const LargeNumber& minedAmount, bool isContest, bool isMe);
    void Despawn(); // back to the pool

    std::int32_t Place() const { return _place; }

protected:
    void Start() override;

private:
    void ShowReward();
    const RewardSettingsSO* _rewardModels = nullptr;
    NavigationSystem* _navigationSystem = nullptr;
    PoolType* _pool = nullptr;
    std::shared_ptr<RewardResponse> _lastReward;
    std::int32_t _place = 0;
    Subscription _click;
};

using LeaderBoardEntryPool = LeaderboardEntry::PoolType;

namespace LeaderboardEntryView {
inline constexpr Vec2 Size{920, 150};
LeaderboardEntry& Build(View& parent); // inactive until spawned
} // namespace LeaderboardEntryView

} // namespace idlerig
