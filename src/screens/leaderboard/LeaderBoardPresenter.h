#pragma once
// The leaderboard screen: the weekly ranking of the current contest (its header counts down to the
// contest's end) and the total ranking of every contest, switched by the toggle; weekly is asked
// for from the contest screen and falls back to total while it is empty (the toggle is then
// hidden). Rows come from LeaderBoardEntryPool and are rebuilt from the latest ranking on each show
// and switch; the player's own row has its border. A component on the screen's view
// (LeaderboardScreenView builds it); it owns its subscriptions. Main thread only.

#include "numbers/LargeNumber.h"
#include "reactive/Subscription.h"
#include "ui/Component.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace idlerig {

class Button;
class ContestScreenPresenter;
class LeaderboardEntry;
class LeaderboardToggle;
class PlayerData;
class ScreenPresenter;
class Text;
class View;
struct LeaderboardEntryResponse;
struct LeaderboardResponse;
template <typename T> class Pool;

class LeaderBoardPresenter : public Component {
public:
    static constexpr const char* leaderboard_weakly =
        "This contest will be finished in <color=#FF01E6>{0}</color>";
    static constexpr const char* leaderboard_total = "Top 100 players by weekly contest earnings";
    static constexpr const char* btcAmout = "BTC";

    // Settings: the screen's views.
    Button* cancelButton = nullptr;
    Button* totalButton = nullptr;
    Button* contestButton = nullptr;
    Text* headerDescriptionText = nullptr;
    LeaderboardToggle* toggle = nullptr;
    View* listContent = nullptr; // the rows' parent

    void Construct(PlayerData& playerData, Pool<LeaderboardEntry>& leaderBoardFactory,
                   ContestScreenPresenter& contestScreenPresenter);

    void TryToShowWeeklyLeaderboard();
    void TryToShowTotalLeaderboard();
    void ClearBuffer();
    void CreateEntries(const std::vector<std::shared_ptr<LeaderboardEntryResponse>>& list, bool isContest);
    const std::vector<LeaderboardEntry*>& Rows() const { return _leaderboardBuffer; }

protected:
    void Start() override;

private:
    const std::string& WeeklyHeader();

    ScreenPresenter* _screenPresenter = nullptr;
    PlayerData* _playerData = nullptr;
    Pool<LeaderboardEntry>* _leaderBoardFactory = nullptr;
    ContestScreenPresenter* _contestScreenPresenter = nullptr;
    std::shared_ptr<LeaderboardResponse> _lastResponse;
    std::vector<LeaderboardEntry*> _leaderboardBuffer;
    std::vector<std::shared_ptr<LeaderboardEntry>> _handles; // the pool's, in buffer order
    std::optional<std::string> _timeLeft;
    std::string _header;
    std::int64_t _timeLeftSeconds = -1;
    CompositeSubscription _subscriptions;
};

} // namespace idlerig
