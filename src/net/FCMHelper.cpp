/*
 * Carries a push token from the SDK to the game server. InitializeFirebase starts the dependency
 * check, OnDependencies subscribes to tokens and messages, and a received token goes through
 * SendToken to the API. SDK callbacks do their work through the main loop, so the fields change on
 * its thread.
 */
#include "net/FCMHelper.h"

#include "engine/Log.h"

namespace idlerig {

FCMHelper::FCMHelper(ApiInterface& apiInterface, IPushSdk& pushSdk, MainLoop& loop,
                     std::function<void()> savePushInitialized)
    : _api(apiInterface), _sdk(pushSdk), _loop(loop), _savePushInitialized(std::move(savePushInitialized)) {}

// The callbacks hold weak references to _alive, which expire once the members are destroyed;
// disposing the handlers ends the subscriptions.
FCMHelper::~FCMHelper() {
    *_alive = false;
    _tokenHandler.Dispose();
    _messageHandler.Dispose();
}

void FCMHelper::InitializeFirebase() {
    Log::Info("FIR TRY TO INITIALIZE");
    std::weak_ptr<bool> alive = _alive;
    _sdk.CheckAndFixDependenciesAsync([this, alive](DependencyStatus status) {
        // The alive test sits inside the posted task because the helper may be destroyed between
        // posting and running.
        _loop.Post([this, alive, status] {
            if (!alive.expired())
                OnDependencies(status);
        });
    });
}

void FCMHelper::OnDependencies(DependencyStatus status) {
    if (status != DependencyStatus::Available) {
        Log::Error("FIR Could not resolve all Firebase dependencies: {}", DependencyStatusName(status));
        return;
    }
    Log::Info("FIR success check dependencies");
    std::weak_ptr<bool> alive = _alive;
    // A std::exception from subscribing or from saving the mark is logged and goes no further.
    try {
        _tokenHandler = _sdk.OnTokenReceived([this, alive](const std::string& token) {
            _loop.Post([this, alive, token] {
                if (!alive.expired())
                    OnTokenReceived(token);
            });
        });
        _messageHandler = _sdk.OnMessageReceived([this, alive](const PushMessage& message) {
            _loop.Post([this, alive, message] {
                if (!alive.expired())
                    OnMessageReceived(message);
            });
        });
        if (_savePushInitialized)
            _savePushInitialized();
    } catch (const std::exception& e) {
        Log::Error("FIR exception {}", e.what());
    }
}

void FCMHelper::OnTokenReceived(const std::string& token) {
    Log::Info("FIR Received Registration Token: ");
    // Stored before sending, so that SendDeviceCall can repeat the upload if this one fails.
    _fcmToken = token;
    SendToken(token);
}

void FCMHelper::OnMessageReceived(const PushMessage& message) {
    Log::Info("Received a new message from: {}", message.From);
}

void FCMHelper::SendDeviceCall() {
    if (!_fcmToken.empty())
        SendToken(_fcmToken);
}

void FCMHelper::SendToken(const std::string& token) {
    // The flag is set only when the server accepts, so a failure leaves the way open for another
    // try. Calls made before the first answer each send their own request.
    if (_deviceSendDone)
        return;
    std::weak_ptr<bool> alive = _alive;
    _api.PostDevice(
        token,
        [this, alive](std::shared_ptr<std::string>) {
            if (alive.expired())
                return;
            Log::Info("FIR device sent done");
            _deviceSendDone = true;
            // Saves the mark again, after OnDependencies has already done so on subscribing.
            if (_savePushInitialized)
                _savePushInitialized();
        },
        [alive](const ErrorData& error) {
            if (!alive.expired())
                Log::Error("FIR device sending failed: {}", error.ToString());
        });
}

} // namespace idlerig
