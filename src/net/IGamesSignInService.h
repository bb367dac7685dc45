#pragma once
// The platform's games sign-in service (the social service the sign-in asks first). Answers come
// back on the main thread. SimulatedGamesSignInService is the stand-in on this machine.

#include <functional>
#include <string>

namespace idlerig {

class IGamesSignInService {
public:
    virtual ~IGamesSignInService() = default;

    // Makes this service the platform's social service; called once when the client starts.
    virtual void Activate() = 0;
    // Authenticates the local player; `callback(succeeded)` runs later on the main thread.
    virtual void Authenticate(std::function<void(bool succeeded)> callback) = 0;
    // The local player after a successful authentication; "1000" when the service is unusable.
    virtual std::string LocalUserId() const = 0;
    virtual std::string LocalUserName() const = 0;
};

} // namespace idlerig
