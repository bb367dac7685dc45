/*
 * Builds the shared widgets as view trees: nearly every builder places a named child under the
 * caller's view, adds components to it and returns the view or pointers into it. Larger pieces are
 * made of smaller ones, so Screen uses Card and ScreenHeader, which in turn uses Label and
 * CloseButton. Components are added in drawing order: Depth goes in before the Image, and its Draw
 * looks at what follows it to decide how much shadow and rim must be painted. Nothing is kept here
 * between calls; the state lives in the views and their components.
 */
#include "screens/common/Look.h"

#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/Renderer.h"
#include "ui/ScreenPresenter.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <algorithm>

namespace idlerig::Look {

namespace {

View& Placed(View& parent, const std::string& name, const Placement& at) {
    View& v = parent.AddChild(name);
    v.Place(at.anchor, at.pivot, at.position, at.size);
    return v;
}

// A plain shape that never takes a tap (decoration).
Image& Decoration(View& v, Sprite sprite, Color color) {
    // Taps pass by decorations, so a label's backdrop or a button's icon can't take the tap from
    // the view beneath. Aspect is not preserved, so the shape fills its view; IconButton turns
    // that back on for its art.
    auto& image = v.AddComponent<Image>(std::move(sprite), color);
    image.raycastTarget = false;
    image.preserveAspect = false;
    return image;
}

// Moves each channel the given fraction of the way to 1 and keeps alpha. With amount 0.28, a
// channel of 0.2 becomes 0.2 + 0.8 * 0.28 = 0.424, so results stay within 0..1 for inputs in that
// range.
Color Lighter(Color c, float amount) {
    return {c.r + (1 - c.r) * amount, c.g + (1 - c.g) * amount, c.b + (1 - c.b) * amount, c.a};
}

} // namespace

Text& Label(View& parent, const std::string& name, const Placement& at, const std::string& text,
            const TextStyle& style) {
    View& v = Placed(parent, name, at);
    auto& t = v.AddComponent<Text>(text);
    t.SetFontSize(style.size);
    t.SetColor(style.color);
    t.SetFace(style.face);
    t.SetAlignment(style.align);
    return t;
}

// Both texts start empty and stay on one line; instead of wrapping, the number may shrink to half
// its size and the unit to 60 percent of its own.
AmountTexts Amount(View& parent, const std::string& name, const Placement& at, const TextStyle& number,
                   float unitSize) {
    AmountTexts texts;
    texts.number = &Label(parent, name, at, "", number);
    texts.number->SetWrap(false);
    texts.number->SetAutoSize(true, number.size * 0.5f);
    // The unit's top meets the number's bottom.
    Placement unitAt = at;
    unitAt.pivot.y = 1;
    // Subtracting the part of the height below the pivot gives the number's bottom edge: position
    // 100, pivot 0.5 and height 80 give 60. With the pivot at 1, the unit hangs down from there.
    unitAt.position.y = at.position.y - at.pivot.y * at.size.y;
    unitAt.size.y = unitSize * 1.3f;
    TextStyle unit{unitSize, TextMuted, FontFace::Regular, number.align};
    texts.unit = &Label(parent, name + "Description", unitAt, "", unit);
    texts.unit->SetWrap(false);
    texts.unit->SetAutoSize(true, unitSize * 0.6f);
    return texts;
}

// The face drawn right after this depth, when it is an Image of the same shape drawn whole (it
// then covers the middle of the shadow and the rim).
const Image* Depth::FaceOver() const {
    const auto& components = GetView().Components();
    auto it =
        std::find_if(components.begin(), components.end(), [this](const auto& c) { return c.get() == this; });
    // The search starts after this component, and the check for the end keeps it from stepping
    // past the list. Disabled components are skipped, as they don't cover anything.
    it = std::find_if(it == components.end() ? it : it + 1, components.end(),
                      [](const auto& c) { return c->enabled; });
    const auto* image = it == components.end() ? nullptr : dynamic_cast<const Image*>(it->get());
    // A partly filled Image, say fillAmount 0.4, leaves some of the shadow in view, so it doesn't
    // count as a cover. A different sprite doesn't count either, since its outline may not match.
    if (!image || image->sprite != shape || (image->fillMethod != FillMethod::None && image->fillAmount < 1))
        return nullptr;
    return image;
}

// Draws the shadow and then the rim, both in the Image's shape. Without an Image on the view, the
// Panel colour stands in for the face.
void Depth::Draw(const DrawContext& ctx) {
    if (!ctx.renderer || !shape)
        return;
    auto* image = GetView().GetComponent<Image>();
    const Color face = image ? image->color : Panel;
    // An invisible face gets no shadow or rim, so a card that fades out takes its depth with it.
    if (face.a <= 0.001f)
        return;
    const Rect r = GetView().LocalRect();
    // The face's own alpha scales the shadow and rim too: a context alpha of 0.5 and a face alpha
    // of 0.8 give 0.4, and the default shadow then has 0.55 * 0.4 = 0.22.
    const float alpha = ctx.alpha * face.a;
    Renderer& renderer = *ctx.renderer;
    auto draw = [&] {
        renderer.DrawSprite(shape, {r.x, r.y - shadowOffset, r.w, r.h}, ctx.world,
                            Color{0, 0.02f, 0.03f, shadowAlpha * alpha});
        if (rim > 0)
            renderer.DrawSprite(shape, {r.x, r.y + rim, r.w, r.h}, ctx.world,
                                Lighter(face, 0.28f).WithAlpha(alpha));
    };
    // Most of the shadow and the rim lie under an opaque face, which paints over them: they are
    // drawn only around the part of the face that is surely opaque, in four clipped pieces, which
    // gives the same pixels for a fraction of the blending.
    const Image* over = FaceOver();
    Rect solid;
    // Draws in one unclipped pass when no Image covers the shape or the renderer finds no opaque
    // interior, as the whole shadow and rim may then show through.
    if (!over || !renderer.OpaqueInterior(shape, r, ctx.world, over->DrawnColor(ctx.alpha), solid)) {
        draw();
        return;
    }
    const auto width = static_cast<float>(renderer.Width()), height = static_cast<float>(renderer.Height());
    // The left and right strips take the full height, and the other two only the solid part's
    // width, so no pixel is blended twice. On a 1000 by 800 target with solid {100, 200, 300,
    // 400}, the strips are 100 and 600 wide, and the two pieces between them are 300 by 200 each.
    const Rect around[4] = {{0, 0, solid.x, height},
                            {solid.x + solid.w, 0, width - solid.x - solid.w, height},
                            {solid.x, 0, solid.w, solid.y},
                            {solid.x, solid.y + solid.h, solid.w, height - solid.y - solid.h}};
    for (const Rect& part : around) {
        // A solid part that reaches the target's edge leaves an empty or negative strip there,
        // which must not become a clip.
        if (part.w <= 0 || part.h <= 0)
            continue;
        renderer.PushClip(part);
        draw();
        renderer.PopClip();
    }
}

View& Card(View& parent, const std::string& name, const Placement& at, Color fill, float radius) {
    View& v = Placed(parent, name, at);
    auto& depth = v.AddComponent<Depth>();
    // Use the same sprite here as for the Image below: FaceOver compares the two, and a mismatch
    // makes every draw take the slower unclipped path.
    depth.shape = Sprites::Rounded(radius);
    auto& image = v.AddComponent<Image>(Sprites::Rounded(radius), fill);
    image.preserveAspect = false;
    return v;
}

View& Well(View& parent, const std::string& name, const Placement& at, float radius) {
    View& v = Placed(parent, name, at);
    auto& image = v.AddComponent<Image>(Sprites::Rounded(radius), Color{0, 0.09f, 0.11f, 1});
    image.preserveAspect = false;
    image.raycastTarget = false;
    return v;
}

Image& ProgressBar(View& parent, const std::string& name, const Placement& at, Color fill) {
    // Half the height as radius gives round ends, and the fill uses the same radius so that its
    // outline matches the track's.
    const float radius = at.size.y / 2;
    View& track = Well(parent, name, at, radius);
    View& bar = track.AddChild(name + "Fill");
    bar.Stretch();
    auto& image = Decoration(bar, Sprites::Rounded(radius), fill);
    image.fillMethod = FillMethod::Horizontal;
    image.fillOrigin = 0;
    image.fillAmount = 0;
    return image;
}

Color Fill(ButtonKind kind) {
    switch (kind) {
    case ButtonKind::Primary:
        return Accent;
    case ButtonKind::Secondary:
        return PanelRaised;
    case ButtonKind::Gold:
        return Gold;
    case ButtonKind::Pink:
        return Pink;
    }
    // Reached only by a value outside the listed kinds. A new kind needs its own case, or it
    // silently gets the accent fill.
    return Accent;
}

Color CaptionColor(ButtonKind kind) {
    return kind == ButtonKind::Secondary ? TextOnDark : TextOnLight;
}

View& TextButton(View& parent, const std::string& name, const Placement& at, const std::string& caption,
                 ButtonKind kind, float fontSize) {
    View& v = Placed(parent, name, at);
    // The corners are half the height up to a cap of 56: a height of 100 gives 50, while 150 would
    // give 75 and is cut to 56.
    const float radius = std::min(at.size.y / 2, 56.f);
    auto& depth = v.AddComponent<Depth>();
    depth.shape = Sprites::Rounded(radius);
    depth.shadowOffset = 9;
    depth.rim = 4;
    auto& image = v.AddComponent<Image>(Sprites::Rounded(radius), Fill(kind));
    image.preserveAspect = false;
    v.AddComponent<Button>();
    View& label = v.AddChild(name + "Text");
    label.Stretch(12);
    auto& t = label.AddComponent<Text>(caption);
    t.SetFontSize(fontSize);
    t.SetColor(CaptionColor(kind));
    t.SetFace(TitleFace);
    t.SetWrap(false);
    t.SetAutoSize(true, fontSize * 0.5f);
    v.AddComponent<Animation>(); // for the presenters' clips
    return v;
}

View& IconButton(View& parent, const std::string& name, const Placement& at, const std::string& art,
                 ButtonKind kind) {
    View& v = Placed(parent, name, at);
    auto& depth = v.AddComponent<Depth>();
    depth.shape = Sprites::Disc();
    depth.shadowOffset = 8;
    depth.rim = 4;
    auto& image = v.AddComponent<Image>(Sprites::Disc(), Fill(kind));
    image.preserveAspect = false;
    v.AddComponent<Button>();
    View& icon = v.AddChild(name + "Icon");
    // The inset comes from the width alone and applies to all four sides, so a 100 by 100 button
    // leaves 64 by 64 for its art. Pass a square size, or the disc is stretched as well.
    icon.Stretch(at.size.x * 0.18f);
    Decoration(icon, Sprites::Art(art), kind == ButtonKind::Secondary ? Color::White() : TextOnLight)
        .preserveAspect = true;
    v.AddComponent<Animation>();
    return v;
}

View& Badge(View& parent, const std::string& name, const std::string& text, float size) {
    View& v = parent.AddChild(name);
    // The badge's centre sits a quarter of its size in from the parent's top-right corner. At size
    // 60 that is 15 units left and down, so the disc sticks out 15 units past both edges.
    v.Place({1, 1}, {0.5f, 0.5f}, {-size * 0.25f, -size * 0.25f}, {size, size});
    View& ring = v.AddChild(name + "Ring");
    // A negative inset makes the ring 5 units larger than the face on each side, which leaves a
    // dark outline around the disc.
    ring.Stretch(-5);
    Decoration(ring, Sprites::Disc(), Background);
    // The face is a child after the ring: a view's own picture would draw under its children.
    View& face = v.AddChild(name + "Face");
    face.Stretch();
    Decoration(face, Sprites::Disc(), Pink);
    View& label = v.AddChild(name + "Text");
    label.Stretch();
    auto& t = label.AddComponent<Text>(text);
    t.SetFontSize(size * 0.62f);
    t.SetFace(NumberFace);
    t.SetColor(TextOnLight);
    t.SetWrap(false);
    t.SetAutoSize(true, size * 0.3f);
    return v;
}

View& CloseButton(View& parent, const std::string& name, const Placement& at) {
    View& v = IconButton(parent, name, at, "cross", ButtonKind::Secondary);
    return v;
}

Header ScreenHeader(View& card, const std::string& title, bool withClose, float height) {
    Header header;
    View& bar = card.AddChild("Header");
    bar.SetAnchors({0, 1}, {1, 1});
    bar.SetPivot({0.5f, 1});
    bar.SetSizeDelta({0, height});
    bar.SetAnchoredPosition({0, 0});
    header.bar = &bar;
    View& line = bar.AddChild("HeaderLine");
    line.SetAnchors({0, 0}, {1, 0});
    line.SetSizeDelta({-80, 4});
    line.SetAnchoredPosition({0, 2});
    Decoration(line, nullptr, Accent.WithAlpha(0.35f));
    // The same width is reserved on both sides although the close button is only at the right,
    // which keeps the title centred. At height 180 the title is 360 narrower than the bar; without
    // a close button, 80.
    const float side = withClose ? height : 40;
    header.title = &Label(bar, "Title", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, height * 0.7f}}, title,
                          Title(TextAlign::Center));
    // Label placed the title with zero width; these anchors tie it to both sides of the bar, so
    // the size delta below is counted from the bar's width.
    header.title->GetView().SetAnchors({0, 0.5f}, {1, 0.5f});
    header.title->GetView().SetSizeDelta({-2 * side, height * 0.7f});
    header.title->SetWrap(false);
    header.title->SetAutoSize(true, TextSize::Title * 0.55f);
    if (withClose) {
        // At height 180 the button is 111.6 wide with its centre 90 from the right edge, so it
        // stays inside the 180 reserved beside the title. Without a close button, header.close
        // stays null, and callers must check it.
        const float size = height * 0.62f;
        View& close =
            CloseButton(bar, "CloseButton", {{1, 0.5f}, {0.5f, 0.5f}, {-height * 0.5f, 0}, {size, size}});
        header.close = close.GetComponent<Button>();
    }
    return header;
}

