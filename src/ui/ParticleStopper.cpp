/*
 * At start it looks for a particle system on its own view and, if there is one, keeps two
 * subscriptions whose handlers only log.
 */
#include "ui/ParticleStopper.h"

#include "engine/Log.h"
#include "ui/ParticleSystem.h"
#include "ui/View.h"

namespace idlerig {

void ParticleStopper::Start() {
    if (auto* particles = GetView().GetComponent<ParticleSystem>()) {
        _stopped = particles->Stopped().Subscribe([](const Unit&) { Log::Info("particle system stopped"); });
        _triggered = particles->Triggered().Subscribe([](const Unit&) { Log::Info("partile trigger"); });
    }
}

} // namespace idlerig
