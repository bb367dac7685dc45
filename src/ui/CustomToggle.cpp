/*
 * Keeps an on/off state, tells listeners of changes and fades two looks to match. Taps and outside
 * callers meet in Toggle, which first updates the linked toggle, then calls the listeners, then
 * stores the state and starts the fades as routines on the main loop. A group switches its members
 * off through the same Toggle, with callByLinked true so that the change is not mirrored further.
 */
#include "ui/CustomToggle.h"

#include "engine/MainLoop.h"
#include "engine/Routine.h"
#include "services/DevToDevManager.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <algorithm>

namespace idlerig {

namespace {
// The routine belongs to the loop and can outlast the toggle, so each pass checks the toggle's
// token before it touches the group.
Routine FadeRoutine(MainLoop* loop, std::weak_ptr<bool> alive, CanvasGroup* group, bool fadeIn, float target,
                    float duration) {
    double t = 0;
    while (true) {
        if (alive.expired())
            co_return;
        t += loop->DeltaTime();
        // With the default duration of 0.01 a 16 ms frame is already past the end, so the final
        // opacity is set in one step.
        if (t > duration) {
            group->alpha = fadeIn ? target : 0.f;
            co_return;
        }
        float d = duration > 0 ? static_cast<float>(t) / duration : 1.f;
        // Halfway through, d is 0.5: a fade in to 0.6 stands at 0.3, a fade out at 0.5.
        group->alpha = fadeIn ? std::clamp(d * target, 0.f, target) : std::clamp(1 - d, 0.f, 1.f);
        co_await NextFrame();
    }
}
Routine RemoveNextFrame(std::weak_ptr<bool> alive, CustomToggle* toggle, ICustomToggle::ListenerId id) {
    co_await NextFrame();
    if (!alive.expired())
        toggle->DelayedRemoveListener(id);
}
} // namespace

CustomToggle::CustomToggle() : _alive(std::make_shared<bool>(true)) {}
CustomToggle::~CustomToggle() = default;

void CustomToggle::Start() {
    ClickListener* click = GetView().GetComponent<ClickListener>();
    if (!click)
        click = &GetView().AddComponent<ClickListener>();
    click->action = [this] { Tap(); };
    // The state equals itself, so this toggle changes nothing of its own; the call brings the
    // linked toggle into line.
    Toggle(IsOn, false);
}

void CustomToggle::Toggle(bool isOn, bool callByLinked) {
    // Without the callByLinked test two toggles linked to each other would call back and forth
    // without end.
    if (!callByLinked && LinkedToggle) {
        LinkedToggle->Toggle(isOn, true);
        if (LinkedToggle->customOptionGroup)
            LinkedToggle->customOptionGroup->DisableAllToggleExcluding(LinkedToggle);
    }
    if (isOn == IsOn)
        return;
    const std::size_t count = _listeners.size();
    // The count is taken first, so a listener added during the loop does not hear this change; the
    // second test covers a list that a listener has cleared.
    for (std::size_t i = 0; i < count && i < _listeners.size(); ++i) {
        // This copy of the shared pointer keeps the function alive if the list changes while it
        // runs.
        auto listener = _listeners[i].listener;
        (*listener)(isOn);
    }
    // Stored after the listeners have run, so they still read the old IsOn and must rely on their
    // argument.
    IsOn = isOn;
    if (isOn) {
        Fade(ActiveCG, true, 1);
        Fade(InactiveCG, false, 0);
    } else {
        Fade(InactiveCG, true, MaxInactiveOpacity);
        Fade(ActiveCG, false, 0);
    }
}

void CustomToggle::Fade(CanvasGroup* group, bool fadeIn, float target) {
    if (!group)
        return;
    MainLoop& loop = Scene().Loop();
    loop.Routines().Start(FadeRoutine(&loop, _alive, group, fadeIn, target, transitionDuration));
}

ICustomToggle::ListenerId CustomToggle::AddListener(Listener listener) {
    _listeners.push_back({++_nextId, std::make_shared<Listener>(std::move(listener))});
    return _nextId;
}

void CustomToggle::RemoveListener(ListenerId id) {
    Scene().Loop().Routines().Start(RemoveNextFrame(_alive, this, id));
}

void CustomToggle::DelayedRemoveListener(ListenerId id) {
    std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
}

void CustomToggle::ClearListeners() {
    _listeners.clear();
}

void CustomToggle::Tap() {
    if (IsBlocked)
        return;
    if (customOptionGroup && IsOn) {
        if (!customOptionGroup->IsTwoTogglesActive)
            return;
        customOptionGroup->DisableAllToggleExcluding(this);
        // Cleared so that Toggle(true) sees a change and runs the listeners and fades again.
        IsOn = false;
        Toggle(true, false);
        return;
    }
    bool before = IsOn;
    if (customOptionGroup)
        customOptionGroup->DisableAllToggleExcluding(this);
    Toggle(!IsOn, false);
    if (auto* animation = GetView().GetComponent<Animation>())
        animation->Play("autoClickAnim");
    DevToDevManager::SetEventWithParams(DevToDevKeys::clicked_auto_exchange,
                                        {{DevToDevKeys::status, std::string(before ? "on" : "off")}});
}

void CustomOptionGroup::Start() {
    std::vector<CustomToggle*> found;
    for (std::size_t i = 0; i < GetView().ChildCount(); ++i)
        GetView().Child(i).GetComponentsInChildren(found);
    Toggles.assign(found.begin(), found.end());
    if (Toggles.empty())
        return;
    bool anyOn = std::any_of(Toggles.begin(), Toggles.end(), [](ICustomToggle* t) { return t->IsEnabled(); });
    if (ShooldAllwaysActive && !anyOn)
        Toggles.front()->Toggle(true, true);
    for (ICustomToggle* t : Toggles)
        if (t->IsEnabled()) {
            lastActieCustomToggle = t;
            break;
        }
    for (ICustomToggle* t : Toggles)
        if (t != lastActieCustomToggle)
            t->Toggle(false, true);
}

void CustomOptionGroup::DisableAllToggleExcluding(ICustomToggle* excludeToggle) {
    if (Toggles.empty())
        return;
    for (ICustomToggle* t : Toggles) {
        // With two allowed and A the last choice, choosing B keeps A on and turns C off; choosing
        // C next keeps B and turns A off.
        if (t == excludeToggle || (IsTwoTogglesActive && t == lastActieCustomToggle))
            continue;
        t->Toggle(false, true);
    }
    // Must follow the loop, which still needs the previous choice.
    lastActieCustomToggle = excludeToggle;
}

} // namespace idlerig
