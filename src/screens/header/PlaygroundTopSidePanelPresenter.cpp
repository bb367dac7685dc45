/*
 * Decides when the time-skip button, its countdown and the contest button are visible, from ad
 * readiness, cooldown reports, user records and the miners' state. A tap on the skip button leads
 * through the invite popup and the rewarded ad to a server request, and only its answer starts the
 * warp and the reward popup. Two fields tie this together: warpUsedId picks the cooldown reports
 * that matter here, and a skipTimeCountdown above 0 keeps a ready ad from bringing the button
 * back. Construct must run before Start, which otherwise does nothing.
 */
#include "screens/header/PlaygroundTopSidePanelPresenter.h"

#include "economy/PlayerData.h"
#include "engine/Log.h"
#include "engine/ServerTime.h"
#include "game/GameController.h"
#include "mining/IMinerManager.h"
#include "net/ApiInterface.h"
#include "numbers/Utils.h"
#include "reactive/Operators.h"
#include "services/ApplovinManager.h"
#include "services/DevToDevManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/NavigationSystem.h"
#include "ui/Text.h"
#include "ui/View.h"

#include <algorithm>
#include <cstdint>

namespace idlerig {

void PlaygroundTopSidePanelPresenter::Construct(IMinerManager& minerManager, GameController& gameController,
                                                ApplovinManager& rewardedAdsHelper,
                                                NavigationSystem& navigationSystem,
                                                ApiInterface& apiInterface, PlayerData& playerData) {
    _minerManager = &minerManager;
    _gameController = &gameController;
    _applovinManager = &rewardedAdsHelper;
    _navigationSystem = &navigationSystem;
    _apiInterface = &apiInterface;
    _playerData = &playerData;
}

void PlaygroundTopSidePanelPresenter::SetShown(bool shown) {
    content->SetActive(shown);
}

void PlaygroundTopSidePanelPresenter::Start() {
    if (!_playerData)
        return;
    // The search for a running cooldown reads the player's boosters, so it waits until the data is
    // ready.
    isDataReadyDisposable = First(
        _playerData->IsDataReady(), [](bool ready) { return ready; },
        [this](const bool&) { CheckBooster(); });
    skipDescText->SetText(Utils::GenerateShotTimeTextHours(timeToSkip));
    _shownCountdown = -1; // the next cooldown report writes its time again

    _subscriptions += _minerManager->GetCooldownFinished().Subscribe([this](const std::int32_t& id) {
        // Finished cooldowns of other boosters are ignored; until a used time skip is known, the
        // id to match is -1.
        if (id == warpUsedId)
            SetSkipTimeButtonActive();
    });
    _subscriptions +=
        _minerManager->GetCooldownProcessing().Subscribe([this](const std::shared_ptr<TimeLeftInfo>& info) {
            if (!info || info->id != warpUsedId)
                return;
            SetCountdownText(info->timeLeft);
            // The stored value is more than a display copy: the ad-ready handler and Update both
            // read it to tell whether a cooldown still runs.
            skipTimeCountdown = info->timeLeft;
        });
    _subscriptions += _applovinManager->IsRewardedAdReady().Subscribe([this](const bool& ready) {
        // Losing the ad hides the button at once. An ad that gets ready during a cooldown changes
        // nothing; the button then comes back through the cooldown-finished report.
        if (!ready) {
            SetSkipTimeButtonInactive();
        } else if (skipTimeCountdown == 0) {
            Log::Info("Ads is ready and try to set TimeSkip button active");
            SetSkipTimeButtonActive();
        }
    });
    _subscriptions += skipButton->OnClick([this] { OnSkipButton(); });
    _subscriptions += contestButton->OnClick([this] {
        // The contest is looked up at the tap, not at subscription, so the newest user record
        // counts. The stack check keeps a second tap from opening the screen twice.
        auto response = _playerData->GetLastUserResponse();
        if (response && response->current_event && !response->current_event->status.empty() &&
            !_navigationSystem->IsInStack(_navigationSystem->contestScreen))
            _navigationSystem->ShowContestScreen();
    });
    _subscriptions +=
        _playerData->UserResponseSubject.Subscribe([this](const std::shared_ptr<UserResponse>& r) {
            CheckEventIcon(r);
            CheckTimeSkipVisibility();
        });
    // Still -1 means that no running time-skip cooldown has been found so far.
    if (warpUsedId == -1)
        SetSkipTimeButtonActive();
    CheckEventIcon(_playerData->GetLastUserResponse());
    // The starting value for Update, so a bot owned already is not taken for one just bought.
    _hadAutoMiner = HasAutoMiner();
}

void PlaygroundTopSidePanelPresenter::Update(double) {
    // A bot bought in play: the time skip is offered now (or waits for the ad or the cooldown as
    // usual) rather than at the next user record or restart. Bots go only with a scene reload.
    const bool hasAutoMiner = HasAutoMiner();
    if (hasAutoMiner == _hadAutoMiner)
        return;
    _hadAutoMiner = hasAutoMiner;
    // During a cooldown the button must stay away; the cooldown-finished report offers it later.
    if (!hasAutoMiner || skipTimeCountdown > 0)
        return;
    if (_applovinManager->IsRewardedAdReady().Value())
        SetSkipTimeButtonActive();
    else
        SetSkipTimeButtonInactive();
}

void PlaygroundTopSidePanelPresenter::CheckBooster() {
    for (const auto& owned : _playerData->GetAvailableBoosters()) {
        // Accepts only a time skip gained by viewing ads whose cooldown ends in the future. The
        // cooldown field is an end time in seconds on the server clock, and an end equal to now
        // counts as over.
        if (!owned || owned->GetStatus() != BoosterStatus::cooldown || !owned->viewing_ads ||
            owned->GetBoosterType() != BoosterType::timeskip ||
            owned->cooldown <= ServerTime::UtcNowTotalSeconds)
            continue;
        warpUsedId = owned->id;
        // The countdown shows at once, and an ad that is ready already does not bring the
        // button back before the cooldown's end.
        skipTimeCountdown = static_cast<std::int32_t>(
            std::min<std::int64_t>(owned->cooldown - ServerTime::UtcNowTotalSeconds, INT32_MAX));
        // Called after the countdown is set, because it reads that value for both the text and its
        // visibility: an end at 1000 with the clock at 400 shows 600 seconds.
        SetSkipTimeButtonInactive();
        break;
    }
}

bool PlaygroundTopSidePanelPresenter::HasAutoMiner() {
    // Null entries are skipped, and an empty list means no bot.
    for (const auto& state : _minerManager->GetMinersStateInfo())
        if (state && state->is_auto)
            return true;
    return false;
}

void PlaygroundTopSidePanelPresenter::SetSkipTimeButtonActive() {
    if (!HasAutoMiner()) {
        // No cooldown runs here, so there is nothing to count down either.
        skipDescText->GetView().SetActive(false);
        return;
    }
    skipButton->GetView().SetActive(true);
    skipButton->SetInteractable(true);
    skipDescText->GetView().SetActive(false);
    // Zero marks the cooldown as over, which lets a later ad-ready report show the button again.
    skipTimeCountdown = 0;
}

void PlaygroundTopSidePanelPresenter::SetSkipTimeButtonInactive() {
    skipButton->GetView().SetActive(false);
    skipButton->SetInteractable(false);
    // Without a bot line the countdown stands for nothing unless a cooldown runs (a time skip
    // used before an investors reset).
    skipDescText->GetView().SetActive(skipTimeCountdown > 0 || HasAutoMiner());
    SetCountdownText(skipTimeCountdown);
}

void PlaygroundTopSidePanelPresenter::SetCountdownText(std::int32_t seconds) {
    // Repeated reports of the same second skip the formatting and the text change.
    if (seconds == _shownCountdown)
        return;
    _shownCountdown = seconds;
    skipDescText->SetText(Utils::GenerateShotTimeTextHours(seconds));
}

void PlaygroundTopSidePanelPresenter::CheckTimeSkipVisibility() {
    skipButton->GetView().SetActive(HasAutoMiner());
}

void PlaygroundTopSidePanelPresenter::CheckEventIcon(const std::shared_ptr<UserResponse>& response) {
    if (!response || !response->current_event || response->current_event->status.empty()) {
        contestButton->GetView().SetActive(false);
        return;
    }
    const auto& event = *response->current_event;
    // A finished or already joined contest only changes the picture; the button stays visible and
    // still opens the contest screen.
    const bool unavailable = event.GetStatus() == EventStatus::finished || event.is_joined;
    contestButtonImage->sprite = unavailable ? eventUnavailableSprite : eventAvailableSprite;
    contestButton->GetView().SetActive(true);
}

void PlaygroundTopSidePanelPresenter::OnSkipButton() {
    DevToDevManager::SetEventWith(DevToDevKeys::clicked_ads_time_skip);
    // The popup and the ad can answer after the scene has ended. The weak pointer expires with
    // this component, so each callback checks it before touching any member.
    _navigationSystem->ShowTimeWarpInvite(
        [this, alive = std::weak_ptr<bool>(_alive)] {
            if (alive.expired())
                return;
            Log::Info("Show rewarded video ads for TimeSkip");
            _applovinManager->ShowRewardedAd(
                [this, alive] {
                    if (!alive.expired())
                        OnWarpReward();
                },
                {});
        },
        "1-DAY");
}

void PlaygroundTopSidePanelPresenter::OnWarpReward() {
    DevToDevManager::SetEventWithParams(DevToDevKeys::watched_ads, {{DevToDevKeys::type, "TimeSkip"}});
    Log::Info("Try to set skip time button inactive");
    _apiInterface->UseAdsBooster(
        BoosterType::timeskip,
        [this, alive = std::weak_ptr<bool>(_alive)](std::shared_ptr<AvailableBoosterResponse> record) {
            // Without a record there is no booster to apply, so no warp is given and the button
            // stays as it is.
            if (alive.expired() || !record)
                return;
            // The id is taken before SkipAll, so cooldown reports for the new booster match from
            // then on.
            warpUsedId = record->id;
            _minerManager->SkipAll(record->ParseToWarp(), [this, alive](const LargeNumber& amount) {
                if (alive.expired())
                    return;
                _navigationSystem->ShowTimeWarpReward({}, amount, false, false);
                SetSkipTimeButtonInactive();
                // Comes last, after the warp has been credited, so that the save includes the
                // gain.
                _gameController->ForceSaveData();
            });
        },
        [](const ErrorData& error) { Log::Info("{}", error.Message); });
}

} // namespace idlerig
