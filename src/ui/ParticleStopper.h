#pragma once
// Logs when the view's particle burst has stopped and when one of its particles hits the trigger.

#include "reactive/Subscription.h"
#include "ui/Component.h"

namespace idlerig {

class ParticleStopper : public Component {
protected:
    void Start() override;

private:
    Subscription _stopped;
    Subscription _triggered;
};

} // namespace idlerig
