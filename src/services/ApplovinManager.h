#pragma once
// Rewarded ads for the game: initialises the ads service, keeps one rewarded ad loaded, retries a
// failed load after 2, 4, 8, 16, 32, 64, 64, ... seconds, publishes readiness and shows an ad with
// exactly one of two outcomes per showing (rewarded, or skipped/failed). The handlers on the
// service are registered once however often Initialize runs. A show asked for before the service
// has initialised, or while another showing is still open, reports its own skipped outcome on the
// next frame and leaves the open showing alone.
// App-wide single instance, main thread only; it owns its subscriptions and timers.

#include "engine/CallbackList.h"
#include "engine/Timers.h"
#include "reactive/ObservableValue.h"
#include "services/DeferredActions.h"
#include "services/IAdsService.h"

#include <functional>
#include <memory>
#include <string>

namespace idlerig {

struct ApplovinSettings {
    std::string sdkKey;   // 86 characters of URL-safe Base64; a build setting
    std::string adUnitId; // 16 lowercase hex digits; the one rewarded ad unit
};

class ApplovinManager {
public:
    ApplovinManager(std::shared_ptr<IAdsService> service, Timers& timers, ApplovinSettings settings);
    ApplovinManager(const ApplovinManager&) = delete;
    ApplovinManager& operator=(const ApplovinManager&) = delete;

    // Starts the ads service; called after every successful sign-in.
    void Initialize();
    // Subscribes to the rewarded-ad callbacks (once) and starts a load.
    void InitializeRewardedAds();
    void LoadRewardedAd();

    bool IsAdsReady() const; // asks the service directly
    const ObservableValue<bool>& IsRewardedAdReady() const { return _isRewardedAdReady; }

    // Shows the loaded ad; exactly one of the two callbacks (either may be empty) runs once.
    void ShowRewardedAd(std::function<void()> onReceiveReward, std::function<void()> onAdSkippedOrFailed);

    int RetryAttempt() const { return _retryAttempt; }
    static double RetryDelaySeconds(int retryAttempt); // 2^min(6, attempt)

    IAdsService& Service() const { return *_service; }

private:
    void OnLoaded();
    void OnLoadFailed();
    void OnDisplayFailed();
    void OnReceivedReward();
    void OnHidden();

    std::shared_ptr<IAdsService> _service;
    Timers& _timers;
    ApplovinSettings _settings;

    int _retryAttempt = 0;
    ObservableValue<bool> _isRewardedAdReady{false};
    CallbackList<> _onReceiveReward{"ApplovinManager reward"};
    CallbackList<> _onAdSkippedOrFailed{"ApplovinManager skip"};
    bool _isRewardReceived = false;
    bool _isShowing = false;

    Subscription _initializedSubscription;
    CompositeSubscription _rewardedSubscriptions;
    Subscription _retryTimer;
    DeferredActions _refusedShows;
};

// The settings button that reopens the consent form; shown only in the GDPR region.
class UiUmpSettingsButton {
public:
    explicit UiUmpSettingsButton(IAdsService& service) : _service(service) {}

    void Start();                               // reads the geography; sets IsActive
    bool IsActive() const { return _isActive; } // the button's object is active
    void OnClick();                             // the button's click; does nothing while inactive
    void ShowCmpFlow();                         // shows the consent form; an error is logged

private:
    IAdsService& _service;
    bool _isActive = false;
};

} // namespace idlerig
