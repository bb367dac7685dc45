/*
 * Start launches a coroutine on the given runner that waits one frame and only then reads the
 * height and hands ScaleFor's result to the setter.
 */
#include "engine/ScaleToFitHeight.h"

#include "engine/Routine.h"

#include <algorithm>

namespace idlerig {

namespace {
Routine ScaleNextFrame(float heightToFit, std::function<float()> height,
                       std::function<void(float)> setUniformScale) {
    co_await NextFrame();
    setUniformScale(ScaleToFitHeight::ScaleFor(height(), heightToFit));
}
} // namespace

float ScaleToFitHeight::ScaleFor(float height, float heightToFit) {
    // Written as a negation so that NaN returns 1 too, as zero and negative heights do, before the
    // division.
    if (!(heightToFit > 0))
        return 1;
    return std::clamp(height / heightToFit, 0.0f, 1.0f);
}

void ScaleToFitHeight::Start(RoutineRunner& runner, std::function<float()> height,
                             std::function<void(float)> setUniformScale) {
    runner.Start(ScaleNextFrame(HeightToFit, std::move(height), std::move(setUniformScale)));
}

} // namespace idlerig
