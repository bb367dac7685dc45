#pragma once
// Draws a contest reward as a row of items, centred: gems, one-day warps, five-day warps and x5
// boosters, in that order, each kind only when it is won. Every Configure replaces the items.
// A component on the panel's view; the items are made from the template (by default
// ContestRewardView::Build) and owned by the panel's view. Main thread only.

#include "screens/contest/RewardType.h"
#include "ui/Component.h"

#include <functional>
#include <vector>

namespace idlerig {

class ContestReward;
struct RewardResponse;

class RewardPanel : public Component {
public:
    std::function<ContestReward&(View& parent)> _contestRewardTemplate;
    float spacing = 24;

    void Configure(const RewardResponse& response);
    // The kinds a place can win, without counts (the contest screen's list of rewards).
    void ConfigureExpected(const std::vector<RewardType>& types);
    const std::vector<ContestReward*>& Items() const { return _items; }

private:
    ContestReward& MakeItem();
    void Arrange();
    std::vector<ContestReward*> _items;
};

} // namespace idlerig
