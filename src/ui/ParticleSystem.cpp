/*
 * Simulates and draws bursts in the view's local space. Play appends particles to the live list,
 * Update moves, tests and removes them, and Draw shows what is left; an empty list means not
 * playing.
 */
#include "ui/ParticleSystem.h"

#include "ui/Renderer.h"
#include "ui/View.h"

#include <cmath>

namespace idlerig {

void ParticleSystem::Play() {
    // Seeding happens on the first play and after Rewind, so Rewind and Play repeat the same
    // burst, while a plain second Play continues the random sequence.
    if (!_seeded) {
        _random.seed(seed);
        _seeded = true;
    }
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < burstCount; ++i) {
        // A spread of 120 around 90 gives angles from 30 to 150 degrees.
        float angle = (directionDegrees + (unit(_random) - 0.5f) * spreadDegrees) * 3.14159265f / 180.f;
        float speed = minSpeed + (maxSpeed - minSpeed) * unit(_random);
        float life = minLife + (maxLife - minLife) * unit(_random);
        _particles.push_back({{0, 0}, {std::cos(angle) * speed, std::sin(angle) * speed}, 0, life, false});
    }
}

void ParticleSystem::Stop() {} // a burst emits once: stopping leaves the live particles to die

void ParticleSystem::Clear() {
    _particles.clear();
}

void ParticleSystem::Rewind() {
    Clear();
    _seeded = false;
}

void ParticleSystem::Update(double dt) {
    if (_particles.empty())
        return;
    float fdt = static_cast<float>(dt);
    Affine toWorld = GetView().LocalToWorld();
    for (auto& p : _particles) {
        p.age += fdt;
        p.velocity.y += gravity * fdt;
        p.position = p.position + p.velocity * fdt;
        if (trigger) {
            bool inside = trigger->ContainsWorldPoint(toWorld.Apply(p.position));
            // Pushed on the step from outside to inside, so a particle that stays inside counts
            // once.
            if (inside && !p.inTrigger)
                _triggered.Push();
            p.inTrigger = inside;
        }
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.life; });
    // The early return above makes this fire once per emptying. Clear empties the list without a
    // push.
    if (_particles.empty())
        _stopped.Push();
}

void ParticleSystem::Draw(const DrawContext& ctx) {
    if (!ctx.renderer || !sprite)
        return;
    for (auto& p : _particles) {
        float k = 1 - p.age / p.life;
        // A size of 60 shrinks towards 24; the opacity holds for half the life and then falls to
        // 0.
        float s = size * (0.4f + 0.6f * k);
        ctx.renderer->DrawSprite(sprite, {p.position.x - s / 2, p.position.y - s / 2, s, s}, ctx.world,
                                 color.WithAlpha(color.a * ctx.alpha * std::min(1.f, k * 2)));
    }
}

} // namespace idlerig
