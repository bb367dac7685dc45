/*
 * Walks the blocks with a running distance from the card's top, so each block's place depends on
 * the shown ones before it.
 */
#include "ui/ContentStack.h"

#include "ui/Text.h"
#include "ui/View.h"

#include <algorithm>

namespace idlerig {

ContentStack& ContentStack::Add(View& view, float spacingAbove, Text* text, float minHeight) {
    blocks.push_back({&view, spacingAbove, text, minHeight});
    return *this;
}

void ContentStack::Rebuild() {
    View& card = GetView();
    float y = paddingTop;
    bool first = true;
    for (Block& b : blocks) {
        if (!b.view->ActiveSelf())
            continue;
        if (!first)
            y += b.spacingAbove;
        // Only a shown block clears the flag, so hidden leading blocks leave no gap.
        first = false;
        float height = b.view->Size().y;
        if (b.text) {
            height = std::max(b.minHeight, b.text->Layout().size.y + 8);
            b.view->SetSizeDelta({b.view->SizeDelta().x, height});
        }
        b.view->SetAnchors({0.5f, 1}, {0.5f, 1});
        b.view->SetPivot({0.5f, 1});
        b.view->SetAnchoredPosition({b.view->AnchoredPosition().x, -y});
        y += height;
    }
    // One block 100 high with the default paddings gives 40 + 100 + 70 = 210.
    card.SetSizeDelta({card.SizeDelta().x, y + paddingBottom});
}

} // namespace idlerig
