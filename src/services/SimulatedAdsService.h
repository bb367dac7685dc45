#pragma once
// The ads service of this machine. Initialisation and loads take a set time; a load fails at a set
// rate (or on command). Showing a loaded ad opens a SimulatedRewardedAd (a full-screen ad with a
// countdown and a close button, drawn by the UI through AdShown); the reward is granted when the
// countdown ends, closing it hides it. Without a UI (tests, headless runs) the shown ad is completed
// or skipped on command, or closes itself when its countdown ends if autoClose is set.
// Every callback comes on a later frame through the timers, on the main thread.

#include "engine/Timers.h"
#include "services/DeferredActions.h"
#include "services/IAdsService.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <random>

namespace idlerig {

struct SimulatedAdsSettings {
    double initializeSeconds = 0.5;
    double loadSeconds = 2.0;
    double failureRate = 0.0; // 0..1: share of loads that fail
    double adSeconds = 15.0;  // length of an ad's countdown
    bool autoClose = false;   // close the ad by itself when its countdown ends
    unsigned randomSeed = 1;
    ConsentFlowUserGeography geography = ConsentFlowUserGeography::Other;
    std::optional<AdError> consentFormError; // what the consent form completes with
};

class SimulatedAdsService;

// The ad on screen. The UI draws it from SecondsLeft / IsRewardEarned and calls Close.
class SimulatedRewardedAd {
public:
    double SecondsLeft() const { return _secondsLeft; }
    bool IsRewardEarned() const { return _rewardEarned; }
    bool IsOpen() const { return _open; }
    void Close(); // the close button: hides the ad (before the end of the countdown: no reward)

private:
    friend class SimulatedAdsService;
    SimulatedRewardedAd(SimulatedAdsService& service, std::string adUnitId, double seconds)
        : _service(&service), _adUnitId(std::move(adUnitId)), _secondsLeft(seconds) {}
    SimulatedAdsService* _service;
    std::string _adUnitId;
    double _secondsLeft;
    bool _rewardEarned = false;
    bool _open = true;
    Subscription _countdown;
};

class SimulatedAdsService final : public IAdsService {
public:
    SimulatedAdsService(Timers& timers, SimulatedAdsSettings settings = {});
    ~SimulatedAdsService() override;

    void SetSdkKey(const std::string& sdkKey) override { _sdkKey = sdkKey; }
    void InitializeSdk() override;
    const EventStream<Unit>& Initialized() const override { return _initialized; }

    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId) override;
    const RewardedAdEvents& Rewarded() const override { return _events; }

    ConsentFlowUserGeography GetConsentFlowUserGeography() const override { return _settings.geography; }
    void ShowConsentFlowForExistingUser(std::function<void(std::optional<AdError>)> completed) override;
    // Writes the SDK's state to the log (initialised, the loaded ad unit, loads asked for).
    void ShowMediationDebugger() override;
    int MediationDebuggerShows() const { return _debuggerShows; }

    // Commands for tests and tools.
    void FailNextLoads(int count) { _failNextLoads = count; } // these loads fail whatever the rate
    void FailNextShow() { _failNextShow = true; }             // the next show reports display failed
    void CompleteShownAd();                                   // watch the open ad to its end and close it
    void SkipShownAd();                                       // close the open ad before its end
    void Click();                                             // a tap on the open ad

    const EventStream<std::shared_ptr<SimulatedRewardedAd>>& AdShown() const { return _adShown; }
    std::shared_ptr<SimulatedRewardedAd> ShownAd() const { return _shown; }
    int LoadRequests() const { return _loadRequests; }
    bool IsInitialized() const { return _isInitialized; }
    SimulatedAdsSettings& Settings() { return _settings; }

private:
    friend class SimulatedRewardedAd;
    void GrantReward(SimulatedRewardedAd& ad);
    void Hide(SimulatedRewardedAd& ad);

    DeferredActions _later;
    SimulatedAdsSettings _settings;
    std::mt19937 _random;
    std::string _sdkKey;
    bool _isInitialized = false;
    EventStream<Unit> _initialized;
    RewardedAdEvents _events;
    EventStream<std::shared_ptr<SimulatedRewardedAd>> _adShown;

    std::optional<std::string> _loadedAdUnit; // the ad ready to show
    std::uint64_t _loadInFlight = 0;          // the load whose answer counts; 0: none
    std::uint64_t _nextLoad = 0;
    std::shared_ptr<SimulatedRewardedAd> _shown;
    int _failNextLoads = 0;
    bool _failNextShow = false;
    int _loadRequests = 0;
    int _debuggerShows = 0;
};

} // namespace idlerig
