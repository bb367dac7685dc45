#pragma once
// The rewarded-ads service as the game sees it (the operations of the AppLovin MAX SDK that the
// game uses): SDK key, initialisation with an initialised notification, load / readiness / show of
// a rewarded ad by ad unit id, the eight rewarded-ad callbacks, the consent-flow geography and the
// consent form. Every notification is delivered on the main thread, never from inside the call
// that caused it. SimulatedAdsService is the stand-in for this machine.

#include "reactive/EventStream.h"

#include <functional>
#include <optional>
#include <string>

namespace idlerig {

// The SDK configuration's consent-flow user geography.
enum class ConsentFlowUserGeography { Unknown = 0, Gdpr = 1, Other = 2 };

struct AdError {
    int code = 0;
    std::string message;
};

// The rewarded-ad callbacks; each carries the ad unit id it is about.
struct RewardedAdEvents {
    EventStream<std::string> loaded;
    EventStream<std::pair<std::string, AdError>> loadFailed;
    EventStream<std::string> displayed;
    EventStream<std::pair<std::string, AdError>> displayFailed;
    EventStream<std::string> clicked;
    EventStream<std::string> revenuePaid;
    EventStream<std::string> hidden;
    EventStream<std::string> receivedReward;
};

class IAdsService {
public:
    virtual ~IAdsService() = default;

    virtual void SetSdkKey(const std::string& sdkKey) = 0;
    // Starts initialisation; `initialized` is pushed when it has finished (again for every call).
    virtual void InitializeSdk() = 0;
    virtual const EventStream<Unit>& Initialized() const = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
    virtual const RewardedAdEvents& Rewarded() const = 0;

    virtual ConsentFlowUserGeography GetConsentFlowUserGeography() const = 0;
    // Shows the consent form to an existing user; `completed` gets the error, or none.
    virtual void ShowConsentFlowForExistingUser(std::function<void(std::optional<AdError>)> completed) = 0;
    // Opens the SDK's mediation debugger (test builds): the state of the SDK and its ad units.
    virtual void ShowMediationDebugger() = 0;
};

} // namespace idlerig
