/*
 * Gives each frame either no game time, with a short sleep, or the fixed step.
 */
#include "game/FastForward.h"

#include "engine/MainLoop.h"
#include "game/GameApp.h"

#include <chrono>
#include <thread>

namespace idlerig {

FastForward::FastForward(GameApp& app, double frameSeconds) : _app(app), _frameSeconds(frameSeconds) {}

bool FastForward::Waiting() const {
    return !_app.InMainScene() || _app.IsWaitingForOutside();
}

bool FastForward::Step() {
    // Tested before the frame, so a request sent during it holds back the next frame, not this
    // one.
    if (Waiting()) {
        _app.Loop().StepFrame(0.0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return false;
    }
    _app.Loop().StepFrame(_frameSeconds);
    return true;
}

} // namespace idlerig
