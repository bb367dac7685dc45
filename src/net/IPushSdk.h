#pragma once
// The push messaging SDK: checks its dependencies on the device, then reports push tokens and
// incoming messages. It may call back on a thread of its own. SimulatedPushSdk is the stand-in.

#include "reactive/Subscription.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace idlerig {

enum class DependencyStatus : std::int32_t {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};

std::string_view DependencyStatusName(DependencyStatus status);

struct PushMessage {
    std::string From; // the sender
    std::string MessageId;
    std::string Body;
};

class IPushSdk {
public:
    virtual ~IPushSdk() = default;

    // Checks (and fixes, where it can) what the SDK needs on the device; answers once.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> callback) = 0;
    // Registers handlers for new tokens and for incoming messages; the subscription unregisters.
    // Throws std::runtime_error when the SDK refuses the registration.
    virtual Subscription OnTokenReceived(std::function<void(const std::string& token)> handler) = 0;
    virtual Subscription OnMessageReceived(std::function<void(const PushMessage& message)> handler) = 0;
};

} // namespace idlerig
