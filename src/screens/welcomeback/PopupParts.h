#pragma once
// Small builders the popups share: a picture that takes no taps, a placement at the top centre of a
// card (ContentStack moves it down into its row), and the accent frame that sets a popup's card off
// from the screens under it.

#include "screens/common/Look.h"
#include "ui/Image.h"
#include "ui/View.h"

#include <string>

namespace idlerig::PopupParts {

inline Look::Placement Row(Vec2 size) {
    return {{0.5f, 1}, {0.5f, 1}, {}, size};
}

inline Image& Picture(View& parent, const std::string& name, const Look::Placement& at, Sprite sprite,
                      Color tint = Color::White()) {
    View& v = parent.AddChild(name);
    v.Place(at.anchor, at.pivot, at.position, at.size);
    auto& image = v.AddComponent<Image>(std::move(sprite), tint);
    image.raycastTarget = false;
    return image;
}

inline void Frame(View& card, float radius = 44) {
    View& frame = card.AddChild("Frame");
    frame.Stretch();
    auto& image = frame.AddComponent<Image>(Sprites::Rounded(radius, 6), Look::Accent.WithAlpha(0.55f));
    image.raycastTarget = false;
    image.preserveAspect = false;
}

} // namespace idlerig::PopupParts
