#pragma once
// The leaderboard screen's views under the screens layer: a full-height popup "LeaderboardScreen"
// with the title, the weekly / total switch ("LeaderboardToggle" with "WeeklyButton" and
// "TotalButton"), the header text on a dark well ("HeaderDescription"), the scrolling list
// ("LeaderboardList", rows "Row1", "Row2", ... while shown) and "CloseButton". Returns its presenter;
// the rows' parent is its listContent.

namespace idlerig {

class LeaderBoardPresenter;
class View;

namespace LeaderboardScreenView {
LeaderBoardPresenter& Build(View& layer);
} // namespace LeaderboardScreenView

} // namespace idlerig
