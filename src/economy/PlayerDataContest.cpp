// Contest state: the wrong-state test, joining, switching states and the reward.

#include "economy/PlayerData.h"

#include "engine/Log.h"
#include "net/ApiInterface.h"
#include "services/DevToDevManager.h"

#include <string>

namespace idlerig {

// A record without a contest or a user is read as the main game with no contest.
bool PlayerData::CheckIsWrongState() const {
    if (!_userResponse || !_userResponse->user)
        return false;
    const std::string& state = _userResponse->user->current_state_name;
    // The state name is "default" or empty in the main game; otherwise it is compared with a
    // contest's id written in decimal.
    if (state == "default" || state.empty())
        return false;
    const auto& event = _userResponse->current_event;
    // With state "12", a current contest 12 counts as wrong only once it is finished. A current
    // contest 13, or none, falls through to true, since the user's state then names a contest that
    // is not the current one.
    if (event && state == std::to_string(event->id))
        return event->GetStatus() == EventStatus::finished;
    return true;
}

void PlayerData::TryToJoinEvent(Action onDone) {
    _apiInterface.JoinCurrentEvent(
        [onDone = std::move(onDone)](std::shared_ptr<UserResponse>) {
            // onDone runs after a successful reply only, and it may be empty: calling an empty
            // std::function would throw.
            if (onDone)
                onDone();
        },
        [](const ErrorData& error) { Log::Error("Joining the contest failed: {}", error.ToString()); });
}

void PlayerData::SwitchToState(const std::string& eventId, Action onDone) {
    _apiInterface.SwitchState(
        eventId,
        [onDone = std::move(onDone)](std::shared_ptr<UserResponse>) {
            if (onDone)
                onDone();
        },
        [](const ErrorData& error) { Log::Error("Switching the game state failed: {}", error.ToString()); });
}

bool PlayerData::CheckEventRewardIsReady() const {
    if (!_userResponse || !_userResponse->current_event)
        return false;
    const auto& event = *_userResponse->current_event;
    // Every status but active will do, not just finished. A missing result, a user who has not
    // joined or a reward already claimed gives false.
    return event.event_result && event.GetStatus() != EventStatus::active && event.is_joined &&
           !event.event_result->is_claimed;
}

void PlayerData::TryToClaimEventReward() {
    std::weak_ptr<bool> alive = _alive;
    _apiInterface.ClaimCurrentEvent(
        [this, alive](std::shared_ptr<UserResponse> r) {
            if (alive.expired() || !r)
                return;
            // Storing the new record also replaces the gem balance, and CheckEventRewardIsReady
            // reads the claimed flag from it from now on.
            SetUserResponse(r);
            std::int32_t place = 0;
            if (r->current_event && r->current_event->event_result)
                place = r->current_event->event_result->place;
            DevToDevManager::SetEventWithParams(DevToDevKeys::event_reward_claimed,
                                                {DevToDevParam(DevToDevKeys::rank, place)});
        },
        [](const ErrorData& error) {
            Log::Error("Claiming the contest reward failed: {}", error.ToString());
        });
}

} // namespace idlerig
