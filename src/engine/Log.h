#pragma once
// The game's log, at three levels, through spdlog: always to stderr, and to the file
// "idlerig.log" in a folder once OpenFile has been called (the app opens it in the data folder;
// it rotates at 5 MB, keeping two older files).
// Messages use fmt's "{}" syntax. Secret values (tokens, keys, passwords) registered with
// AddSecret are masked in every line before it reaches any sink, so the log never holds them.
// Listeners see every line after masking (tests read the log through them). Thread-safe.

#include "reactive/Subscription.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace idlerig {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    template <typename... Args> static void Info(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args> static void Warning(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args> static void Error(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }
    static void Write(LogLevel level, std::string_view message);

    // Adds the file sink "idlerig.log" in `folder` (made if missing); false if it cannot be opened.
    static bool OpenFile(const std::filesystem::path& folder);
    static void CloseFile();
    static void SetStderrEnabled(bool enabled); // e.g. quiet benchmarks

    // Masks `secret` as "***" in every later line (values shorter than 4 characters are ignored).
    static void AddSecret(std::string secret);

    using Listener = std::function<void(LogLevel, std::string_view message)>;
    [[nodiscard]] static Subscription AddListener(Listener listener);
};

} // namespace idlerig
