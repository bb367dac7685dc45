/*
 * Places the texts by measured width and repeats this only when a cheap fingerprint of their
 * layouts changes. Update compares the fingerprint each frame; Arrange restores the font sizes,
 * shrinks them if needed, positions the texts and stores the new fingerprint.
 */
#include "screens/header/TextRow.h"

#include "ui/View.h"

#include <algorithm>

namespace idlerig {

void TextRow::Update(double) {
    std::uint64_t state = 0;
    for (Text* t : texts)
        state = state * 31 + t->Layout().glyphs.size() + t->LayoutCount() * 7;
    if (state != _laidOut)
        Arrange();
}

void TextRow::Arrange() {
    // The original sizes are captured before any shrinking, and again only if the number of texts
    // changes.
    if (_sizes.size() != texts.size()) {
        _sizes.clear();
        for (Text* t : texts)
            _sizes.push_back(t->FontSize());
    }
    const float width = GetView().Size().x;
    auto measure = [this] {
        float total = 0;
        int shown = 0;
        for (Text* t : texts) {
            // Hidden and empty texts take neither width nor a gap.
            if (!t->GetView().ActiveSelf() || t->GetText().empty())
                continue;
            total += t->Layout().size.x;
            ++shown;
        }
        return total + gap * static_cast<float>(std::max(0, shown - 1));
    };
    // Starting from the original sizes keeps repeated shrinking from adding up and lets the texts
    // grow back.
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i]->SetFontSize(_sizes[i]);
    float total = measure();
    if (total > width && total > 0) {
        const float factor = width / total;
        for (std::size_t i = 0; i < texts.size(); ++i)
            texts[i]->SetFontSize(_sizes[i] * factor);
        // The gaps do not shrink. Widths of 180 and 206 with a gap of 14 make 400; in a row of 300
        // the factor is 0.75, yet the new total is about 303.5. The cap keeps a centred or
        // right-aligned start from going negative.
        total = std::min(measure(), width);
    }
    float x = align == TextAlign::Left ? 0 : align == TextAlign::Center ? (width - total) / 2 : width - total;
    for (Text* t : texts) {
        View& v = t->GetView();
        if (!v.ActiveSelf() || t->GetText().empty())
            continue;
        const float w = t->Layout().size.x;
        v.SetAnchors({0, 0.5F}, {0, 0.5F});
        v.SetPivot({0, 0.5F});
        v.SetSizeDelta({w + 2, v.SizeDelta().y});
        v.SetAnchoredPosition({x, v.AnchoredPosition().y});
        x += w + gap;
    }
    // Taken after the font changes, which can themselves cause new layouts; an earlier value would
    // trigger another pass next frame.
    std::uint64_t state = 0;
    for (Text* t : texts)
        state = state * 31 + t->Layout().glyphs.size() + t->LayoutCount() * 7;
    _laidOut = state;
}

} // namespace idlerig
