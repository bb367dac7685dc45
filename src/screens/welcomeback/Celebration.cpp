/*
 * Builds and runs the animated backdrop of a reward picture. Build() puts the component on a
 * square root view, layers glow, rays and the sparkle emitter as that view's children, and hands
 * the rays and the emitter to the component. Update() then turns the rays through the stored
 * pointer, while the burst waits for Play().
 */
#include "screens/welcomeback/Celebration.h"

#include "ui/Image.h"
#include "ui/ParticleSystem.h"
#include "ui/View.h"

#include <string>

namespace idlerig {

void Celebration::Play() {
    // Rewinding first makes a popup that is shown again start its burst from the beginning.
    sparkles->Rewind();
    sparkles->Play();
}

void Celebration::Update(double dt) {
    // Scaling by dt ties the turn to time, not to frame count: at the default 18 degrees per
    // second a full turn takes 20 seconds.
    rays->SetRotation(rays->Rotation() + degreesPerSecond * static_cast<float>(dt));
}

Celebration& Celebration::Build(View& parent, const std::string& name, Vec2 centre, float size, Color tint) {
    View& root = parent.AddChild(name);
    root.Place({0.5f, 0.5f}, {0.5f, 0.5f}, centre, {size, size});
    auto& celebration = root.AddComponent<Celebration>();
    View& glow = root.AddChild(name + "Glow");
    glow.Stretch(size * 0.12f);
    glow.AddComponent<Image>(Sprites::Art("glow"), tint.WithAlpha(0.55f)).raycastTarget = false;
    View& rays = root.AddChild(name + "Rays");
    rays.Stretch();
    rays.AddComponent<Image>(Sprites::Art("rays"), tint.WithAlpha(0.5f)).raycastTarget = false;
    celebration.rays = &rays;
    View& burst = root.AddChild(name + "Sparkles");
    burst.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {}, {10, 10});
    auto& sparkles = burst.AddComponent<ParticleSystem>();
    sparkles.sprite = Sprites::Art("star");
    sparkles.burstCount = 18;
    sparkles.spreadDegrees = 360;
    sparkles.minSpeed = 350;
    sparkles.maxSpeed = 900;
    sparkles.minLife = 0.6f;
    sparkles.maxLife = 1.1f;
    sparkles.size = 54;
    sparkles.gravity = -900;
    sparkles.seed = 23;
    celebration.sparkles = &sparkles;
    return celebration;
}

} // namespace idlerig
