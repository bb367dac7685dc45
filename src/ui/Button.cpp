#include "ui/Button.h"

#include "engine/MainLoop.h"
#include "reactive/Operators.h"
#include "ui/Image.h"
#include "ui/UiScene.h"
#include "ui/View.h"

namespace idlerig {

bool Button::IsInteractable() const {
    return interactable && UiScene::IsInteractableInHierarchy(GetView());
}

void Button::AddListener(std::function<void()> listener) {
    _listeners.push_back(_clicked.Subscribe([l = std::move(listener)](const Unit&) { l(); }));
}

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
    if (IsInteractable())
        _clicked.Push();
}

void Button::OnPointerDown(const PointerEvent&) {
    _pressed = IsInteractable();
}
void Button::OnPointerUp(const PointerEvent&) {
    _pressed = false;
}
void Button::OnPointerClick(const PointerEvent&) {
    Click();
}

void Button::Awake() {
    Bind();
}
void Button::Start() {
    Bind();
}

void Button::Bind() {
    if (auto* image = GetView().GetComponent<Image>())
        image->tintSource = this;
}

Color Button::Tint() const {
    if (!IsInteractable())
        return disabledTint;
    return _pressed ? pressedTint : Color::White();
}

} // namespace idlerig
