/*
 * Moves the highlight between two buttons and recolours their captions to match. The handlers
 * ignore a tap on the side already chosen, but a direct call to a Switch method always applies and
 * runs its callback again.
 */
#include "screens/leaderboard/LeaderboardToggle.h"

#include "screens/common/Look.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "ui/View.h"

namespace idlerig {

void LeaderboardToggle::Start() {
    _clicks += weeklyButton->OnClick([this] {
        if (!isWeekly)
            SwitchToWeekly();
    });
    _clicks += totalButton->OnClick([this] {
        if (isWeekly)
            SwitchToTotal();
    });
    ShowCaptions();
}

void LeaderboardToggle::SwitchToWeekly() {
    activeToggle->SetAnchoredPosition(weeklyAnchoredPos);
    // The callback runs before isWeekly changes, so IsWeekly() called inside it still gives the
    // former choice.
    if (onChooseWeekly)
        onChooseWeekly();
    isWeekly = true;
    ShowCaptions();
}

void LeaderboardToggle::SwitchToTotal() {
    activeToggle->SetAnchoredPosition(totalAnchoredPos);
    if (onChooseTotal)
        onChooseTotal();
    isWeekly = false;
    ShowCaptions();
}

void LeaderboardToggle::ShowCaptions() {
    if (weeklyCaption)
        weeklyCaption->SetColor(isWeekly ? Look::TextOnLight : Look::TextOnDark);
    if (totalCaption)
        totalCaption->SetColor(isWeekly ? Look::TextOnDark : Look::TextOnLight);
}

} // namespace idlerig
