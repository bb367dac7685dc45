/*
 * Fills the panel with a centred row of reward items. Both configure methods destroy the old item
 * views, drop the pointers to them, make the new items through MakeItem and finish with Arrange.
 * The views belong to the panel's view and _items only points at them, so the two must be cleared
 * together.
 */
#include "screens/contest/RewardPanel.h"

#include "net/Messages.h"
#include "screens/contest/ContestReward.h"
#include "ui/View.h"

#include <utility>

namespace idlerig {

void RewardPanel::Configure(const RewardResponse& response) {
    GetView().DestroyChildren();
    _items.clear();
    const std::pair<std::int32_t, RewardType> kinds[] = {{response.gems, RewardType::gem},
                                                         {response.one_day_time_skip, RewardType::warp1},
                                                         {response.five_day_time_skip, RewardType::warp5},
                                                         {response.five_x_multiplier, RewardType::boost}};
    for (const auto& [count, type] : kinds) {
        if (count <= 0)
            continue;
        MakeItem().ConfigureReward(type, count);
    }
    Arrange();
}

void RewardPanel::ConfigureExpected(const std::vector<RewardType>& types) {
    GetView().DestroyChildren();
    _items.clear();
    for (RewardType type : types)
        MakeItem().ConfigureExpectedReward(type);
    Arrange();
}

ContestReward& RewardPanel::MakeItem() {
    ContestReward& item =
        _contestRewardTemplate ? _contestRewardTemplate(GetView()) : ContestRewardView::Build(GetView());
    item.GetView().SetLocalPosition({0, 0});
    item.GetView().SetRotation(0);
    _items.push_back(&item);
    return item;
}

void RewardPanel::Arrange() {
    float width = 0;
    for (auto* item : _items)
        width += item->GetView().Size().x;
    // There is one gap fewer than there are items. The empty row is tested first because size() is
    // unsigned and 0 - 1 would wrap to a huge number.
    width += spacing * static_cast<float>(_items.empty() ? 0 : _items.size() - 1);
    // Three items of 200 with gaps of 24 are 648 wide, so their left edges, where the pivots lie,
    // go to -324, -100 and 124 from the centre.
    float x = -width / 2;
    for (auto* item : _items) {
        View& v = item->GetView();
        v.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        v.SetPivot({0, 0.5f});
        v.SetAnchoredPosition({x, 0});
        x += v.Size().x + spacing;
    }
}

} // namespace idlerig
