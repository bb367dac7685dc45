/*
 * Keeps the tween nodes in a deferred list and, on each Tick, advances the elapsed time of those
 * that play and evaluates them through Goto. An entry counts as dead once its node is killed or
 * placed in a sequence.
 */
#include "engine/Tweens.h"

#include "engine/CallbackList.h"

namespace idlerig {

Tweens::~Tweens() = default; // drops every tween without calling back

Tween Tweens::Add(std::shared_ptr<detail::TweenNode> node, double duration) {
    node->duration = std::max(0.0, duration);
    _tweens.Add({node});
    return Tween(std::move(node));
}

Tween Tweens::DelayedCall(double seconds, std::function<void()> callback) {
    // The wait is the node's duration, not its delay: Add replaces the 0 given here. A later
    // SetDelay adds to it, so a 2 second call delayed by 1 fires at 3.
    return Add(detail::MakeEmptyNode(0, std::move(callback)), std::max(0.0, seconds));
}

Sequence Tweens::CreateSequence() {
    auto node = std::make_shared<detail::SequenceNode>();
    _tweens.Add({node});
    return Sequence(std::move(node));
}

void Tweens::Kill(const void* target, bool complete) {
    _tweens.ForAll([&](Entry& e) {
        if (e.node->target == target && !e.node->inSequence)
            Tween(e.node).Kill(complete);
    });
}

void Tweens::KillAll(bool complete) {
    _tweens.ForAll([&](Entry& e) {
        if (!e.node->inSequence)
            Tween(e.node).Kill(complete);
    });
}

std::size_t Tweens::Count() const {
    return _tweens.LiveCount();
}

void Tweens::Tick(double dt, double unscaledDt) {
    _tweens.Walk([&](Entry& e) {
        auto* node = e.node.get();
        if (!node->playing || node->complete)
            return;
        node->elapsed += node->ignoreTimeScale ? unscaledDt : dt;
        try {
            node->Goto(node->elapsed);
        } catch (...) {
            detail::ReportCallbackFailure("tween", std::current_exception());
            node->Kill();
            return;
        }
        // Without autoKill a completed node stays listed and is skipped by the check above until
        // it is rewound.
        if (node->complete && node->autoKill)
            node->Kill();
    });
    // Tweens are killed through their handles too, and placed into sequences: sweep every frame.
    _tweens.MarkDirty();
}

} // namespace idlerig
