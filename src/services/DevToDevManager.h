#pragma once
// Analytics front door. One DevToDevManager is made by the composition and started once; from then
// on any part of the game reports events through the static SetEventWith / SetEventWithParams.
// Parameters are (name, value) pairs with any value: integers (32-bit), texts and doubles are sent,
// every other value (empty, float, bool, 64-bit integer, LargeNumber, ...) is left out and the
// event is still sent. Events reported while no manager has started are dropped.
// Fire-and-forget, main thread only. The manager owns its service; destroying the started manager
// stops delivery.

#include "services/DevToDevKeys.h"
#include "services/IDevToDevService.h"

#include <any>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace idlerig {

// One event parameter as callers give it.
struct DevToDevParam {
    DevToDevParam(std::string name, std::any value) : name(std::move(name)), value(std::move(value)) {}
    DevToDevParam(DevToDevKeys name, std::any value) : name(DevToDevKeyName(name)), value(std::move(value)) {}

    std::string name;
    std::any value; // int32, std::string, const char* (non-null), std::string_view or double are kept
};

struct DevToDevSettings {
    std::string applicationId; // UUID text of the service's application
    std::string secret;        // never logged
};

class DevToDevManager {
public:
    DevToDevManager(std::shared_ptr<IDevToDevService> service, DevToDevSettings settings);
    ~DevToDevManager();
    DevToDevManager(const DevToDevManager&) = delete;
    DevToDevManager& operator=(const DevToDevManager&) = delete;

    // Initialises the service with the application id and secret, switches tracking on and makes
    // this manager the one the static operations send through. A second call does nothing.
    void Start();
    bool IsStarted() const { return _started; }

    // Sends the event `key` without parameters.
    static void SetEventWith(std::string_view key);
    static void SetEventWith(DevToDevKeys key) { SetEventWith(DevToDevKeyName(key)); }

    // Sends the event `key` with the kept parameters in the given order.
    static void SetEventWithParams(std::string_view key, const std::vector<DevToDevParam>& values);
    static void SetEventWithParams(DevToDevKeys key, const std::vector<DevToDevParam>& values) {
        SetEventWithParams(DevToDevKeyName(key), values);
    }

    // The parameter set sent for `values`: supported values only, order kept.
    static DevToDevParameters FilterParameters(const std::vector<DevToDevParam>& values);

private:
    static void Send(std::string_view key, const DevToDevParameters& parameters);

    std::shared_ptr<IDevToDevService> _service;
    DevToDevSettings _settings;
    bool _started = false;

    static inline DevToDevManager* s_current = nullptr;
};

} // namespace idlerig
