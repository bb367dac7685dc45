#pragma once
// A two-state toggle with fading "on" and "off" looks, optionally mirrored by a linked toggle and
// grouped with others in a CustomOptionGroup (radio-button rules). Listeners hear every change,
// in the order added; a listener removed with RemoveListener still hears changes in the same
// frame (it goes one frame later). A tap (through the view's ClickListener) toggles, plays the
// clip "autoClickAnim" when the view has an Animation, and reports the analytics event
// "clicked_auto_exchange". The fades run on the app-wide routine runner.

#include "ui/Component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace idlerig {

class CanvasGroup;
class CustomOptionGroup;

class ICustomToggle {
public:
    using Listener = std::function<void(bool)>;
    using ListenerId = std::uint64_t;
    virtual ~ICustomToggle() = default;
    virtual void Toggle(bool isOn, bool callByLinked) = 0;
    virtual ListenerId AddListener(Listener listener) = 0;
    virtual bool GetIsBlocked() const = 0;
    virtual void SetIsBlocked(bool blocked) = 0;
    virtual void ClearListeners() = 0;
    virtual bool IsEnabled() const = 0;
};

class CustomToggle : public Component, public ICustomToggle {
public:
    CustomToggle();
    ~CustomToggle() override;

    bool IsOn = false;
    CanvasGroup* ActiveCG = nullptr;
    CanvasGroup* InactiveCG = nullptr;
    CustomOptionGroup* customOptionGroup = nullptr;
    CustomToggle* LinkedToggle = nullptr;
    float MaxInactiveOpacity = 1;
    float transitionDuration = 0.01f;
    bool IsBlocked = false;

    void Toggle(bool isOn, bool callByLinked) override;
    ListenerId AddListener(Listener listener) override;
    void RemoveListener(ListenerId id); // one frame later
    void DelayedRemoveListener(ListenerId id);
    void ClearListeners() override;
    bool IsEnabled() const override { return IsOn; }
    bool GetIsBlocked() const override { return IsBlocked; }
    void SetIsBlocked(bool blocked) override { IsBlocked = blocked; }
    std::size_t ListenerCount() const { return _listeners.size(); }
    void Tap(); // what a tap on the toggle does

protected:
    void Start() override;

private:
    void Fade(CanvasGroup* group, bool fadeIn, float target);
    struct Entry {
        ListenerId id;
        std::shared_ptr<Listener> listener;
    };
    std::vector<Entry> _listeners;
    ListenerId _nextId = 0;
    std::shared_ptr<bool> _alive;
};

// Makes its child toggles behave as a set of options: with ShooldAllwaysActive one must stay on;
// with IsTwoTogglesActive the previous choice stays on together with the new one.
class CustomOptionGroup : public Component {
public:
    std::vector<ICustomToggle*> Toggles;
    bool ShooldAllwaysActive = false;
    bool IsTwoTogglesActive = false;
    ICustomToggle* lastActieCustomToggle = nullptr;

    void DisableAllToggleExcluding(ICustomToggle* excludeToggle);

protected:
    void Start() override;
};

} // namespace idlerig
