/*
 * Keeps a rewarded ad loaded and reports how each showing ends. Initialize() leads, through the
 * service's initialized event, to the event subscriptions and the first load. A failed load
 * schedules a retry, and a hidden or undisplayable ad asks for the next one. ShowRewardedAd()
 * registers a pair of one-shot handlers, and the service's events then fire one of them. The
 * consent button at the end is separate and works only for users in the GDPR region.
 */
#include "services/ApplovinManager.h"

#include "engine/Log.h"

#include <algorithm>
#include <cmath>

namespace idlerig {

ApplovinManager::ApplovinManager(std::shared_ptr<IAdsService> service, Timers& timers,
                                 ApplovinSettings settings)
    : _service(std::move(service)), _timers(timers), _settings(std::move(settings)), _refusedShows(timers) {}

void ApplovinManager::Initialize() {
    // Subscribed before InitializeSdk(), so an event raised during that call isn't missed. The
    // check keeps a second Initialize() from adding another handler.
    if (!_initializedSubscription.IsActive())
        _initializedSubscription =
            _service->Initialized().Subscribe([this](const Unit&) { InitializeRewardedAds(); });
    _service->SetSdkKey(_settings.sdkKey);
    _service->InitializeSdk();
}

void ApplovinManager::InitializeRewardedAds() {
    // A repeated initialized event must not double the handlers, or each outcome would be
    // processed twice; it still asks for a load.
    if (_rewardedSubscriptions.Count() == 0) {
        const auto& events = _service->Rewarded();
        _rewardedSubscriptions += events.loaded.Subscribe([this](const std::string&) { OnLoaded(); });
        _rewardedSubscriptions += events.loadFailed.Subscribe([this](const auto&) { OnLoadFailed(); });
        _rewardedSubscriptions += events.displayed.Subscribe([](const std::string&) {});
        _rewardedSubscriptions += events.displayFailed.Subscribe([this](const auto&) { OnDisplayFailed(); });
        _rewardedSubscriptions += events.clicked.Subscribe([](const std::string&) {});
        _rewardedSubscriptions += events.revenuePaid.Subscribe([](const std::string&) {});
        _rewardedSubscriptions += events.hidden.Subscribe([this](const std::string&) { OnHidden(); });
        _rewardedSubscriptions +=
            events.receivedReward.Subscribe([this](const std::string&) { OnReceivedReward(); });
    }
    LoadRewardedAd();
}

void ApplovinManager::LoadRewardedAd() {
    _retryTimer.Dispose(); // a load asked for now replaces a retry still waiting
    // Subscribers are told even when the value was already false, so each new load reaches the ad
    // buttons.
    _isRewardedAdReady.SetAndForceNotify(false);
    _service->LoadRewardedAd(_settings.adUnitId);
}

bool ApplovinManager::IsAdsReady() const {
    return _service->IsRewardedAdReady(_settings.adUnitId);
}

double ApplovinManager::RetryDelaySeconds(int retryAttempt) {
    // Doubles with each failure and stops growing at the sixth: attempt 1 waits 2 seconds, 3 waits
    // 8, and 6 or more waits 64. A negative attempt counts as 0 and gives 1 second.
    return std::pow(2.0, std::min(6, std::max(0, retryAttempt)));
}

void ApplovinManager::ShowRewardedAd(std::function<void()> onReceiveReward,
                                     std::function<void()> onAdSkippedOrFailed) {
    if (_rewardedSubscriptions.Count() == 0) {
        // Before the service has initialised no outcome of the service would reach us.
        Log::Warning("Rewarded ads are not initialized; the show request is skipped");
        // Handed to the timers instead of being called here, so the caller isn't re-entered from
        // its own request.
        if (onAdSkippedOrFailed)
            _refusedShows.After(0, std::move(onAdSkippedOrFailed));
        return;
    }
    if (_isShowing) {
        // A second show while one is open would end the open showing's outcome through the shared
        // lists; this call alone is reported as skipped, on the next frame.
        Log::Warning("Rewarded ad already showing; the new request is skipped");
        if (onAdSkippedOrFailed)
            _refusedShows.After(0, std::move(onAdSkippedOrFailed));
        return;
    }
    // Both flags are set before the service is called, since an outcome raised inside that call
    // would already read or change them.
    _isShowing = true;
    _isRewardReceived = false;

    // The two one-shot handlers of this showing; each handler holds the pair, so the pair lives
    // until the first outcome removes both (or the lists go).
    struct OneShot {
        Subscription reward;
        Subscription skip;
        void RemoveBoth() {
            reward.Dispose();
            skip.Dispose();
        }
    };
    auto showing = std::make_shared<OneShot>();
    // Whichever handler runs first disposes both, so a showing reports either reward or skip.
    // Disposing also breaks the cycle in which the pair holds the handlers' subscriptions and the
    // handlers hold the pair.
    showing->reward = _onReceiveReward.Add([showing, onReceiveReward = std::move(onReceiveReward)] {
        if (onReceiveReward)
            onReceiveReward();
        showing->RemoveBoth();
    });
    showing->skip = _onAdSkippedOrFailed.Add([showing, onAdSkippedOrFailed = std::move(onAdSkippedOrFailed)] {
        if (onAdSkippedOrFailed)
            onAdSkippedOrFailed();
        showing->RemoveBoth();
    });
    _service->ShowRewardedAd(_settings.adUnitId);
}

void ApplovinManager::OnLoaded() {
    _isRewardedAdReady.SetAndForceNotify(true);
    // The next failure after a successful load starts again from the shortest retry, 2 seconds.
    _retryAttempt = 0;
}

void ApplovinManager::OnLoadFailed() {
    ++_retryAttempt;
    _retryTimer = _timers.Once(RetryDelaySeconds(_retryAttempt), [this] { LoadRewardedAd(); });
}

void ApplovinManager::OnDisplayFailed() {
    _isShowing = false;
    _onAdSkippedOrFailed.Invoke();
    LoadRewardedAd();
}

void ApplovinManager::OnReceivedReward() {
    // The ad may still be on screen here, so _isShowing stays set until it is hidden; the flag
    // tells OnHidden() that this close is no skip.
    _isRewardReceived = true;
    _onReceiveReward.Invoke();
}

void ApplovinManager::OnHidden() {
    _isShowing = false;
    LoadRewardedAd();
    // A hide counts as a skip only when no reward came during this showing.
    if (!_isRewardReceived)
        _onAdSkippedOrFailed.Invoke();
}

void UiUmpSettingsButton::Start() {
    // The region is read once, so a later change has no effect on this button.
    _isActive = _service.GetConsentFlowUserGeography() == ConsentFlowUserGeography::Gdpr;
}

void UiUmpSettingsButton::OnClick() {
    if (_isActive)
        ShowCmpFlow();
}

void UiUmpSettingsButton::ShowCmpFlow() {
    // The callback captures nothing, so it may run after the button is gone. An empty error means
    // success and logs nothing.
    _service.ShowConsentFlowForExistingUser([](std::optional<AdError> error) {
        if (error)
            Log::Error("Failed to show consent dialog: {} (code {})", error->message, error->code);
    });
}

} // namespace idlerig
