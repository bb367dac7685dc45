#pragma once
// The social SDK whose app events the game reports (app activation, purchases). Callbacks come back
// on the main thread. SimulatedSocialSdk is the stand-in on this machine.

#include <functional>
#include <map>
#include <string>

namespace idlerig {

class ISocialSdk {
public:
    virtual ~ISocialSdk() = default;

    virtual bool IsInitialized() const = 0;
    // Starts initialising; `onInitComplete` runs when it has finished (check IsInitialized), and
    // `onHideUnity(isGameShown)` whenever the SDK covers the game with its own interface or
    // uncovers it.
    virtual void Init(std::function<void()> onInitComplete,
                      std::function<void(bool isGameShown)> onHideUnity) = 0;
    // Reports that the app was activated (an app event).
    virtual void ActivateApp() = 0;
    // Reports a purchase (an app event): `amount` in `currency`, with named parameters.
    virtual void LogPurchase(float amount, const std::string& currency,
                             const std::map<std::string, std::string>& parameters) = 0;
};

} // namespace idlerig