ScreenParts Screen(View& layer, const std::string& name, const std::string& title, Vec2 cardSize,
                   bool withClose) {
    ScreenParts parts;
    View& root = ViewBuilder::Screen(layer, name, Dim);
    parts.root = &root;
    parts.presenter = &root.AddComponent<ScreenPresenter>();
    View& card = Card(root, "Content", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, cardSize});
    // A zero or negative height ties the card to the root's top and bottom. The delta of -120 then
    // leaves 60 units at each end, so a root 1920 high gets a card of 1800.
    if (cardSize.y <= 0) {
        card.SetAnchors({0.5f, 0}, {0.5f, 1});
        card.SetSizeDelta({cardSize.x, -120});
    }
    parts.card = &card;
    parts.header = ScreenHeader(card, title, withClose);
    return parts;
}

void UsePopupTransitions(ScreenParts& parts) {
    parts.presenter->UsePopupTransitions();
    if (parts.header.close) {
        // The listener captures the presenter itself, not the record: parts may be a caller's
        // local, as in PlaceholderScreen, and be gone by the time of the tap.
        ScreenPresenter* presenter = parts.presenter;
        parts.header.close->AddListener([presenter] { presenter->RequestClose(); });
    }
}

ScreenPresenter& PlaceholderScreen(View& layer, const std::string& name, const std::string& title) {
    ScreenParts parts = Screen(layer, name, title, {900, 760});
    Label(*parts.card, "PlaceholderText", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {780, 260}},
          "The " + title + " screen is not built yet.", Body());
    View& ok = TextButton(*parts.card, "PlaceholderOk", {{0.5f, 0}, {0.5f, 0}, {0, 70}, {440, 150}}, "OK");
    ScreenPresenter* presenter = parts.presenter;
    // UsePopupTransitions wires only the header's close button, so the OK button needs its own
    // listener; both ask the presenter to close.
    ok.GetComponent<Button>()->AddListener([presenter] { presenter->RequestClose(); });
    UsePopupTransitions(parts);
    return *parts.presenter;
}

View& PlaceholderPanel(View& root, const std::string& title) {
    View& card = Card(root, root.Name() + "Placeholder", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {0, 0}}, Panel, 36);
    // Replaces the zero size given above, so the card follows the root's size with a margin of 16.
    card.Stretch(16);
    // The panel only fills space, so its face must not take taps; Card leaves this setting alone.
    card.GetComponent<Image>()->raycastTarget = false;
    Label(card, root.Name() + "PlaceholderText", {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, {800, 80}}, title,
          Caption());
    return card;
}

} // namespace idlerig::Look
