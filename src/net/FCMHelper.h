#pragma once
// Push registration: sets up the push SDK after each sign-in and tells the game server the
// device's push token (POST /devices/create). A token is uploaded until the server has accepted
// one in this app run; after that, new tokens are kept but not sent. Incoming messages are only
// logged. SDK answers may come on the SDK's own thread: they are moved to the main thread first.
// App-wide; main thread only. The ApiInterface, SDK and loop must outlive it.

#include "engine/MainLoop.h"
#include "net/ApiInterface.h"
#include "net/IPushSdk.h"
#include "persistence/PlayerPrefsHelper.h"

#include <functional>
#include <memory>
#include <string>

namespace idlerig {

class FCMHelper {
public:
    // `savePushInitialized` stores the mark "key_push_initialized" = 1 (by default through
    // PlayerPrefsHelper::SavePushInitialized).
    FCMHelper(ApiInterface& apiInterface, IPushSdk& pushSdk, MainLoop& loop,
              std::function<void()> savePushInitialized = &PlayerPrefsHelper::SavePushInitialized);
    ~FCMHelper();
    FCMHelper(const FCMHelper&) = delete;
    FCMHelper& operator=(const FCMHelper&) = delete;

    // Checks the SDK's dependencies and, when available, registers the token and message handlers
    // (replacing the ones of an earlier call).
    void InitializeFirebase();
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const PushMessage& message);
    // Sends the last token, if there is one.
    void SendDeviceCall();

    const std::string& fcmToken() const { return _fcmToken; }
    bool deviceSendDone() const { return _deviceSendDone; }

private:
    void SendToken(const std::string& token);
    void OnDependencies(DependencyStatus status);

    ApiInterface& _api;
    IPushSdk& _sdk;
    MainLoop& _loop;
    std::function<void()> _savePushInitialized;
    std::string _fcmToken;
    bool _deviceSendDone = false;
    Subscription _tokenHandler;
    Subscription _messageHandler;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace idlerig
