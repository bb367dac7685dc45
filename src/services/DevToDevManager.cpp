/*
 * Routes events from static calls to the service of the manager that started last, found through a
 * static pointer. Parameter values of any type are first narrowed to the three types the service
 * accepts.
 */
#include "services/DevToDevManager.h"

#include <cstdint>

namespace idlerig {

DevToDevManager::DevToDevManager(std::shared_ptr<IDevToDevService> service, DevToDevSettings settings)
    : _service(std::move(service)), _settings(std::move(settings)) {}

DevToDevManager::~DevToDevManager() {
    // Destroying a manager that never started, or that a later one has replaced, leaves delivery
    // running.
    if (s_current == this)
        s_current = nullptr;
}

void DevToDevManager::Start() {
    // A manager without a service never becomes current, which is why Send can use the service
    // without a null check.
    if (_started || !_service)
        return;
    _started = true;
    _service->Initialize(_settings.applicationId, _settings.secret);
    _service->SetTrackingAvailability(true);
    s_current = this;
}

void DevToDevManager::SetEventWith(std::string_view key) {
    Send(key, {});
}

void DevToDevManager::SetEventWithParams(std::string_view key, const std::vector<DevToDevParam>& values) {
    Send(key, FilterParameters(values));
}

DevToDevParameters DevToDevManager::FilterParameters(const std::vector<DevToDevParam>& values) {
    DevToDevParameters kept;
    kept.reserve(values.size());
    for (const auto& [name, value] : values) {
        // This form of any_cast gives null unless the stored type matches exactly, so nothing is
        // converted. A null const char* also falls through and is left out.
        if (const auto* i = std::any_cast<std::int32_t>(&value))
            kept.emplace_back(name, *i);
        else if (const auto* s = std::any_cast<std::string>(&value))
            kept.emplace_back(name, *s);
        else if (const auto* v = std::any_cast<std::string_view>(&value))
            kept.emplace_back(name, std::string(*v));
        else if (const auto* c = std::any_cast<const char*>(&value); c && *c)
            kept.emplace_back(name, std::string(*c));
        else if (const auto* d = std::any_cast<double>(&value))
            kept.emplace_back(name, *d);
    }
    return kept;
}

void DevToDevManager::Send(std::string_view key, const DevToDevParameters& parameters) {
    if (!s_current)
        return;
    auto& service = *s_current->_service;
    service.SetActiveLog(false);
    service.CustomEvent(std::string(key), parameters);
}

} // namespace idlerig
