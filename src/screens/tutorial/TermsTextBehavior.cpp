/*
 * Colours a link while it is pressed by rewriting the label's markup, and opens a page when the
 * label reports a click. A press finds the link under the pointer, saves the current markup and
 * sets a coloured copy; RestoreColor puts the saved one back. Clicks arrive separately, through
 * the subscription made in Start.
 */
#include "screens/tutorial/TermsTextBehavior.h"

#include "engine/DeviceInfo.h"
#include "engine/Log.h"
#include "ui/Text.h"
#include "ui/View.h"

namespace idlerig {

namespace {

// The markup with the characters of the link-th link (counted from 0) wrapped in `color`.
std::string ColorLink(const std::string& markup, int link, const char* color) {
    std::size_t at = std::string::npos;
    for (std::size_t from = 0, i = 0; i <= static_cast<std::size_t>(link); ++i, from = at + 1) {
        at = markup.find("<link=", from);
        if (at == std::string::npos)
            return markup;
    }
    // A search from npos finds nothing, so a missing ">" also leaves close at npos and the markup
    // is returned unchanged.
    const std::size_t open = markup.find('>', at);
    const std::size_t close = markup.find("</link>", open);
    if (open == std::string::npos || close == std::string::npos)
        return markup;
    std::string out;
    out.reserve(markup.size() + 24);
    out.append(markup, 0, open + 1);
    // The colour goes inside the link tags, so the link itself stays intact around its characters.
    out.append("<color=").append(color).append(">");
    out.append(markup, open + 1, close - open - 1);
    out.append("</color>");
    out.append(markup, close, std::string::npos);
    return out;
}

} // namespace

void TermsTextBehavior::Start() {
    _text = GetView().GetComponent<Text>();
    if (!_text)
        return;
    _normalText = _text->GetText();
    _clicks = _text->LinkClicked().Subscribe([this](const std::string& id) { OnLinkClicked(id); });
}

int TermsTextBehavior::LinkAt(Vec2 position) {
    if (!_text)
        return -1;
    // The link boxes are compared in the label's own space, so the pointer's position is converted
    // first.
    const Vec2 local = GetView().LocalToWorld().Inverse().Apply(position);
    for (const auto& box : _text->Layout().linkBoxes)
        if (box.rect.Contains(local))
            return box.link;
    return -1;
}

void TermsTextBehavior::OnPointerDown(const PointerEvent& e) {
    const int link = LinkAt(e.position);
    if (link < 0)
        return;
    // Restoring comes first, or a second press without a release would save the coloured markup as
    // the normal one.
    RestoreColor();
    _normalText = _text->GetText();
    _pressedLink = link;
    _text->SetText(ColorLink(_normalText, link, PressedColor));
}

void TermsTextBehavior::OnDrag(const PointerEvent& e) {
    // Leaving the link but staying within the view keeps the colour.
    if (_pressedLink >= 0 && !GetView().ContainsWorldPoint(e.position))
        RestoreColor();
}

void TermsTextBehavior::RestoreColor() {
    if (_pressedLink < 0 || !_text)
        return;
    // Clearing the index makes a repeated call do nothing, as when both a release and a drag's end
    // arrive.
    _pressedLink = -1;
    _text->SetText(_normalText);
}

void TermsTextBehavior::OnLinkClicked(const std::string& id) {
    const std::string& url = id == PrivacyLinkId ? privacyUrl : termsUrl;
    if (!deviceInfo || url.empty()) {
        Log::Warning("No address for the {} page", id == PrivacyLinkId ? "privacy" : "terms");
        return;
    }
    deviceInfo->OpenUrl(url);
}

} // namespace idlerig
