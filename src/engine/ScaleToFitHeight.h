#pragma once
// Shrinks content laid out for HeightToFit units of height to fit a shorter view, never growing it:
// one frame after Start, the uniform scale is set to height / HeightToFit, limited to 0..1.

#include <functional>

namespace idlerig {

class RoutineRunner;

class ScaleToFitHeight {
public:
    float HeightToFit = 1150;

    static float ScaleFor(float height, float heightToFit);
    // `height` reads the view's own height; `setUniformScale` sets its x, y and z scale alike.
    void Start(RoutineRunner& runner, std::function<float()> height,
               std::function<void(float)> setUniformScale);
};

} // namespace idlerig
