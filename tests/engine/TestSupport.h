#pragma once
// Shared helpers of the engine tests: a temporary folder and a capture of log lines.

#include "engine/Log.h"

#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace idlerig::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        _path = std::filesystem::temp_directory_path() /
                ("idlerig-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(_path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture()
        : _subscription(Log::AddListener([this](LogLevel level, std::string_view message) {
              std::lock_guard lock(_mutex);
              _lines.push_back({level, std::string(message)});
          })) {}
    std::vector<std::string> Lines(LogLevel level) const {
        std::lock_guard lock(_mutex);
        std::vector<std::string> out;
        for (auto& [l, m] : _lines)
            if (l == level)
                out.push_back(m);
        return out;
    }
    bool Contains(LogLevel level, std::string_view part) const {
        for (auto& line : Lines(level))
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::pair<LogLevel, std::string>> _lines;
    Subscription _subscription;
};

} // namespace idlerig::test
