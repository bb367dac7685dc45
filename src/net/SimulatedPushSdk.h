#pragma once
// Stand-in for the push SDK. The dependency check answers from a thread of its own with the
// configured status (as the real SDK may); registering the token handler delivers the configured
// token at once; DeliverToken / DeliverMessage play a new token or an incoming message to the
// handlers registered. Registration can be set to fail. Thread-safe; joins its thread when
// destroyed (or in WaitIdle).

#include "net/IPushSdk.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace idlerig {

class SimulatedPushSdk final : public IPushSdk {
public:
    struct Settings {
        DependencyStatus dependencyStatus = DependencyStatus::Available;
        std::string token = "sim-push-token-0001"; // delivered on registration; empty: none
        bool registrationFails = false;
    };

    SimulatedPushSdk() : SimulatedPushSdk(Settings{}) {}
    explicit SimulatedPushSdk(Settings settings) : _settings(std::move(settings)) {}
    ~SimulatedPushSdk() override;

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> callback) override;
    Subscription OnTokenReceived(std::function<void(const std::string& token)> handler) override;
    Subscription OnMessageReceived(std::function<void(const PushMessage& message)> handler) override;

    void DeliverToken(const std::string& token);
    void DeliverMessage(const PushMessage& message);
    void WaitIdle(); // waits for the dependency checks under way
    std::size_t TokenHandlerCount() const;

    void SetSettings(Settings settings);

private:
    struct Handlers {
        std::mutex mutex;
        std::uint64_t nextId = 0;
        std::map<std::uint64_t, std::function<void(const std::string&)>> tokens;
        std::map<std::uint64_t, std::function<void(const PushMessage&)>> messages;
    };

    mutable std::mutex _mutex;
    Settings _settings;
    std::vector<std::thread> _threads;
    std::shared_ptr<Handlers> _handlers = std::make_shared<Handlers>();
};

} // namespace idlerig
