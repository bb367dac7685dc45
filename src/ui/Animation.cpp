/*
 * Moves a view by sampling keyframes and applying them relative to a rest pose: scale and alpha
 * are multiplied with it, offset and rotation added. Clips hold the keys, and both players look
 * them up by name, advance their own time in Update and write the sampled pose to the view.
 * Animation plays clips that may end and takes a new rest pose after each finished one; Animator
 * loops its states and keeps the first rest pose it captured. Play must come before Update has any
 * effect.
 */
#include "ui/Animation.h"

#include "ui/CanvasGroup.h"
#include "ui/View.h"

#include <algorithm>
#include <cmath>

namespace idlerig {

AnimationKey AnimationClip::Sample(double t) const {
    if (keys.empty())
        return {};
    if (t <= keys.front().time)
        return keys.front();
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const auto& a = keys[i - 1];
        const auto& b = keys[i];
        if (t <= b.time) {
            float f = b.time > a.time ? static_cast<float>((t - a.time) / (b.time - a.time)) : 1.f;
            return {t, a.scale + (b.scale - a.scale) * f, a.offset + (b.offset - a.offset) * f,
                    a.rotation + (b.rotation - a.rotation) * f, a.alpha + (b.alpha - a.alpha) * f};
        }
    }
    return keys.back();
}

AnimationClip AnimationClip::Punch(std::string name, float amount, double d) {
    return {std::move(name), {{0, 1}, {d * 0.35, 1 + amount}, {d * 0.7, 1 - amount * 0.3f}, {d, 1}}, false};
}
AnimationClip AnimationClip::Pulse(std::string name, float amount, double p) {
    return {std::move(name), {{0, 1}, {p / 2, 1 + amount}, {p, 1}}, true};
}
AnimationClip AnimationClip::Shake(std::string name, float deg, double d) {
    AnimationClip c{std::move(name), {}, false};
    // The swings alternate in sign and shrink to nothing: with 8 degrees the nine keys are 0, 7,
    // -6, 5, -4, 3, -2, 1, 0. The factor for the first key makes the clip start at rest.
    for (int i = 0; i <= 8; ++i)
        c.keys.push_back({d * i / 8, 1, {}, (i % 2 ? deg : -deg) * (8 - i) / 8.f * (i == 0 ? 0.f : 1.f), 1});
    return c;
}
AnimationClip AnimationClip::PopIn(std::string name, double d) {
    return {std::move(name), {{0, 0.6f, {}, 0, 0}, {d * 0.7, 1.08f, {}, 0, 1}, {d, 1, {}, 0, 1}}, false};
}
AnimationClip AnimationClip::Bob(std::string name, float h, double p) {
    return {std::move(name), {{0, 1, {0, 0}}, {p / 2, 1, {0, h}}, {p, 1, {0, 0}}}, true};
}

void Animation::AddClip(AnimationClip clip) {
    _current.reserve(clip.name.size()); // playing a clip then copies its name into room it has
    // A clip with a known name replaces the old one in place. Adding a new one can move the others
    // in memory, so a pointer from Find must not be kept across this call.
    for (auto& c : _clips)
        if (c.name == clip.name) {
            c = std::move(clip);
            return;
        }
    _clips.push_back(std::move(clip));
}

const AnimationClip* Animation::Find(std::string_view name) const {
    for (auto& c : _clips)
        if (c.name == name)
            return &c;
    return nullptr;
}

bool Animation::HasClip(std::string_view name) const {
    return Find(name) != nullptr;
}

void Animation::CaptureRest() {
    View& v = GetView();
    _restScale = v.LocalScale();
    _restPosition = v.AnchoredPosition();
    _restRotation = v.Rotation();
    auto* g = v.GetComponent<CanvasGroup>();
    _restAlpha = g ? g->alpha : 1;
    _hasRest = true;
}

bool Animation::Play(std::string_view name) {
    const AnimationClip* clip = Find(name);
    if (!clip)
        return false;
    // Captured only when there is none: taking the pose in the middle of a clip would make the
    // displaced view its new rest, and it would drift with each play.
    if (!_hasRest)
        CaptureRest();
    // Playing the current clip again goes on from where it was, so Rewind is what starts it over;
    // another clip starts at 0.
    if (_current != name)
        _time = 0;
    _current.assign(name); // keeps its buffer
    _playing = true;
    Apply(clip->Sample(_time));
    return true;
}

void Animation::Stop() {
    // The view stays in the pose it has, and the rest pose is kept for the next Play.
    _playing = false;
}

void Animation::Rewind() {
    _time = 0;
    if (const AnimationClip* clip = Find(_current); clip && _hasRest)
        Apply(clip->Sample(0));
}

void Animation::Apply(const AnimationKey& key) {
    View& v = GetView();
    v.SetLocalScale(_restScale * key.scale);
    v.SetAnchoredPosition(_restPosition + key.offset);
    v.SetRotation(_restRotation + key.rotation);
    if (auto* g = v.GetComponent<CanvasGroup>())
        g->alpha = _restAlpha * key.alpha;
}

void Animation::Update(double dt) {
    if (!_playing)
        return;
    const AnimationClip* clip = Find(_current);
    if (!clip) {
        _playing = false;
        return;
    }
    _time += dt;
    double length = clip->Length();
    // A loop of 2 s at 2.5 s goes on at 0.5 s. A looping clip of zero length takes the other
    // branch and ends at once, which avoids a fmod by zero.
    if (clip->loop && length > 0)
        _time = std::fmod(_time, length);
    else if (_time >= length) {
        // Clamping makes the last sample the final key exactly, however far the frame overshot.
        _time = length;
        _playing = false;
    }
    Apply(clip->Sample(_time));
    if (!_playing)
        _hasRest = false; // a finished clip is back at rest; the next play captures it anew
}

void Animator::AddState(AnimationClip clip) {
    clip.loop = true;
    _state.reserve(clip.name.size());
    _states.push_back(std::move(clip));
}

bool Animator::Play(std::string_view state) {
    for (auto& s : _states)
        if (s.name == state) {
            // Switching states keeps this first pose, so each state moves the view from the same
            // place.
            if (!_hasRest) {
                _restScale = GetView().LocalScale();
                _restPosition = GetView().AnchoredPosition();
                _hasRest = true;
            }
            if (_state != state)
                _time = 0;
            _state.assign(state);
            Apply();
            return true;
        }
    return false;
}

void Animator::RewindState() {
    _time = 0;
    Apply();
}

void Animator::Apply() {
    for (auto& s : _states)
        if (s.name == _state && _hasRest) {
            // Only scale and offset are used here; a state's rotation and alpha keys have no
            // effect.
            AnimationKey k = s.Sample(_time);
            GetView().SetLocalScale(_restScale * k.scale);
            GetView().SetAnchoredPosition(_restPosition + k.offset);
        }
}

void Animator::Update(double dt) {
    if (_state.empty())
        return;
    for (auto& s : _states)
        if (s.name == _state) {
            double length = s.Length();
            _time = length > 0 ? std::fmod(_time + dt, length) : 0;
        }
    Apply();
}

} // namespace idlerig
