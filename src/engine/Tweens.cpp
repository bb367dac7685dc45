#include "engine/Tweens.h"

#include "engine/CallbackList.h"

namespace idlerig {

Tweens::~Tweens() = default; // drops every tween without calling back

Tween Tweens::Add(std::shared_ptr<detail::TweenNode> node, double duration) {
    node->duration = std::max(0.0, duration);
    (_depth > 0 ? _pending : _active).push_back(node);
    return Tween(std::move(node));
}

Tween Tweens::DelayedCall(double seconds, std::function<void()> callback) {
    return Add(detail::MakeEmptyNode(0, std::move(callback)), std::max(0.0, seconds));
}

Sequence Tweens::CreateSequence() {
    auto node = std::make_shared<detail::SequenceNode>();
    (_depth > 0 ? _pending : _active).push_back(node);
    return Sequence(std::move(node));
}

void Tweens::Kill(const void* target, bool complete) {
    for (auto* list : {&_active, &_pending})
        for (std::size_t i = 0; i < list->size(); ++i)
            if ((*list)[i]->target == target && !(*list)[i]->inSequence)
                Tween((*list)[i]).Kill(complete);
}

void Tweens::KillAll(bool complete) {
    for (auto* list : {&_active, &_pending})
        for (std::size_t i = 0; i < list->size(); ++i)
            if (!(*list)[i]->inSequence)
                Tween((*list)[i]).Kill(complete);
}

std::size_t Tweens::Count() const {
    std::size_t n = 0;
    for (auto* list : {&_active, &_pending})
        for (auto& node : *list)
            n += !node->killed && !node->inSequence ? 1 : 0;
    return n;
}

void Tweens::Tick(double dt, double unscaledDt) {
    ++_depth;
    const auto count = _active.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto* node = _active[i].get();
        if (node->killed || node->inSequence || !node->playing || node->complete)
            continue;
        node->elapsed += node->ignoreTimeScale ? unscaledDt : dt;
        try {
            node->Goto(node->elapsed);
        } catch (...) {
            detail::ReportCallbackFailure("tween", std::current_exception());
            node->Kill();
            continue;
        }
        if (node->complete && node->autoKill)
            node->Kill();
    }
    if (--_depth == 0) {
        std::erase_if(_active, [](const auto& node) { return node->killed || node->inSequence; });
        for (auto& node : _pending)
            _active.push_back(std::move(node));
        _pending.clear();
    }
}

} // namespace idlerig
