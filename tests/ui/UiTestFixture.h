/*
 * Runs a scene on a clock that moves only when a test steps it, and keeps the logged lines for
 * comparison.
 */
#pragma once
// A headless scene on a manual clock, with the log captured, for the view layer's tests.

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace idlerig {

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        Log::SetStderrEnabled(false);
        _logs = Log::AddListener([this](LogLevel level, std::string_view message) {
            lines.emplace_back(std::string(level == LogLevel::Error ? "E " : "I ") + std::string(message));
        });
    }
    void Step(int frames = 1, double seconds = 1.0 / 60) { loop.StepFrames(frames, seconds); }
    // Rounds to whole frames of 1/60 s: 1.05 s gives 63.5, cut to 63 frames.
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60 + 0.5)); }
    bool Logged(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    View& Child(View& parent, const std::string& name, Vec2 size = {200, 100}) {
        View& v = parent.AddChild(name);
        v.SetSizeDelta(size);
        return v;
    }

    // The scene is built on the loop, so the loop is declared first and outlives it.
    MainLoop loop{std::make_shared<ManualClock>()};
    std::unique_ptr<UiScene> owned = std::make_unique<UiScene>(loop);
    UiScene& scene = *owned;
    std::vector<std::string> lines;

private:
    // Declared last, so it is destroyed first, while the list its listener writes to still exists.
    Subscription _logs;
};

} // namespace idlerig
