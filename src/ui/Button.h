#pragma once
// A tappable control. While `interactable` (the "usable" flag) and no opacity group above says
// otherwise, a click calls the listeners in the order they were added; a press darkens the
// view's Image while the pointer is down, and an unusable button is drawn dimmed.
// AddListener/RemoveAllListeners manage listeners owned by the button; OnClick hands the caller
// a Subscription that ends its listener; OnClickThrottled takes a tap and ignores the taps that
// follow within `seconds` (of the main loop's real time), for buttons that start a purchase or a
// server request. Listeners may change or close the screen that holds
// the button: the click is finished safely.

#include "reactive/EventStream.h"
#include "ui/Component.h"

#include <functional>
#include <vector>

namespace idlerig {

class Image;

class Button : public Component {
public:
    bool interactable = true;
    Color pressedTint{0.8f, 0.8f, 0.8f, 1};
    Color disabledTint{0.75f, 0.75f, 0.75f, 1};

    void SetInteractable(bool value) { interactable = value; }
    bool IsInteractable() const; // own flag and every opacity group above
    bool IsPressed() const { return _pressed; }

    void AddListener(std::function<void()> listener);
    void RemoveAllListeners();
    [[nodiscard]] Subscription OnClick(std::function<void()> listener) const;
    [[nodiscard]] Subscription OnClickThrottled(double seconds, std::function<void()> listener) const;
    const EventStream<Unit>& Clicked() const { return _clicked; } // one event per accepted click
    std::size_t ListenerCount() const { return _clicked.SubscriberCount(); }
    void Click(); // what a tap does (when interactable)

    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerClick(const PointerEvent&) override;
    Color Tint() const; // multiplies the colour of the view's Image

protected:
    void Awake() override;
    void Start() override;

private:
    void Bind();
    EventStream<Unit> _clicked;
    std::vector<Subscription> _listeners;
    bool _pressed = false;
};

// Forwards pointer clicks on its view to `action` (when set).
class ClickListener : public Component {
public:
    std::function<void()> action;
    bool HandlesPointer() const override { return true; }
    void OnPointerClick(const PointerEvent&) override {
        if (action) {
            auto keep = action; // the action may replace itself
            keep();
        }
    }
};

} // namespace idlerig
