#pragma once
// One item of a contest reward: the item's picture, a label (its kind, or the number of gems) on a
// plate, and a badge with the count when more than one is won. ConfigureExpectedReward shows what a
// kind of item is ("x5", "1-DAY", "7-DAYS", "5-30" gems); ConfigureReward shows a won item with
// its count. ContestRewardView::Build makes the item's views (the template RewardPanel uses).
// A component on the item's view. Main thread only.

#include "screens/contest/RewardType.h"
#include "ui/Component.h"
#include "ui/Geometry.h"
#include "ui/Sprite.h"

#include <cstdint>

namespace idlerig {

class Image;
class Text;
class View;

class ContestReward : public Component {
public:
    // Settings: the pictures of the kinds and the item's views.
    Sprite gemIcon, warpIcon, boostIcon;
    Text* description = nullptr;
    Text* amountNumber = nullptr;
    View* amountBadge = nullptr;
    Image* rewardImage = nullptr;
    Image* descriptionPlate = nullptr; // behind the label: light under a dark label, deep under a white one

    // std::invalid_argument for a value outside the enumeration.
    void ConfigureExpectedReward(RewardType type);
    void ConfigureReward(RewardType type, std::int32_t amount);
};

namespace ContestRewardView {
inline constexpr Vec2 Size{200, 250};
ContestReward& Build(View& parent);
} // namespace ContestRewardView

} // namespace idlerig
