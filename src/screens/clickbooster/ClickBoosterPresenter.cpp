/*
 * Runs the tap booster through its cycle of ready, running and cooling down. A tap goes to the
 * server, and its answer leads through OnStarted to StartBooster, whose per-frame Step counts the
 * time down and ends in InitializeBooster, which starts the cooldown ticker or leaves the booster
 * ready. _activeBooster tells whether one is running. _compositeDisposable holds the timer of the
 * current phase, so each phase disposes the previous one before adding its own. The variant is
 * read afresh from the player data instead of being stored.
 */
#include "screens/clickbooster/ClickBoosterPresenter.h"

#include "economy/PlayerData.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ServerTime.h"
#include "game/GameController.h"
#include "mining/IMinerManager.h"
#include "net/ApiInterface.h"
#include "net/UtcDateText.h"
#include "numbers/Utils.h"
#include "reactive/Operators.h"
#include "screens/clickbooster/ClickBoosterItem.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <algorithm>
#include <fmt/format.h>

namespace idlerig {

void ClickBoosterPresenter::Construct(PlayerData& playerData, ApiInterface& apiInterface,
                                      IMinerManager& minerManager, GameController& gameController) {
    _playerData = &playerData;
    _apiInterface = &apiInterface;
    _minerManager = &minerManager;
    _gameController = &gameController;
}

void ClickBoosterPresenter::ShowHideBooster(bool active) {
    clickBoosterItem->GetView().SetActive(active);
}

void ClickBoosterPresenter::Start() {
    if (!_playerData)
        return;
    _clicks = clickBoosterItem->Clicked().Subscribe([this](const Unit&) { OnClicked(); });
    // The first view has to wait for the data, since multiplier, durations and cooldown start are
    // all read from it.
    _dataReady = First(
        _playerData->IsDataReady(), [](bool ready) { return ready; },
        [this](const bool&) { InitializeBooster(); });
}

ClickBoosterPresenter::Variant ClickBoosterPresenter::CurrentVariant() const {
    const auto response = _playerData->GetLastUserResponse();
    const auto* user = response ? response->user.get() : nullptr;
    Variant v;
    // Without a response the regular variant is used, with a cooldown start of 0.
    if (!response || response->IsDefaultState()) {
        v.multiplier = _playerData->ClickBoosterMultiplier();
        v.runningTime = _playerData->ClickBoosterTimer();
        v.cooldown = _playerData->ClickBoosterCooldown();
        v.cooldownStart = user ? user->click_booster_cooldown_start : 0;
        v.typeWord = "regular";
    } else {
        v.isEvent = true;
        v.multiplier = _playerData->EventClickBoosterMultiplier();
        v.runningTime = _playerData->EventClickBoosterTimer();
        v.cooldown = _playerData->EventClickBoosterCooldown();
        v.cooldownStart = user ? user->event_click_booster_cooldown_start : 0;
        v.typeWord = "event";
    }
    return v;
}

void ClickBoosterPresenter::UpdateBoosterView() {
    const Variant v = CurrentVariant();
    // The cooldown counts from the start of the boost. With a start at 1000 and a cooldown of 600,
    // the booster is ready from 1600 on.
    const bool ready = ServerTime::UtcNowTotalSeconds >= v.cooldownStart + v.cooldown;
    _isBoosterReady = ready;
    clickBoosterItem->Configure(v.multiplier, _activeBooster.has_value(), ready, v.isEvent);
}

void ClickBoosterPresenter::InitializeBooster() {
    UpdateBoosterView();
    // Ends the per-frame timer of a finished boost or the previous ticker, so that two timers
    // never write to the view.
    _compositeDisposable.Dispose();
    if (_isBoosterReady)
        return;
    const Variant v = CurrentVariant();
    // Drawn once here, so the view does not wait for the ticker's first call.
    SetCooldownView(v.cooldownStart + v.cooldown - ServerTime::UtcNowTotalSeconds, v.cooldown);
    _compositeDisposable += Scene().Loop().GetTimers().Interval(1.0, [this] {
        // Read again on each tick, so a change of the player's state or parameters shows up during
        // the cooldown.
        const Variant now = CurrentVariant();
        const std::int64_t left = now.cooldownStart + now.cooldown - ServerTime::UtcNowTotalSeconds;
        if (left < 0)
            InitializeBooster();
        else
            SetCooldownView(left, now.cooldown);
    });
}

void ClickBoosterPresenter::SetCooldownView(std::int64_t left, std::int32_t cooldown) {
    // The formatter gets a 32-bit count of seconds, so the 64-bit difference is clamped first.
    // Negative values become 0.
    const auto seconds = static_cast<std::int32_t>(std::clamp<std::int64_t>(left, 0, INT32_MAX));
    clickBoosterItem->SetTimeText(Utils::GenerateShotTimeTextHours(seconds));
    // The bar fills as the cooldown passes: with 150 of 600 seconds left it stands at 1 - 0.25 =
    // 0.75. A cooldown of 0 counts as full and avoids the division.
    const float progress =
        cooldown == 0 ? 1.F
                      : 1.F - std::clamp(static_cast<float>(left) / static_cast<float>(cooldown), 0.F, 1.F);
    clickBoosterItem->SetProgress(progress);
}

void ClickBoosterPresenter::OnClicked() {
    if (_activeBooster) {
        // A tap during the boost needs no request. The cap keeps the time within the full length:
        // at 29.8 of 30 seconds a tap gives 30, not 30.3.
        _activeBooster->leftTime = std::min(_activeBooster->leftTime + ExtensionSeconds,
                                            static_cast<float>(_activeBooster->duration));
        return;
    }
    // One request at a time: a second start would register the multiplier twice.
    if (_requestPending && Scene().Time() - _requestedAt < RequestWaitSeconds)
        return;
    _requestPending = true;
    _requestedAt = Scene().Time();
    // The callback keeps this copy, so the boost that starts is the one that was asked for, even
    // if the player's state changes before the answer.
    const Variant variant = CurrentVariant();
    _apiInterface->UseClickBooster(
        variant.typeWord, UtcDateTimeText(ServerTime::UtcNowTotalSeconds),
        [this, variant, alive = std::weak_ptr<bool>(_alive)](std::shared_ptr<std::string>) {
            // _alive goes away with the presenter, so an expired pointer means that `this` is gone
            // too. The test must come before any use of a member.
            if (alive.expired())
                return;
            _requestPending = false;
            OnStarted(variant);
        },
        [this, alive = std::weak_ptr<bool>(_alive)](const ErrorData& error) {
            if (alive.expired())
                return;
            // Cleared on failure as well, so the next tap can ask again without waiting out
            // RequestWaitSeconds.
            _requestPending = false;
            Log::Info("{}", error.Message);
        });
}

void ClickBoosterPresenter::OnStarted(const Variant& variant) {
    // An answer can arrive late, after a second request has already started a boost. It is
    // dropped, so the coefficient is not added twice.
    if (_activeBooster)
        return;
    ClickBooster booster;
    booster.id = ClickBooster::ClickBoosterKey;
    booster.coof = static_cast<float>(variant.multiplier);
    booster.duration = variant.runningTime;
    booster.leftTime = static_cast<float>(variant.runningTime);
    _activeBooster = booster;
    // The local record is updated before StartBooster redraws the view, which reads it. Since the
    // cooldown starts together with the boost, a boost of 30 seconds with a cooldown of 600 leaves
    // 570 to wait if no tap extends it.
    if (auto response = _playerData->GetLastUserResponse(); response && response->user) {
        if (variant.isEvent)
            response->user->event_click_booster_cooldown_start = ServerTime::UtcNowTotalSeconds;
        else
            response->user->click_booster_cooldown_start = ServerTime::UtcNowTotalSeconds;
    }
    // Step removes the coefficient under this same id, so the two calls must stay paired.
    _minerManager->AddAddNewExternalAPSCoef(booster.id, booster.coof);
    _gameController->ForceSaveData();
    StartBooster();
}

void ClickBoosterPresenter::StartBooster() {
    UpdateBoosterView();
    _compositeDisposable.Dispose();
    _compositeDisposable += Scene().Loop().GetTimers().EveryFrame([this](double dt) { Step(dt); });
}

void ClickBoosterPresenter::Step(double dt) {
    if (!_activeBooster)
        return;
    ClickBooster& booster = *_activeBooster;
    booster.leftTime -= static_cast<float>(dt);
    if (booster.leftTime > 0) {
        const float progress =
            booster.duration == 0
                ? 0.F
                : std::clamp(booster.leftTime / static_cast<float>(booster.duration), 0.F, 1.F);
        clickBoosterItem->SetProgress(progress);
        // Written into a fixed buffer because this runs every frame. The time stays within a
        // 32-bit duration, so the text takes at most 16 characters and end.size fits the 32
        // available.
        const auto end =
            fmt::format_to_n(_timeBuffer.data(), _timeBuffer.size(), "{:.1f} sec", booster.leftTime);
        clickBoosterItem->SetTimeText(std::string_view(_timeBuffer.data(), end.size));
        return;
    }
    // `booster` refers into _activeBooster, so its id must be used before the reset. The reset in
    // turn comes before InitializeBooster, which would otherwise draw the booster as still
    // running.
    _minerManager->RemoveExternalBooster(booster.id);
    _activeBooster.reset();
    InitializeBooster();
}

} // namespace idlerig
