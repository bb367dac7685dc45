#pragma once
// The contest screen's views under the screens layer: a popup "ContestScreen" sized to what it
// shows: the trophy, what the countdown counts to and the countdown ("TimeLeft"), the rule of the
// contest's state ("Rule1" while active, "Rule2" when finished), the kinds of reward
// ("RewardPanel"), and the buttons "JoinButton", "SwitchStateButton", "LeaderBoardButton" and
// "CloseButton". Returns its presenter with every view set.

namespace idlerig {

class ContestScreenPresenter;
class View;

namespace ContestScreenView {
ContestScreenPresenter& Build(View& layer);
} // namespace ContestScreenView

} // namespace idlerig
