#pragma once
// Small helpers of the service tests: a frame stepper over Timers, and a log capture.

#include "engine/Log.h"
#include "engine/Timers.h"

#include <string>
#include <vector>

namespace idlerig::test {

// Drives timers frame by frame with a chosen frame length.
struct FrameStepper {
    Timers timers;
    double now = 0;

    void Frame(double dt = 0.1) {
        now += dt;
        timers.Tick(now, dt);
    }
    // Runs frames of `dt` until `seconds` have passed.
    void Run(double seconds, double dt = 0.1) {
        const double end = now + seconds - 1e-9;
        while (now < end)
            Frame(dt);
    }
};

// Collects the log lines written while it lives.
struct LogCapture {
    std::vector<std::pair<LogLevel, std::string>> lines;
    Subscription subscription = Log::AddListener(
        [this](LogLevel level, std::string_view text) { lines.emplace_back(level, std::string(text)); });

    bool Has(LogLevel level, const std::string& text) const {
        for (const auto& [l, t] : lines)
            if (l == level && t == text)
                return true;
        return false;
    }
    bool Contains(const std::string& part) const {
        for (const auto& [l, t] : lines)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }
};

} // namespace idlerig::test
