/*
 * Turns each custom event into a line of JSON and appends it to a file that is opened by the first
 * event let through, not by Initialize. Events pass only once Initialize has run and while
 * tracking is on. A running byte count, taken from the file when it opens and raised with each
 * line, decides when to rotate.
 */
#include "services/DevToDevFileSink.h"

#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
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

DevToDevFileSink::DevToDevFileSink(std::filesystem::path file, std::uintmax_t maxBytes, int keepOld)
    : _file(std::move(file)), _maxBytes(std::max<std::uintmax_t>(maxBytes, 1)),
      _keepOld(std::max(keepOld, 0)) {}

std::filesystem::path DevToDevFileSink::Old(int n) const {
    auto path = _file;
    path += ".";
    path += std::to_string(n);
    return path;
}

bool DevToDevFileSink::Open() {
    std::error_code error;
    if (_file.has_parent_path())
        std::filesystem::create_directories(_file.parent_path(), error);
    _out.open(_file, std::ios::app | std::ios::binary);
    if (!_out)
        return false;
    // Append mode continues a file left by an earlier run, so the count starts at its present
    // size.
    const auto size = std::filesystem::file_size(_file, error);
    _size = error ? 0 : size;
    return true;
}

void DevToDevFileSink::Rotate() {
    _out.close();
    std::error_code error;
    if (_keepOld == 0) {
        std::filesystem::remove(_file, error);
    } else {
        std::filesystem::remove(Old(_keepOld), error);
        // Works from the oldest down so that each rename moves into a name just freed. With
        // _keepOld 3, .3 is removed, .2 becomes .3, .1 becomes .2, and the current file then
        // becomes .1.
        for (int n = _keepOld - 1; n >= 1; --n)
            if (std::filesystem::exists(Old(n), error))
                std::filesystem::rename(Old(n), Old(n + 1), error);
        std::filesystem::rename(_file, Old(1), error);
        if (error)
            Log::Warning("devtodev: cannot rotate {}: {}", _file.string(), error.message());
    }
    if (!Open()) {
        _openFailed = true;
        Log::Warning("devtodev: cannot open {}; analytics events are dropped", _file.string());
    }
}

void DevToDevFileSink::Initialize(const std::string& applicationId, const std::string& /*secret*/) {
    _initialized = true;
    Log::Info("devtodev: analytics of application {} written to {}", applicationId, _file.string());
}

void DevToDevFileSink::CustomEvent(const std::string& name, const DevToDevParameters& parameters) {
    if (!_initialized || !_tracking || _openFailed)
        return;
    if (!_out.is_open() && !Open()) {
        _openFailed = true;
        Log::Warning("devtodev: cannot open {}; analytics events are dropped", _file.string());
        return;
    }
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // A name given twice keeps its first position and takes the last value.
    for (const auto& [key, value] : parameters)
        std::visit([&](const auto& v) { params[key] = v; }, value);
    nlohmann::ordered_json line = {{"time", UtcTimestamp()}, {"event", name}, {"params", std::move(params)}};
    // The replace handler substitutes invalid UTF-8 bytes, where the default would throw.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
    // The limit itself is allowed: at 80 of 100 bytes a 20-byte line still fits, while 21 bytes
    // rotate first. An empty file is not rotated, however long the line.
    if (_size > 0 && _size + text.size() > _maxBytes) {
        Rotate();
        if (_openFailed)
            return;
    }
    _out << text;
    _out.flush();
    _size += text.size();
    if (_activeLog)
        Log::Info("devtodev: {}", name);
}

} // namespace idlerig
