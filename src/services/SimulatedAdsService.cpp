/*
 * Answers ad requests inside the game's own process, pushing the events an ad network would push,
 * driven by timers. A load that succeeds stores its ad unit id; a show consumes that id and
 * creates the ad object, whose countdown runs once per frame and grants the reward. The close
 * button, the commands and autoClose all end an ad through Hide, so its hidden event is pushed
 * once.
 */
#include "services/SimulatedAdsService.h"

#include "engine/Log.h"

namespace idlerig {

void SimulatedRewardedAd::Close() {
    // `_service` turns null when the service is destroyed, so a UI that still holds the ad can
    // call this without effect.
    if (_open && _service)
        _service->Hide(*this);
}

SimulatedAdsService::SimulatedAdsService(Timers& timers, SimulatedAdsSettings settings)
    : _later(timers), _settings(std::move(settings)), _random(_settings.randomSeed) {}

SimulatedAdsService::~SimulatedAdsService() {
    // The UI may keep the ad longer than the service lives. The countdown callback uses the
    // service, so it has to stop here.
    if (_shown) {
        _shown->_service = nullptr;
        _shown->_countdown.Dispose();
    }
}

void SimulatedAdsService::InitializeSdk() {
    // A repeated call after initialisation pushes the event again, with no wait.
    _later.After(_isInitialized ? 0 : _settings.initializeSeconds, [this] {
        _isInitialized = true;
        _initialized.Push();
    });
}

void SimulatedAdsService::LoadRewardedAd(const std::string& adUnitId) {
    ++_loadRequests;
    if (!_isInitialized) {
        _later.After(0, [this, adUnitId] {
            _events.loadFailed.Push({adUnitId, AdError{-1, "SDK not initialized"}});
        });
        return;
    }
    // A new load gives up the ad already loaded, so nothing is ready until the new load succeeds.
    _loadedAdUnit.reset();
    // Each load gets its own number. If load 2 starts while load 1 is waiting, the callback of
    // load 1 finds 2 in `_loadInFlight` and reports nothing.
    const auto load = ++_nextLoad;
    _loadInFlight = load;
    bool fails = false;
    // The outcome is fixed at request time. A commanded failure draws no random number, so the
    // seeded sequence stays where it was.
    if (_failNextLoads > 0) {
        --_failNextLoads;
        fails = true;
    } else if (_settings.failureRate > 0) {
        fails = std::uniform_real_distribution<double>(0, 1)(_random) < _settings.failureRate;
    }
    _later.After(_settings.loadSeconds, [this, adUnitId, load, fails] {
        if (_loadInFlight != load)
            return; // replaced by a later load
        _loadInFlight = 0;
        if (fails) {
            _events.loadFailed.Push({adUnitId, AdError{204, "No fill"}});
        } else {
            _loadedAdUnit = adUnitId;
            _events.loaded.Push(adUnitId);
        }
    });
}

bool SimulatedAdsService::IsRewardedAdReady(const std::string& adUnitId) const {
    return _loadedAdUnit && *_loadedAdUnit == adUnitId && !_shown;
}

void SimulatedAdsService::ShowRewardedAd(const std::string& adUnitId) {
    if (_failNextShow || !IsRewardedAdReady(adUnitId)) {
        // A show that fails for another reason also uses up the commanded failure. The loaded ad
        // is kept and can be shown later.
        _failNextShow = false;
        const AdError error = _shown ? AdError{-23, "Another ad is showing"} : AdError{-24, "Ad not ready"};
        _later.After(0, [this, adUnitId, error] { _events.displayFailed.Push({adUnitId, error}); });
        return;
    }
    _loadedAdUnit.reset();
    _shown =
        std::shared_ptr<SimulatedRewardedAd>(new SimulatedRewardedAd(*this, adUnitId, _settings.adSeconds));
    auto ad = _shown;
    _later.After(0, [this, ad] {
        // The ad was closed before this frame, so it is never reported as displayed.
        if (!ad->_open)
            return;
        _events.displayed.Push(ad->_adUnitId);
        _events.revenuePaid.Push(ad->_adUnitId);
        _adShown.Push(ad);
        ad->_countdown = _later.GetTimers().EveryFrame([this, ad](double dt) {
            // With 0.01 s left and a frame of 0.016 s this gives 0, not a negative time. Without
            // autoClose the ad then stays open with its reward earned.
            ad->_secondsLeft = std::max(0.0, ad->_secondsLeft - dt);
            if (ad->_secondsLeft > 0 || ad->_rewardEarned)
                return;
            GrantReward(*ad);
            if (_settings.autoClose)
                Hide(*ad);
        });
    });
}

void SimulatedAdsService::GrantReward(SimulatedRewardedAd& ad) {
    // The countdown and CompleteShownAd can both get here; the first one grants, and a closed ad
    // earns nothing.
    if (ad._rewardEarned || !ad._open)
        return;
    ad._rewardEarned = true;
    ad._secondsLeft = 0;
    _events.receivedReward.Push(ad._adUnitId);
}

void SimulatedAdsService::Hide(SimulatedRewardedAd& ad) {
    if (!ad._open)
        return;
    // Cleared before the event is pushed, so a listener that closes the ad again returns at the
    // check above.
    ad._open = false;
    ad._countdown.Dispose();
    auto keep = _shown; // the ad may be the last owner of itself
    if (_shown.get() == &ad)
        _shown.reset();
    _events.hidden.Push(ad._adUnitId);
}

void SimulatedAdsService::CompleteShownAd() {
    // The local pointer keeps the ad alive through both calls. The reward comes first because
    // GrantReward refuses a closed ad.
    if (auto ad = _shown) {
        GrantReward(*ad);
        Hide(*ad);
    }
}

void SimulatedAdsService::SkipShownAd() {
    if (auto ad = _shown)
        Hide(*ad);
}

void SimulatedAdsService::Click() {
    if (_shown)
        _events.clicked.Push(_shown->_adUnitId);
}

void SimulatedAdsService::ShowMediationDebugger() {
    ++_debuggerShows;
    Log::Info("Mediation debugger: SDK {}, rewarded ad {}, {} loads asked for, {} shown now",
              _isInitialized ? "initialised" : "not initialised",
              _loadedAdUnit ? *_loadedAdUnit : "not loaded", _loadRequests, _shown ? "one" : "none");
}

void SimulatedAdsService::ShowConsentFlowForExistingUser(
    std::function<void(std::optional<AdError>)> completed) {
    _later.After(0, [this, completed = std::move(completed)] {
        if (completed)
            completed(_settings.consentFormError);
    });
}

} // namespace idlerig
