#pragma once
// The weekly / total switch of the leaderboard: a highlight that moves between its two buttons.
// A tap on the button that is not chosen switches; the captions follow (dark on the highlight,
// white beside it). A component on the switch's view (LeaderboardScreenView builds it). Main thread
// only.

#include "reactive/Subscription.h"
#include "ui/Component.h"
#include "ui/Geometry.h"

#include <functional>

namespace idlerig {

class Button;
class Text;

class LeaderboardToggle : public Component {
public:
    // Settings.
    Button* weeklyButton = nullptr;
    Button* totalButton = nullptr;
    View* activeToggle = nullptr; // the moving highlight
    Vec2 weeklyAnchoredPos, totalAnchoredPos;
    Text* weeklyCaption = nullptr;
    Text* totalCaption = nullptr;
    std::function<void()> onChooseWeekly, onChooseTotal;

    bool IsWeekly() const { return isWeekly; }
    void SwitchToWeekly();
    void SwitchToTotal();

protected:
    void Start() override;

private:
    void ShowCaptions();
    bool isWeekly = true;
    CompositeSubscription _clicks;
};

} // namespace idlerig
