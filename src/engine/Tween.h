#pragma once
// A tween moves a value from a start to an end over a duration through a setter, after an optional
// delay, shaped by an easing curve, once, n times or for ever (restarting or back and forth).
// `Tween` is a cheap copyable handle; the Tweens manager of the main loop plays it (scaled time
// unless SetIgnoreTimeScale). A Sequence is a tween of tweens placed on a time line.
// Callbacks: OnStepComplete after each loop, OnComplete once when the last loop ends, OnKill once
// when the tween is killed or removed after completing. A throwing setter or callback is logged and
// kills that tween. Settings are meant to be made before the first frame plays the tween.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace idlerig {

enum class Ease : std::uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
};
inline constexpr Ease DefaultEase = Ease::OutQuad; // of value tweens; sequences default to Linear

// The eased fraction for a fraction t of 0..1 (0 -> 0, 1 -> 1; Back curves overshoot in between).
double EaseValue(Ease ease, double t);

enum class LoopType : std::uint8_t {
    Restart, // every loop runs start to end
    Yoyo,    // odd loops run end to start
};

namespace detail {

class TweenNode {
public:
    virtual ~TweenNode() = default;

    // Plays the node at `time` seconds after it was started (delay included), firing callbacks for
    // what was passed on the way. Negative times rewind a node that has begun to its start.
    void Goto(double time);
    // Seconds from start to the end of the last loop (delay included); for ever: the first loop.
    double TotalDuration() const;
    virtual double CycleDuration() const { return duration; }

    double delay = 0;
    double duration = 0;
    int loops = 1; // -1: for ever
    LoopType loopType = LoopType::Restart;
    Ease ease = DefaultEase;
    bool ignoreTimeScale = false;
    bool autoKill = true;
    const void* target = nullptr;
    std::function<void()> onComplete, onStepComplete, onKill;

    double elapsed = 0;
    bool playing = true;
    bool begun = false;
    bool complete = false;
    bool killed = false;
    bool inSequence = false;
    int loopsDone = 0;

    void Kill(bool fireOnKill = true);

protected:
    virtual void Begin() {}               // first time the node starts: capture the start value
    virtual void Apply(double eased) = 0; // eased fraction of the current loop
    void Fire(std::function<void()>& callback);
};

} // namespace detail

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenNode> node) : _node(std::move(node)) {}

    bool IsValid() const { return _node && !_node->killed; } // made and not killed
    bool IsPlaying() const { return IsValid() && _node->playing && !_node->complete; }
    bool IsComplete() const { return _node && _node->complete; }
    double Elapsed() const { return _node ? _node->elapsed : 0; } // seconds played, delay included
    double Duration() const { return _node ? _node->TotalDuration() : 0; }
    int CompletedLoops() const { return _node ? _node->loopsDone : 0; }

    Tween& SetEase(Ease ease);
    Tween& SetDelay(double seconds);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart); // -1: for ever
    Tween& SetIgnoreTimeScale(bool ignore = true);
    Tween& SetAutoKill(bool autoKill);    // false: stays after completing, so it can be rewound
    Tween& SetTarget(const void* target); // for Tweens::Kill(target)
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnStepComplete(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);

    void Kill(bool complete = false); // complete: jump to the end first (OnComplete fires)
    void Complete();                  // jump to the end of the last loop
    void Pause();
    void Play();
    void Rewind();  // back to the start values, paused
    void Restart(); // back to the start and playing
    void Goto(double seconds);

    const std::shared_ptr<detail::TweenNode>& Node() const { return _node; }

protected:
    std::shared_ptr<detail::TweenNode> _node;
};

namespace detail {
class SequenceNode;
}

// Tweens on a time line: appended ones run one after another, joined ones with the previous one,
// inserted ones at a given time. A tween placed in a sequence is driven by it only.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::SequenceNode> node);

    Sequence& Append(const Tween& tween);
    Sequence& Join(const Tween& tween); // starts with the previously placed tween
    Sequence& Insert(double at, const Tween& tween);
    Sequence& AppendInterval(double seconds);
    Sequence& AppendCallback(std::function<void()> callback);

private:
    detail::SequenceNode& Seq() const;
};

namespace detail {

template <typename T> class ValueTween final : public TweenNode {
public:
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, T from, T to, bool hasFrom)
        : _getter(std::move(getter)), _setter(std::move(setter)), _from(from), _to(to), _hasFrom(hasFrom) {}

protected:
    void Begin() override {
        if (!_hasFrom && _getter)
            _from = _getter();
        _hasFrom = true;
    }
    void Apply(double eased) override {
        if (eased == 1.0)
            _setter(_to);
        else if (eased == 0.0)
            _setter(_from);
        else
            _setter(_from + (_to - _from) * static_cast<float>(eased));
    }

private:
    std::function<T()> _getter;
    std::function<void(T)> _setter;
    T _from;
    T _to;
    bool _hasFrom;
};

class SequenceNode final : public TweenNode {
public:
    SequenceNode() { ease = Ease::Linear; }
    double CycleDuration() const override;
    void Place(double at, const std::shared_ptr<TweenNode>& node);
    double end = 0;       // end of the last placed child
    double lastStart = 0; // start of the last placed child (for Join)

protected:
    void Begin() override {}
    void Apply(double eased) override;

private:
    struct Child {
        double at;
        std::shared_ptr<TweenNode> node;
    };
    std::vector<Child> _children;
    double _lastTime = 0;
};

std::shared_ptr<TweenNode> MakeEmptyNode(double duration, std::function<void()> onComplete);

} // namespace detail
} // namespace idlerig
