/*
 * Imitates a push SDK with one short-lived thread per dependency check and a table of registered
 * handlers. One mutex guards the settings and the thread list, another the handlers, and user
 * callbacks run with neither held, so they may call back into this object.
 */
#include "net/SimulatedPushSdk.h"

#include <stdexcept>

namespace idlerig {

SimulatedPushSdk::~SimulatedPushSdk() {
    // Destroying a std::thread that is still joinable terminates the program, so the checks are
    // joined first.
    WaitIdle();
}

void SimulatedPushSdk::SetSettings(Settings settings) {
    std::lock_guard lock(_mutex);
    _settings = std::move(settings);
}

void SimulatedPushSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> callback) {
    std::lock_guard lock(_mutex);
    // Copied under the lock, so the thread never touches this object and a later SetSettings does
    // not alter an answer under way.
    auto status = _settings.dependencyStatus;
    _threads.emplace_back([callback = std::move(callback), status] {
        if (callback)
            callback(status);
    });
}

void SimulatedPushSdk::WaitIdle() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(_mutex);
        // The threads are taken out under the lock but joined without it, since a callback that
        // needs the mutex would otherwise block the join forever. Must not be called from such a
        // callback, as a thread cannot join itself.
        threads.swap(_threads);
    }
    for (auto& thread : threads)
        thread.join();
}

Subscription SimulatedPushSdk::OnTokenReceived(std::function<void(const std::string&)> handler) {
    Settings settings;
    {
        std::lock_guard lock(_mutex);
        settings = _settings;
    }
    if (settings.registrationFails)
        throw std::runtime_error("push registration refused");
    std::uint64_t id = 0;
    {
        std::lock_guard lock(_handlers->mutex);
        id = ++_handlers->nextId;
        // Copied, not moved, because the handler is called once more below.
        _handlers->tokens[id] = handler;
    }
    // This first delivery happens on the caller's thread, before the caller has received its
    // Subscription.
    if (!settings.token.empty() && handler)
        handler(settings.token);
    // The weak reference lets a subscription outlive the SDK: once the table is gone,
    // unregistering does nothing.
    std::weak_ptr<Handlers> weak = _handlers;
    return Subscription([weak, id] {
        if (auto handlers = weak.lock()) {
            std::lock_guard lock(handlers->mutex);
            handlers->tokens.erase(id);
        }
    });
}

Subscription SimulatedPushSdk::OnMessageReceived(std::function<void(const PushMessage&)> handler) {
    {
        std::lock_guard lock(_mutex);
        if (_settings.registrationFails)
            throw std::runtime_error("push registration refused");
    }
    std::uint64_t id = 0;
    {
        std::lock_guard lock(_handlers->mutex);
        // Token and message handlers share one counter: a token handler registered first gets 1, a
        // message handler after it 2.
        id = ++_handlers->nextId;
        _handlers->messages[id] = std::move(handler);
    }
    std::weak_ptr<Handlers> weak = _handlers;
    return Subscription([weak, id] {
        if (auto handlers = weak.lock()) {
            std::lock_guard lock(handlers->mutex);
            handlers->messages.erase(id);
        }
    });
}

void SimulatedPushSdk::DeliverToken(const std::string& token) {
    std::vector<std::function<void(const std::string&)>> handlers;
    {
        std::lock_guard lock(_handlers->mutex);
        // Delivery works on a copy in registration order, so a handler may unsubscribe during it
        // without disturbing the loop. One removed midway still receives this token.
        for (auto& [id, handler] : _handlers->tokens)
            handlers.push_back(handler);
    }
    for (auto& handler : handlers)
        if (handler)
            handler(token);
}

void SimulatedPushSdk::DeliverMessage(const PushMessage& message) {
    std::vector<std::function<void(const PushMessage&)>> handlers;
    {
        std::lock_guard lock(_handlers->mutex);
        for (auto& [id, handler] : _handlers->messages)
            handlers.push_back(handler);
    }
    for (auto& handler : handlers)
        if (handler)
            handler(message);
}

std::size_t SimulatedPushSdk::TokenHandlerCount() const {
    std::lock_guard lock(_handlers->mutex);
    return _handlers->tokens.size();
}

} // namespace idlerig
