/*
 * Starts the social SDK and reports app activation and purchases to it. Activation happens only
 * once the SDK says it is initialized, either at once or from the Init callback.
 */
#include "net/FacebookManager.h"

#include "engine/Log.h"

namespace idlerig {

FacebookManager::FacebookManager(std::shared_ptr<ISocialSdk> sdk, std::function<void(double)> setTimeScale)
    : _sdk(std::move(sdk)), _setTimeScale(std::move(setTimeScale)) {}

FacebookManager::~FacebookManager() {
    *_alive = false;
}

void FacebookManager::Initialize() {
    Log::Info("Facebook Manager Initialize");
    if (_sdk->IsInitialized()) {
        Log::Info("Facebook SDK Initialized = true");
        _sdk->ActivateApp();
        return;
    }
    Log::Info("Facebook SDK Initialized = false");
    Log::Info("Facebook SDK Try To Initialize");
    std::weak_ptr<bool> alive = _alive;
    _sdk->Init(
        [this, alive] {
            // The weak reference expires with the manager, so a late answer does nothing.
            if (alive.expired())
                return;
            // Asks the SDK again, since the callback alone does not tell whether initialization
            // succeeded.
            if (_sdk->IsInitialized()) {
                _sdk->ActivateApp();
                Log::Info("Facebook SDK Initialized = true");
            } else {
                Log::Warning("Failed to Initialize the Facebook SDK");
            }
        },
        [this, alive](bool isGameShown) {
            // Hiding the game sets the time scale to 0; showing it sets 1.0, whatever the scale
            // was before.
            if (!alive.expired() && _setTimeScale)
                _setTimeScale(isGameShown ? 1.0 : 0.0);
        });
}

void FacebookManager::LogPurchase(float amount, const std::string& currency,
                                  const std::map<std::string, std::string>& parameters) {
    _sdk->LogPurchase(amount, currency, parameters);
}

} // namespace idlerig
