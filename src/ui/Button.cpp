/*
 * Turns pointer events into clicks and into the look of the control. A click goes through Click,
 * which drops it while the button is not interactable, then starts the pop, tells the scene and
 * pushes the one stream that every kind of listener subscribes to. Bind makes the button the tint
 * source of its images and texts, and the colour methods answer from the current interactable and
 * pressed state.
 */
#include "ui/Button.h"

#include "engine/MainLoop.h"
#include "reactive/Operators.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/UiScene.h"

#include "ui/View.h"
#include <algorithm>

namespace idlerig {

bool Button::IsInteractable() const {
    return interactable && UiScene::IsInteractableInHierarchy(GetView());
}

void Button::AddListener(std::function<void()> listener) {
    _listeners.push_back(_clicked.Subscribe([l = std::move(listener)](const Unit&) { l(); }));
}

// Ends only the listeners made by AddListener; subscriptions handed out by OnClick live on. The
// list is emptied before the old subscriptions are destroyed at the end of the scope.
void Button::RemoveAllListeners() {
    auto old = std::move(_listeners);
    _listeners.clear();
}

Subscription Button::OnClick(std::function<void()> listener) const {
    return _clicked.Subscribe([l = std::move(listener)](const Unit&) { l(); });
}

Subscription Button::OnClickThrottled(double seconds, std::function<void()> listener) const {
    const MainLoop* loop = &Scene().Loop();
    return Throttle(
        _clicked, seconds, [loop] { return loop->UnscaledTime(); },
        [l = std::move(listener)](const Unit&) { l(); });
}

void Button::Click() {
    if (!IsInteractable())
        return;
    if (tapFeedback)
        _pop = 0;
    if (announceTaps)
        Scene().AnnounceTap(*this); // before the listeners, which may close the screen
    _clicked.Push();
}

void Button::OnPointerDown(const PointerEvent&) {
    _pressed = IsInteractable();
    if (_pressed && tapFeedback)
        GetView().SetDisplayScale(pressedScale);
}
void Button::OnPointerUp(const PointerEvent&) {
    _pressed = false;
    // A running pop sets the scale in Update and brings it back itself, so only a button without
    // one is reset here.
    if (_pop < 0)
        GetView().SetDisplayScale(1);
}

void Button::Update(double dt) {
    if (_pop < 0)
        return;
    // From the pressed size up to popScale in the first 40 %, then back to 1.
    constexpr float Duration = 0.22f;
    _pop += static_cast<float>(dt);
    float t = std::min(_pop / Duration, 1.f);
    // With the default scales, t = 0.2 gives 0.94 + 0.14 * 0.5 = 1.01 and t = 0.7 gives 1.08 -
    // 0.08 * 0.5 = 1.04.
    float scale = t < 0.4f ? pressedScale + (popScale - pressedScale) * (t / 0.4f)
                           : popScale + (1 - popScale) * ((t - 0.4f) / 0.6f);
    if (t >= 1) {
        _pop = -1;
        // A button held down again during the pop settles at its pressed size.
        scale = _pressed ? pressedScale : 1;
    }
    GetView().SetDisplayScale(scale);
}
void Button::OnPointerClick(const PointerEvent&) {
    Click();
}

void Button::Awake() {
    Bind();
}
void Button::Start() {
    // Binds again for children that were added after Awake.
    Bind();
}

void Button::Bind() {
    View& v = GetView();
    if (auto* image = v.GetComponent<Image>()) {
        image->tintSource = this;
        image->tintPart = Image::TintPart::Face;
    }
    if (auto* text = v.GetComponent<Text>())
        text->tintSource = this;
    for (std::size_t i = 0; i < v.ChildCount(); ++i) {
        View& child = v.Child(i);
        if (child.GetComponent<Button>())
            continue; // a button inside a button looks after its own parts
        if (auto* text = child.GetComponent<Text>())
            text->tintSource = this;
        // A picture that already has a tint source keeps it.
        if (auto* image = child.GetComponent<Image>(); image && !image->tintSource) {
            image->tintSource = this;
            image->tintPart = Image::TintPart::Picture;
        }
    }
}

Color Button::FaceColor(Color base) const {
    if (!IsInteractable())
        return (disabledFill * disabledTint).WithAlpha(base.a * disabledFill.a);
    return _pressed ? base * pressedTint : base;
}

Color Button::CaptionColor(Color base) const {
    return IsInteractable() ? base : disabledText.WithAlpha(base.a * disabledText.a);
}

Color Button::PictureColor(Color base) const {
    if (IsInteractable())
        return _pressed ? base * pressedTint : base;
    // A grey that follows the picture's lightness and still stands out from the grey face.
    const float grey = (0.2126f * base.r + 0.7152f * base.g + 0.0722f * base.b) * 0.45f + 0.42f;
    // White gives a grey of 0.87 and black 0.42, so even the largest factor, 1.06, stays below 1.
    return {grey, grey * 1.04f, grey * 1.06f, base.a * 0.85f};
}

} // namespace idlerig
