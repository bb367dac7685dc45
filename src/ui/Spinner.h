#pragma once
// Turns its view at a steady speed (a waiting indicator).

#include "ui/Component.h"
#include "ui/View.h"

namespace idlerig {

class Spinner : public Component {
public:
    float degreesPerSecond = -360;

protected:
    void Update(double dt) override {
        GetView().SetRotation(
            std::fmod(GetView().Rotation() + degreesPerSecond * static_cast<float>(dt), 360.f));
    }
};

} // namespace idlerig
