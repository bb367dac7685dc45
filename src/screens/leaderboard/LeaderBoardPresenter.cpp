/*
 * Keeps the latest ranking from the player data and turns it into pooled rows, weekly or total.
 * Construct must run before Start, because Start subscribes through the objects that Construct
 * stores. Showing the screen or tapping a half of the switch leads to one of the two TryToShow
 * methods, which set the switch and the header, give the old rows back and fill the list again.
 * The contest's time left comes in separately and touches only the header.
 */
#include "screens/leaderboard/LeaderBoardPresenter.h"

#include "economy/PlayerData.h"
#include "net/Messages.h"
#include "numbers/Utils.h"
#include "screens/contest/ContestScreenPresenter.h"
#include "screens/leaderboard/LeaderboardEntry.h"
#include "screens/leaderboard/LeaderboardToggle.h"
#include "services/DevToDevManager.h"
#include "ui/Button.h"
#include "ui/ScreenPresenter.h"
#include "ui/Text.h"
#include "ui/View.h"

#include <algorithm>
#include <any>
#include <fmt/format.h>
#include <limits>

namespace idlerig {

void LeaderBoardPresenter::Construct(PlayerData& playerData, Pool<LeaderboardEntry>& leaderBoardFactory,
                                     ContestScreenPresenter& contestScreenPresenter) {
    _playerData = &playerData;
    _leaderBoardFactory = &leaderBoardFactory;
    _contestScreenPresenter = &contestScreenPresenter;
}

void LeaderBoardPresenter::Start() {
    _screenPresenter = GetView().GetComponent<ScreenPresenter>();
    _screenPresenter->OnShowCallback = [this](const std::any& extraData) {
        if (!_lastResponse)
            return;
        // The pointer form of any_cast gives null instead of throwing when the screen is shown
        // without data or with another type, and that case ends in the total ranking.
        const bool* isWeekly = std::any_cast<bool>(&extraData);
        if (isWeekly && *isWeekly && !_lastResponse->event_results.empty())
            TryToShowWeeklyLeaderboard();
        else
            TryToShowTotalLeaderboard();
        DevToDevManager::SetEventWith(DevToDevKeys::leaderboards_showed);
    };
    _screenPresenter->UsePopupTransitions();
    _subscriptions += cancelButton->OnClick([this] { _screenPresenter->RequestClose(); });
    // The response is only stored here: rows already on the screen stay as they are until the next
    // show or switch.
    _subscriptions += _playerData->LeaderboardRP().Subscribe(
        [this](const std::shared_ptr<LeaderboardResponse>& response) { _lastResponse = response; });
    _subscriptions += totalButton->OnClick([this] {
        TryToShowTotalLeaderboard();
        DevToDevManager::SetEventWithParams(DevToDevKeys::leaderboards_switched,
                                            {{DevToDevKeys::type, std::string("total")}});
    });
    _subscriptions += contestButton->OnClick([this] {
        TryToShowWeeklyLeaderboard();
        DevToDevManager::SetEventWithParams(DevToDevKeys::leaderboards_switched,
                                            {{DevToDevKeys::type, std::string("weekly")}});
    });
    _subscriptions += _contestScreenPresenter->TimeLeftSubject().Subscribe([this](const std::int64_t& value) {
        // _timeLeft is tested as well, so that the first value gets its text even if it equals the
        // starting -1.
        if (_timeLeft && value == _timeLeftSeconds)
            return; // pushed every frame, changes every second
        _timeLeftSeconds = value;
        // The upper limit keeps the narrowing cast within 32 bits.
        const auto seconds = static_cast<std::int32_t>(
            std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
        std::string text = Utils::GenerateLongTimeTextDays(seconds);
        if (_timeLeft == text)
            return;
        _timeLeft = std::move(text);
        if (toggle->IsWeekly())
            headerDescriptionText->SetText(std::string_view(WeeklyHeader()));
    });
}

// Made in a buffer that keeps its capacity: the countdown changes it every second.
const std::string& LeaderBoardPresenter::WeeklyHeader() {
    // The template must contain "{0}". It is found at 48, so the header becomes the first 48
    // characters, the time, and the rest from 51, "</color>". Without the mark, npos + 3 would
    // wrap to 2 and most of the text would be added twice. Before the first time arrives the gap
    // is simply empty.
    const std::string_view text = leaderboard_weakly;
    const auto at = text.find("{0}");
    _header.assign(text.substr(0, at));
    _header += _timeLeft.value_or("");
    _header += text.substr(at + 3);
    return _header;
}

void LeaderBoardPresenter::TryToShowWeeklyLeaderboard() {
    if (!_lastResponse)
        return;
    toggle->GetView().SetActive(true);
    toggle->SwitchToWeekly();
    headerDescriptionText->SetText(std::string_view(WeeklyHeader()));
    ClearBuffer();
    CreateEntries(_lastResponse->event_results, true);
}

void LeaderBoardPresenter::TryToShowTotalLeaderboard() {
    if (!_lastResponse)
        return;
    toggle->SwitchToTotal();
    // The switch is hidden when there is no weekly ranking to go to; the weekly method turns it on
    // again.
    toggle->GetView().SetActive(!_lastResponse->event_results.empty());
    headerDescriptionText->SetText(leaderboard_total);
    ClearBuffer();
    CreateEntries(_lastResponse->all_time_results, false);
}

// Despawn needs the row pointers, so the rows go back to the pool before both lists are emptied.
// The lists run in parallel and must be cleared together.
void LeaderBoardPresenter::ClearBuffer() {
    for (auto* row : _leaderboardBuffer)
        row->Despawn();
    _leaderboardBuffer.clear();
    _handles.clear();
}

void LeaderBoardPresenter::CreateEntries(const std::vector<std::shared_ptr<LeaderboardEntryResponse>>& list,
                                         bool isContest) {
    auto user = _playerData->GetLastUserResponse();
    const bool known = user && user->user;
    // The 0 is only a filler: without a known user the check on known below keeps an entry whose
    // id is 0 from being marked as the player's own.
    const std::int32_t myId = known ? user->user->id : 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& item = list[i];
        if (!item)
            continue;
        auto row = _leaderBoardFactory->Spawn();
        row->OnSpawned(_leaderBoardFactory);
        row->GetView().SetParent(*listContent);
        // Order and place come from the number of rows made so far, not from i, because null items
        // are skipped. With the list A, null, B, the second row is B at sibling index 1 and place
        // 2, named "Row2".
        row->GetView().SetSiblingIndex(static_cast<int>(_leaderboardBuffer.size()));
        const auto place = static_cast<std::int32_t>(_leaderboardBuffer.size() + 1);
        row->GetView().SetName(fmt::format("Row{}", place));
        _leaderboardBuffer.push_back(row.get());
        _handles.push_back(row);
        LargeNumber mined;
        mined.Recalculate(item->btc_coof, item->btc_magnitude);
        row->Configure(item->reward, place, item->username, mined, isContest, known && item->user_id == myId);
    }
}

} // namespace idlerig
