#include "screens/contest/ContestScreenPresenter.h"

#include "economy/PlayerData.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/SceneManager.h"
#include "engine/ServerTime.h"
#include "mining/IMinerManager.h"
#include "net/Messages.h"
#include "numbers/Utils.h"
#include "services/DevToDevManager.h"
#include "ui/Button.h"
#include "ui/ColorManager.h"
#include "ui/Image.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <algorithm>
#include <limits>

namespace idlerig {

namespace {
constexpr double ButtonThrottleSeconds = 1.0; // join and switch each start one server request
}

void ContestScreenPresenter::Construct(PlayerData& playerData, NavigationSystem& navigationSystem,
                                       IMinerManager& minerManager, MySceneManager& sceneManager) {
    _playerData = &playerData;
    _navigationSystem = &navigationSystem;
    _minerManager = &minerManager;
    _sceneManager = &sceneManager;
}

void ContestScreenPresenter::Start() {
    _screenPresenter = GetView().GetComponent<ScreenPresenter>();
    _screenPresenter->UsePopupTransitions();
    _subscriptions += cancelButton->OnClick([this] { _screenPresenter->RequestClose(); });
    _subscriptions += leaderBoardButton->OnClick([this] { _navigationSystem->ShowLeaderboard(true); });
    _subscriptions += joinButton->OnClickThrottled(ButtonThrottleSeconds, [this] { Join(); });
    _subscriptions += switchStateButton->OnClickThrottled(ButtonThrottleSeconds, [this] { SwitchState(); });

    ConfigureScreen(_playerData->GetLastUserResponse());
    _subscriptions +=
        _playerData->UserResponseSubject.Subscribe([this](const std::shared_ptr<UserResponse>& response) {
            ConfigureScreen(response);
            LeaveFinishedContest();
        });
    // Play in a contest's state asks for the user record now and then, so a contest the server
    // finished early is noticed within seconds rather than at the end of its countdown.
    _contestCheck = Scene().Loop().GetTimers().Interval(ContestCheckSeconds, [this] {
        if (_configured && !InMainGame())
            _playerData->TryToGetMe();
    });
    _screenPresenter->OnShowCallback = [](const std::any&) {
        DevToDevManager::SetEventWith(DevToDevKeys::event_showed);
    };
}

// One join or switch at a time: with a slow server a tap after the button's throttle sent a second
// request, and each answer reloaded the game (the later one from a screen gone with its scene).
// A request that ends without an answer frees the buttons after RequestWaitSeconds.
bool ContestScreenPresenter::StartRequest() {
    // With a request begun at scene time 100, another is refused at 109.9 and accepted at 110,
    // when the difference is no longer below 10. The pending flag is not cleared elsewhere in this
    // class, so this time test is what frees the buttons.
    if (_requestPending && Scene().Time() - _requestedAt < RequestWaitSeconds)
        return false;
    _requestPending = true;
    _requestedAt = Scene().Time();
    return true;
}

std::function<void()> ContestScreenPresenter::ReloadWhileShown() {
    // The callback holds only a weak pointer to _alive, which dies with the presenter, so it must
    // test that before it touches `this`.
    return [this, alive = std::weak_ptr<bool>(_alive)] {
        if (!alive.expired())
            Reload();
    };
}

void ContestScreenPresenter::Join() {
    if (!StartRequest())
        return;
    _playerData->TryToJoinEvent(ReloadWhileShown());
    DevToDevManager::SetEventWith(DevToDevKeys::joined_event);
}

void ContestScreenPresenter::SwitchState() {
    auto user = _playerData->GetLastUserResponse();
    // "default" is the state of the main game. The contest's id replaces it only for a player in
    // the main game while the contest is active, for example "12" for id 12. InMainGame is also
    // true without a record, hence the null checks on user.
    std::string eventId = "default";
    if (InMainGame() && isActiveEvent && user && user->current_event)
        eventId = std::to_string(user->current_event->id);
    if (!StartRequest())
        return;
    _playerData->SwitchToState(eventId, ReloadWhileShown());
    DevToDevManager::SetEventWithParams(DevToDevKeys::switch_to_state, {{DevToDevKeys::state_name, eventId}});
}

// The game state being left is saved first: a save the game controller still defers would end
// with the scene, and the progress since the last save with it.
void ContestScreenPresenter::Reload() {
    _playerData->SaveCurrentData(_minerManager->GetMinersStateInfo());
    _sceneManager->LoadScene(Scenes::LoadingScene, true, true);
}

// A fresh user record that says the contest being played is over (or no longer the current one)
// takes the player back to the main game, as a start-up in that state would.
void ContestScreenPresenter::LeaveFinishedContest() {
    if (!_playerData->CheckIsWrongState() || !StartRequest())
        return;
    Log::Info("the contest being played is over: back to the main game");
    _playerData->SwitchToState("default", ReloadWhileShown());
}

bool ContestScreenPresenter::InMainGame() const {
    auto user = _playerData->GetLastUserResponse();
    // An unknown player counts as being in the main game, so the end of a countdown then asks for
    // the record again and does not request a switch.
    return !user || !user->user || user->user->current_state_name == "default";
}

void ContestScreenPresenter::ConfigureScreen(const std::shared_ptr<UserResponse>& userResponse) {
    if (!userResponse || !userResponse->current_event || userResponse->current_event->status.empty()) {
        _userRetry = Scene().Loop().GetTimers().Once(UserRetrySeconds, [this] { _playerData->TryToGetMe(); });
        return;
    }
    _userRetry.Dispose();
    const EventResponse& event = *userResponse->current_event;
    isActiveEvent = event.GetStatus() == EventStatus::active;
    isJoined = event.is_joined;
    // The countdown starts again only for another end: the same record again (a time already past
    // when every contest is over, or the periodic check) leaves it, and its tries, running.
    const std::int64_t countdownTo = isActiveEvent ? event.finished_at : event.next_starts_at;
    const bool sameCountdown =
        _configured && _countdownToActiveEnd == isActiveEvent && _countdownTo == countdownTo;
    if (!sameCountdown) {
        StopCountdowns();
        StartCooldown(countdownTo);
        _countdownTo = countdownTo;
        _countdownToActiveEnd = isActiveEvent;
    }
    _configured = true;
    leaderBoardButton->GetView().SetActive(true);

    rule1->GetView().SetActive(isActiveEvent);
    rule2->GetView().SetActive(!isActiveEvent);
    if (timeLeftCaption)
        timeLeftCaption->SetText(isActiveEvent ? "ENDS IN" : "NEXT CONTEST IN");
    if (isActiveEvent) {
        joinButton->GetView().SetActive(!isJoined);
        switchStateButton->GetView().SetActive(isJoined);
        const bool inMain = userResponse->user && userResponse->user->current_state_name == "default";
        const ButtonLook& look = inMain ? eventBtnSprite : defaultBtnSprite;
        if (auto* face = switchStateButton->GetView().GetComponent<Image>()) {
            face->sprite = look.sprite;
            face->color = look.color;
        }
        switchStateText->SetText(inMain ? "SWITCH TO EVENT" : "SWITCH TO MAIN");
        switchStateText->SetColor(inMain ? Color::White() : ColorManager::GetDarkTextColor());
    } else {
        joinButton->GetView().SetActive(false);
        switchStateButton->GetView().SetActive(false);
    }
}

void ContestScreenPresenter::StartCooldown(std::int64_t toTime) {
    // This adds a countdown without ending earlier ones; ConfigureScreen calls StopCountdowns
    // first to keep a single one running.
    _countdowns.push_back(Scene().Routines().Start(ShowTimeToEnd(this, toTime)));
}

void ContestScreenPresenter::StopCountdowns() {
    for (auto id : _countdowns)
        Scene().Routines().Stop(id);
    _countdowns.clear();
}

Routine ContestScreenPresenter::ShowTimeToEnd(ContestScreenPresenter* self, std::int64_t endTime) {
    self->_timeLeft = endTime - ServerTime::UtcNowTotalSeconds;
    Log::Info("start contest timer with time left {}", self->_timeLeft);
    // An end time already past becomes 0, which skips the loop and asks the server at once. The
    // log line before it keeps the raw difference, which may be negative.
    self->_timeLeft = std::max<std::int64_t>(self->_timeLeft, 0);
    while (self->_timeLeft > 0) {
        co_await NextFrame();
        // The time is worked out anew from the server clock, not counted down, so slow frames add
        // no drift. For an end at 1000, server time 940 gives 60 and 1005 gives 0; that 0 is still
        // pushed for an active contest before the loop ends.
        self->_timeLeft = std::max<std::int64_t>(endTime - ServerTime::UtcNowTotalSeconds, 0);
        if (self->isActiveEvent)
            self->timeLeftSubject.Push(self->_timeLeft);
    }
    // A new record with a contest status ends these tries early, because ConfigureScreen stops the
    // routine. In the contest's own game the tries pass the same gate as the buttons, so one that
    // falls within a pending request is skipped.
    for (int attempt = 0; attempt < EndTries; ++attempt) {
        Log::Info("contest try to get me");
        if (!self->InMainGame()) {
            if (self->StartRequest())
                self->_playerData->SwitchToState("default", self->ReloadWhileShown());
        } else
            self->_playerData->TryToGetMe();
        co_await WaitSeconds(EndTrySeconds);
    }
}

void ContestScreenPresenter::Update(double) {
    // _shownTimeLeft starts at -1, a value the clamped countdown never leaves behind, so the first
    // frame builds the text even when the time left is 0.
    if (_timeLeft != _shownTimeLeft) {
        _shownTimeLeft = _timeLeft;
        // The formatter gets a 32-bit count, so a longer time is capped at 2147483647 before the
        // cast can change its value.
        const auto seconds = static_cast<std::int32_t>(
            std::min<std::int64_t>(_timeLeft, std::numeric_limits<std::int32_t>::max()));
        _timeText = Utils::GenerateLongTimeTextDays(seconds);
    }
    timeLeftField->SetText(std::string_view(_timeText));
    if (!playgroundScreenTextDescription || !_configured)
        return;
    if (isActiveEvent)
        playgroundScreenTextDescription->SetText(isJoined ? std::string_view(_timeText) : "AVAILABLE");
    else
        playgroundScreenTextDescription->SetText("FINISHED");
}

} // namespace idlerig
