/*
 * Evaluates easing curves and moves tween nodes to given points in time. TweenNode::Goto turns a
 * time into a loop index and a position from 0 to 1, passes the eased value to the virtual Apply
 * and then fires the callbacks. SequenceNode::Apply turns that value back into a time and calls
 * Goto on its children, so sequences nest. Tween and Sequence are handles onto a node: their
 * setters write its fields, their playback calls move it, and an empty handle makes the setters do
 * nothing.
 */
#include "engine/Tween.h"

#include "engine/CallbackList.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace idlerig {

namespace {
constexpr double kEpsilon = 1e-9; // frame times are sums of floats: this close to an end counts as reached
constexpr double kBack = 1.70158;
} // namespace

// The ends are exactly 0 and 1 for every curve, and times outside them are held there. In between,
// the Back curves leave that range: InBack at 0.5 gives about -0.088.
double EaseValue(Ease ease, double t) {
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    using std::numbers::pi;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1 - std::cos(t * pi / 2);
    case Ease::OutSine:
        return std::sin(t * pi / 2);
    case Ease::InOutSine:
        return -(std::cos(pi * t) - 1) / 2;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
        // The second half mirrors the first around the middle: 0.25 gives 0.125 and 0.75 gives
        // 0.875.
        return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1 - std::pow(1 - t, 3);
    case Ease::InOutCubic:
        return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
    case Ease::InBack:
        return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack:
        return 1 + (kBack + 1) * std::pow(t - 1, 3) + kBack * std::pow(t - 1, 2);
    case Ease::InOutBack: {
        constexpr double c = kBack * 1.525;
        return t < 0.5 ? (std::pow(2 * t, 2) * ((c + 1) * 2 * t - c)) / 2
                       : (std::pow(2 * t - 2, 2) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
    }
    }
    return t;
}

namespace detail {

// An endless tween counts as one cycle, which keeps the result finite. A delay of 1 and three
// cycles of 2 give 7.
double TweenNode::TotalDuration() const {
    return delay + CycleDuration() * (loops < 0 ? 1 : std::max(loops, 1));
}

// Exceptions stop here, so a throwing callback cannot leave Goto or Kill half done.
void TweenNode::Fire(std::function<void()>& callback) {
    if (!callback)
        return;
    auto call = callback; // the callback may replace itself
    try {
        call();
    } catch (...) {
        ReportCallbackFailure("tween callback", std::current_exception());
    }
}

void TweenNode::Kill(bool fireOnKill) {
    if (killed)
        return;
    // Set before onKill fires, so a Kill from inside that callback returns at once.
    killed = true;
    playing = false;
    if (fireOnKill)
        Fire(onKill);
}

// Accepts any time, forwards or backwards, with the delay included. The value is applied before
// any callback fires, so callbacks see the new state. With no delay, a cycle of 2 and three loops,
// time 5 is loop index 2 at position 0.5.
void TweenNode::Goto(double time) {
    const double local = time - delay;
    // Inside the delay a tween that has not begun applies nothing, so it leaves its target's value
    // alone.
    if (local < 0) {
        if (begun) { // rewound before its start: show the start again
            loopsDone = 0;
            complete = false;
            Apply(0);
        }
        return;
    }
    if (!begun) {
        begun = true;
        Begin();
    }
    const int total = loops < 0 ? -1 : std::max(loops, 1);
    const double cycle = CycleDuration();
    const int before = loopsDone;
    bool finished;
    int loopIndex;
    double u;
    // A cycle without length ends at once, even when set to loop endlessly; this also keeps zero
    // out of the divisions below.
    if (cycle <= 0) {
        finished = true;
        loopsDone = total < 0 ? 1 : total;
        loopIndex = loopsDone - 1;
        u = 1;
    } else {
        // The tolerance lets a time just short of a boundary count as past it: with a cycle of 1,
        // 2.9999999999 gives 3.
        const auto n = static_cast<long long>(std::floor((local + kEpsilon) / cycle));
        if (total >= 0 && n >= total) {
            finished = true;
            loopsDone = total;
            loopIndex = total - 1;
            u = 1;
        } else {
            finished = false;
            // Capped so that an endless tween's count fits an int; the position below still uses
            // the uncapped n.
            loopsDone = static_cast<int>(std::min<long long>(n, 1 << 30));
            loopIndex = loopsDone;
            // The tolerance can put n slightly ahead of local, making the difference a tiny
            // negative number, hence the clamp.
            u = std::clamp((local - static_cast<double>(n) * cycle) / cycle, 0.0, 1.0);
            // Only the last loop passed gets its end applied. A jump from 0.5 to 3.2 with a cycle
            // of 1 applies one end, then position 0.2, yet fires onStepComplete three times.
            if (loopsDone > before) {
                // Play the end of the loop just passed first, so what it holds completes.
                const bool passedBackwards = loopType == LoopType::Yoyo && (loopsDone - 1) % 2 == 1;
                Apply(passedBackwards ? 0 : 1);
            }
        }
    }
    // Odd yoyo loops feed the mirrored position into the curve, so the way back retraces the way
    // out. A yoyo of two loops therefore finishes at its starting value.
    const bool backwards = loopType == LoopType::Yoyo && loopIndex % 2 == 1;
    Apply(EaseValue(ease, backwards ? 1 - u : u));
    // Moving backwards makes loopsDone smaller than before, so no step callbacks fire then.
    for (int i = before; i < loopsDone && !killed; ++i)
        Fire(onStepComplete);
    if (finished) {
        if (!complete) {
            // Set before the callback, so a nested Goto to the end does not fire it twice.
            complete = true;
            Fire(onComplete);
        }
    } else {
        // Moving back from the end lets onComplete fire again the next time the end is reached.
        complete = false;
    }
}

double SequenceNode::CycleDuration() const {
    return end;
}

// The node's total duration is read here once, so its delay, duration and loops must be set before
// it is placed; later changes do not stretch the sequence. With end at 2, a node of length 3
// placed at 1 moves end to 4.
void SequenceNode::Place(double at, const std::shared_ptr<TweenNode>& node) {
    if (!node)
        return;
    node->inSequence = true;
    _children.push_back({at, node});
    end = std::max(end, at + node->TotalDuration());
    lastStart = at;
}

void SequenceNode::Apply(double eased) {
    // The sequence's own easing bends the time its children see. With end 4, an eased value of
    // 0.25 is time 1, and a child placed at 0.5 goes to its own 0.5.
    const double time = eased * end;
    const bool backwards = time < _lastTime;
    _lastTime = time;
    auto play = [&](Child& child) {
        if (!child.node->killed)
            child.node->Goto(time - child.at);
    };
    // Children that drive the same value overwrite each other, so the order decides who wins: the
    // later one when playing forwards, the earlier one when going back.
    if (backwards)
        std::for_each(_children.rbegin(), _children.rend(), play);
    else
        std::for_each(_children.begin(), _children.end(), play);
}

// A tween without a value: delays, intervals and callbacks.
class EmptyNode final : public TweenNode {
protected:
    void Apply(double) override {}
};

std::shared_ptr<TweenNode> MakeEmptyNode(double duration, std::function<void()> onComplete) {
    auto node = std::make_shared<EmptyNode>();
    node->duration = duration;
    node->ease = Ease::Linear;
    node->onComplete = std::move(onComplete);
    return node;
}

} // namespace detail

