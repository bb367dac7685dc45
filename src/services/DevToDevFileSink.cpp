#include "services/DevToDevFileSink.h"

#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <system_error>

namespace idlerig {
namespace {

std::string UtcTimestamp() {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

} // namespace

DevToDevFileSink::DevToDevFileSink(std::filesystem::path file) : _file(std::move(file)) {}

void DevToDevFileSink::Initialize(const std::string& applicationId, const std::string& /*secret*/) {
    _initialized = true;
    Log::Info("devtodev: analytics of application {} written to {}", applicationId, _file.string());
}

void DevToDevFileSink::CustomEvent(const std::string& name, const DevToDevParameters& parameters) {
    if (!_initialized || !_tracking || _openFailed)
        return;
    if (!_out.is_open()) {
        std::error_code error;
        if (_file.has_parent_path())
            std::filesystem::create_directories(_file.parent_path(), error);
        _out.open(_file, std::ios::app | std::ios::binary);
        if (!_out) {
            _openFailed = true;
            Log::Warning("devtodev: cannot open {}; analytics events are dropped", _file.string());
            return;
        }
    }
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters)
        std::visit([&](const auto& v) { params[key] = v; }, value);
    nlohmann::ordered_json line = {{"time", UtcTimestamp()}, {"event", name}, {"params", std::move(params)}};
    _out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    _out.flush();
    if (_activeLog)
        Log::Info("devtodev: {}", name);
}

} // namespace idlerig
