#pragma once
// A tappable control. While `interactable` (the "usable" flag) and no opacity group above says
// otherwise, a click calls the listeners in the order they were added.
// Every tap answers at once: while the pointer is down the button darkens and shrinks a little,
// after a click it pops (a short scale bounce); the scene's ButtonTapped stream tells of each
// click, so a screen plays the click sound in one place. An unusable button is greyed out: its
// face (the view's Image) turns grey, its captions (Texts on its view and its children) light grey
// and its child pictures fade to grey.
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
    bool tapFeedback = true;    // the pressed scale and the pop after a click
    bool announceTaps = true;   // clicks reach UiScene::ButtonTapped (the click sound)
    float pressedScale = 0.94f; // while held
    float popScale = 1.08f;     // the top of the bounce after a click
    Color pressedTint{0.82f, 0.82f, 0.82f, 1};
    Color disabledFill{0.20f, 0.27f, 0.29f, 1}; // the face of an unusable button
    Color disabledText{0.74f, 0.78f, 0.79f, 1}; // its captions (5.7 : 1 on the face)
    Color disabledTint{1, 1, 1, 1};             // multiplies the grey face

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
    // The colours the button's parts are drawn with: its face (the view's Image), a caption and a
    // picture on a child, from the colours they have.
    Color FaceColor(Color base) const;
    Color CaptionColor(Color base) const;
    Color PictureColor(Color base) const;
    float PopElapsed() const { return _pop; } // seconds since the last click's pop began; <0: none

protected:
    void Awake() override;
    void Start() override;
    void Update(double dt) override;

private:
    void Bind();
    EventStream<Unit> _clicked;
    std::vector<Subscription> _listeners;
    bool _pressed = false;
    float _pop = -1;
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
