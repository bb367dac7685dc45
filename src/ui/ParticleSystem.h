#pragma once
// A burst of particles drawn from the view's pivot: Play() emits `burstCount` particles with
// random directions within `spreadDegrees` around `directionDegrees` (0 = right, 90 = up), speeds
// and lifetimes within their ranges, falling by `gravity` (canvas units/s^2), shrinking and fading
// out. Stop() ends emission and lets live particles die; Clear() removes them; Rewind() clears and
// returns to time 0. Stopped is pushed when the last particle of a play has died. With a
// `trigger` view, Triggered is pushed whenever a particle enters its rectangle.

#include "reactive/EventStream.h"
#include "ui/Component.h"
#include "ui/Sprite.h"

#include <cstdint>
#include <random>
#include <vector>

namespace idlerig {

class ParticleSystem : public Component {
public:
    Sprite sprite;
    Color color = Color::White();
    int burstCount = 12;
    float directionDegrees = 90;
    float spreadDegrees = 120;
    float minSpeed = 300, maxSpeed = 700; // canvas units per second
    float minLife = 0.5f, maxLife = 0.9f; // seconds
    float size = 60;                      // canvas units at birth
    float gravity = -1400;
    View* trigger = nullptr;
    std::uint32_t seed = 7;

    void Play();
    void Stop();
    void Clear();
    void Rewind();
    bool IsPlaying() const { return !_particles.empty(); }
    std::size_t ParticleCount() const { return _particles.size(); }
    const EventStream<Unit>& Stopped() const { return _stopped; }
    const EventStream<Unit>& Triggered() const { return _triggered; }

    void Draw(const DrawContext& ctx) override;

protected:
    void Update(double dt) override;

private:
    struct Particle {
        Vec2 position, velocity;
        float age, life;
        bool inTrigger;
    };
    std::vector<Particle> _particles;
    std::mt19937 _random{7};
    bool _seeded = false;
    EventStream<Unit> _stopped;
    EventStream<Unit> _triggered;
};

} // namespace idlerig
