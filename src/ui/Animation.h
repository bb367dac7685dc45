#pragma once
// Named animation clips of a view (the legacy-style animation component) and animator states.
// A clip is a list of keys over time; each key gives the view's scale factor, position offset
// (canvas units), rotation (degrees) and opacity (of the view's opacity group, when it has one),
// interpolated linearly. The values are applied relative to the view's rest pose, captured when
// a clip starts playing from rest.
//   Animation: Play(name) plays a clip once (or looping), Stop() halts it where it is, Rewind()
//   returns to the clip's first key. Playing "once" in the screens means Stop, Rewind, Play.
//   Animator: states by name, each a looping clip; Play(state) switches; while `enabled` is
//   false it holds still; RewindState() puts the current state at its start.

#include "ui/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace idlerig {

struct AnimationKey {
    double time = 0;
    float scale = 1;
    Vec2 offset{};
    float rotation = 0;
    float alpha = 1;
};

struct AnimationClip {
    std::string name;
    std::vector<AnimationKey> keys; // by time; the last key's time is the clip's length
    bool loop = false;
    double Length() const { return keys.empty() ? 0 : keys.back().time; }
    AnimationKey Sample(double t) const;

    // Stock clips the screens use.
    static AnimationClip Punch(std::string name, float amount = 0.12f,
                               double duration = 0.25); // quick grow and settle
    static AnimationClip Pulse(std::string name, float amount = 0.06f,
                               double period = 1.0); // looping breathe
    static AnimationClip Shake(std::string name, float degrees = 8, double duration = 0.4);
    static AnimationClip PopIn(std::string name, double duration = 0.3); // from small and clear
    static AnimationClip Bob(std::string name, float height = 12, double period = 0.6); // looping up and down
};

class Animation : public Component {
public:
    void AddClip(AnimationClip clip);
    bool HasClip(std::string_view name) const;
    bool Play(std::string_view name); // false when there is no such clip; allocates nothing once
                                      // the longest name has been played
    void Stop();
    void Rewind();
    void PlayOneShot(std::string_view name) {
        Stop();
        Rewind();
        Play(name);
    }
    bool IsPlaying() const { return _playing; }
    const std::string& CurrentClip() const { return _current; }
    double ClipTime() const { return _time; }

protected:
    void Update(double dt) override;

private:
    const AnimationClip* Find(std::string_view name) const;
    void Apply(const AnimationKey& key);
    void CaptureRest();
    std::vector<AnimationClip> _clips;
    std::string _current;
    double _time = 0;
    bool _playing = false;
    bool _hasRest = false;
    Vec2 _restScale{1, 1};
    Vec2 _restPosition{};
    float _restRotation = 0;
    float _restAlpha = 1;
};

class Animator : public Component {
public:
    void AddState(AnimationClip clip); // plays looping
    bool Play(std::string_view state);
    void RewindState();
    const std::string& CurrentState() const { return _state; }
    double StateTime() const { return _time; }

protected:
    void Update(double dt) override;

private:
    void Apply();
    std::vector<AnimationClip> _states;
    std::string _state;
    double _time = 0;
    bool _hasRest = false;
    Vec2 _restScale{1, 1};
    Vec2 _restPosition{};
};

} // namespace idlerig
