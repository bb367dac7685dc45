#pragma once
// The app-activation step of the social SDK's app events, run before every sign-in, and the SDK's
// purchase events. While the SDK covers the game with its own interface the game's time scale is 0.
// App-wide, main thread only; keeps the SDK it is given.

#include "net/ISocialSdk.h"
#include "services/Purchaser.h"

#include <functional>
#include <memory>

namespace idlerig {

class FacebookManager final : public IAppEventsPurchaseLog {
public:
    // `setTimeScale` pauses (0) and resumes (1) the game while the SDK covers it.
    FacebookManager(std::shared_ptr<ISocialSdk> sdk, std::function<void(double timeScale)> setTimeScale);
    ~FacebookManager() override;
    FacebookManager(const FacebookManager&) = delete;
    FacebookManager& operator=(const FacebookManager&) = delete;

    // Reports the app activation, initialising the SDK first when it is not yet initialised.
    void Initialize();
    // Reports a purchase to the SDK's app events.
    void LogPurchase(float amount, const std::string& currency,
                     const std::map<std::string, std::string>& parameters) override;

    ISocialSdk& Sdk() { return *_sdk; }

private:
    std::shared_ptr<ISocialSdk> _sdk;
    std::function<void(double)> _setTimeScale;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace idlerig
