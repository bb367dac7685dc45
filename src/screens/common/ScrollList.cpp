/*
 * Builds a clipped viewport stretched over a card and a top-anchored content view inside it, then
 * links the two through the ScrollView.
 */
#include "screens/common/ScrollList.h"

#include "ui/ScrollView.h"
#include "ui/View.h"

namespace idlerig::ScrollList {

View& Build(View& card, const std::string& name, float top, float bottom, float padding, float spacing) {
    View& viewport = card.AddChild(name);
    viewport.SetAnchors({0, 0}, {1, 1});
    viewport.SetSizeDelta({0, -(top + bottom)});
    // With a centred pivot, unequal insets move the centre: top 180 and bottom 20 in a 1000-high
    // card give height 800, shifted by -80.
    viewport.SetAnchoredPosition({0, (bottom - top) / 2});
    auto& scroll = viewport.AddComponent<ScrollView>();
    View& content = viewport.AddChild(name + "Content");
    content.SetAnchors({0, 1}, {1, 1});
    // Pivot on the top edge, so the first row stays in place as added rows make the content grow
    // downwards.
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 0});
    auto& layout = content.AddComponent<VerticalLayout>();
    layout.spacing = spacing;
    layout.paddingTop = 20;
    layout.paddingBottom = 40; // room for the last row's shadow
    layout.paddingLeft = layout.paddingRight = padding;
    scroll.content = &content;
    return content;
}

} // namespace idlerig::ScrollList
