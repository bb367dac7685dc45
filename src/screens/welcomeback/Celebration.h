#pragma once
// What a reward moment draws behind its picture: slowly turning rays, a soft glow, and a burst of
// sparkles on Play(). Build() makes it under `parent` (centred at `centre`, `size` across), below the
// views added after it. A component on its view. Main thread only.

#include "ui/Component.h"
#include "ui/Geometry.h"

#include <string>

namespace idlerig {

class ParticleSystem;
class View;

class Celebration : public Component {
public:
    float degreesPerSecond = 18;
    View* rays = nullptr;
    ParticleSystem* sparkles = nullptr;

    void Play(); // the burst

    static Celebration& Build(View& parent, const std::string& name, Vec2 centre, float size, Color tint);

protected:
    void Update(double dt) override;
};

} // namespace idlerig
