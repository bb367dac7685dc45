#pragma once
// A text with links to the privacy-policy and terms-of-use pages: a press on a link turns its
// characters blue, a release (or the pointer moving off) gives the links their normal colour back,
// and a click opens the page through DeviceInfo::OpenUrl: the link "privacy" the privacy page, any
// other link the terms page. A component on the Text's view; the addresses are settings (the
// game server's info pages). Main thread only.

#include "reactive/Subscription.h"
#include "ui/Component.h"

#include <string>

namespace idlerig {

class DeviceInfo;
class Text;

class TermsTextBehavior : public Component {
public:
    static constexpr const char* PrivacyLinkId = "privacy";
    static constexpr const char* PressedColor = "#0000FFFF"; // (0, 0, 1, 1)

    // Settings.
    DeviceInfo* deviceInfo = nullptr;
    std::string privacyUrl;
    std::string termsUrl;

    bool HandlesPointer() const override { return true; }
    bool HandlesDrag() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent&) override { RestoreColor(); }
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent&) override { RestoreColor(); }

    int PressedLink() const { return _pressedLink; } // -1: none

protected:
    void Start() override;

private:
    int LinkAt(Vec2 position);
    void RestoreColor();
    void OnLinkClicked(const std::string& id);

    Text* _text = nullptr;
    std::string _normalText; // the markup as it was before a press coloured a link
    int _pressedLink = -1;
    Subscription _clicks;
};

} // namespace idlerig