// --- Tween handle ----------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
    if (_node)
        _node->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(double seconds) {
    if (_node)
        _node->delay = std::max(0.0, seconds);
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (_node) {
        // Any negative count becomes -1, meaning endless, and 0 becomes a single loop.
        _node->loops = loops < 0 ? -1 : std::max(loops, 1);
        _node->loopType = type;
    }
    return *this;
}
Tween& Tween::SetIgnoreTimeScale(bool ignore) {
    if (_node)
        _node->ignoreTimeScale = ignore;
    return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
    if (_node)
        _node->autoKill = autoKill;
    return *this;
}
Tween& Tween::SetTarget(const void* target) {
    if (_node)
        _node->target = target;
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (_node)
        _node->onComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> callback) {
    if (_node)
        _node->onStepComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> callback) {
    if (_node)
        _node->onKill = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (!IsValid())
        return;
    auto keep = _node; // callbacks may drop the last other handle
    // Completing comes first, so the end value is applied and the completion callbacks fire before
    // the node is marked killed.
    if (complete)
        Complete();
    keep->Kill();
}

void Tween::Complete() {
    // An endless tween has no end to jump to, so it is left as it is.
    if (!IsValid() || _node->loops < 0)
        return;
    _node->elapsed = _node->TotalDuration();
    _node->Goto(_node->elapsed);
}

void Tween::Pause() {
    if (IsValid())
        _node->playing = false;
}

void Tween::Play() {
    if (IsValid())
        _node->playing = true;
}

void Tween::Rewind() {
    if (!IsValid())
        return;
    _node->elapsed = 0;
    _node->Goto(0);
    // A tween with neither length nor delay finishes even at time 0, so what Goto just recorded is
    // cleared again.
    _node->loopsDone = 0;
    _node->complete = false;
    _node->playing = false;
}

void Tween::Restart() {
    Rewind();
    Play();
}

void Tween::Goto(double seconds) {
    if (!IsValid())
        return;
    // Stored as well as applied, so the node's elapsed time agrees with the position shown;
    // whether it is playing does not change.
    _node->elapsed = std::max(0.0, seconds);
    _node->Goto(_node->elapsed);
}

// --- Sequence --------------------------------------------------------------------------------------

Sequence::Sequence(std::shared_ptr<detail::SequenceNode> node) : Tween(std::move(node)) {}

// Needs a non-empty handle, which each caller checks first; the cast relies on the constructor
// accepting only sequence nodes.
detail::SequenceNode& Sequence::Seq() const {
    return static_cast<detail::SequenceNode&>(*_node);
}

Sequence& Sequence::Append(const Tween& tween) {
    if (_node)
        Seq().Place(Seq().end, tween.Node());
    return *this;
}
// Starts together with the node placed last, wherever that was. AppendInterval does not move that
// start, so a Join after it still lines up with the earlier node.
Sequence& Sequence::Join(const Tween& tween) {
    if (_node)
        Seq().Place(Seq().lastStart, tween.Node());
    return *this;
}
Sequence& Sequence::Insert(double at, const Tween& tween) {
    if (_node)
        Seq().Place(std::max(0.0, at), tween.Node());
    return *this;
}
Sequence& Sequence::AppendInterval(double seconds) {
    // Only the end moves, with no node added, so an interval placed last still lengthens the
    // sequence.
    if (_node)
        Seq().end += std::max(0.0, seconds);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    // A node of zero length completes as soon as the sequence reaches its start. Going back before
    // that point resets it, so the callback fires again on the next pass.
    if (_node)
        Seq().Place(Seq().end, detail::MakeEmptyNode(0, std::move(callback)));
    return *this;
}

} // namespace idlerig
