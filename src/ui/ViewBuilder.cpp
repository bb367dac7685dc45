/*
 * Builds ready-made views by adding a child to the given parent, placing it and attaching its
 * components. The parent owns the result and the returned reference is only borrowed. Components
 * attach at once, so on an active parent their Awake and OnEnable run before the properties set
 * afterwards.
 */
#include "ui/ViewBuilder.h"

#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RectMask.h"
#include "ui/View.h"

#include <algorithm>

namespace idlerig::ViewBuilder {

namespace {
View& Place(View& parent, const std::string& name, const Placement& at) {
    View& v = parent.AddChild(name);
    v.Place(at.anchor, at.pivot, at.position, at.size);
    return v;
}
} // namespace

View& Panel(View& parent, const std::string& name, const Placement& at, Color color, float radius) {
    View& v = Place(parent, name, at);
    // A radius of 0 or less passes a null sprite in place of a rounded one.
    v.AddComponent<Image>(radius > 0 ? Sprites::Rounded(radius) : nullptr, color);
    return v;
}

View& Picture(View& parent, const std::string& name, const Placement& at, Sprite sprite, Color tint) {
    View& v = Place(parent, name, at);
    auto& image = v.AddComponent<Image>(std::move(sprite), tint);
    image.raycastTarget = false;
    return v;
}

View& Label(View& parent, const std::string& name, const Placement& at, const std::string& text,
            float fontSize, Color color, FontFace face, TextAlign align) {
    View& v = Place(parent, name, at);
    auto& t = v.AddComponent<Text>(text);
    t.SetFontSize(fontSize);
    t.SetColor(color);
    t.SetFace(face);
    t.SetAlignment(align);
    return v;
}

View& TextButton(View& parent, const std::string& name, const Placement& at, const std::string& caption,
                 Color fill, Color textColor, float fontSize) {
    View& v = Place(parent, name, at);
    // Half the height gives fully round ends up to a height of 120: 100 gives 50, while 200 is
    // capped at 60.
    v.AddComponent<Image>(Sprites::Rounded(std::min(at.size.y / 2, 60.f)), fill);
    v.AddComponent<Button>();
    View& label = v.AddChild(name + "Text");
    label.Stretch(10);
    auto& t = label.AddComponent<Text>(caption);
    t.SetFontSize(fontSize);
    t.SetColor(textColor);
    t.SetFace(FontFace::Bold);
    t.SetWrap(false);
    t.SetAutoSize(true, fontSize * 0.5f);
    return v;
}

View& HintBubble(View& parent, const std::string& name, const Placement& at, Color fill, float tailX) {
    // A quarter of the height up to 160, then a constant 40.
    View& v = Panel(parent, name, at, fill, std::min(40.f, at.size.y / 4));
    // The tail's top edge is pinned 2 units above the panel's bottom edge, so the two overlap
    // without a seam and 44 of its 46 units hang below.
    View& tail = Place(v, "Tail", {{0.5f, 0}, {0.5f, 1}, {tailX, 2}, {72, 46}});
    auto& image = tail.AddComponent<Image>(Sprites::Triangle(), fill);
    image.preserveAspect = false;
    image.raycastTarget = false;
    return v;
}

View& ProgressTrack(View& parent, const std::string& name, const Placement& at, Color track, Color fill,
                    Color behind) {
    // Track, mask and fill share this radius so that their ends coincide; a height of 40 gives 20.
    const float radius = at.size.y / 2;
    View& v = Panel(parent, name, at, track, radius);
    auto& mask = v.AddComponent<RectMask>();
    mask.cornerRadius = radius;
    mask.outside = behind;
    // Centred at the track's own size, the fill covers the whole track until something moves or
    // cuts it.
    View& bar = Place(v, name + "Fill", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, at.size});
    bar.AddComponent<Image>(Sprites::Rounded(radius), fill).raycastTarget = false;
    return v;
}

View& Screen(View& parent, const std::string& name, Color dim) {
    View& v = parent.AddChild(name);
    v.Stretch();
    auto& group = v.AddComponent<CanvasGroup>();
    // The view stays active while hidden, so its components keep updating. Showing it takes both a
    // raised alpha and blocksRaycasts turned on.
    group.alpha = 0;
    group.blocksRaycasts = false;
    v.AddComponent<Image>(nullptr, dim);
    return v;
}

} // namespace idlerig::ViewBuilder
