#include "screens/tutorial/TutorScreenController.h"

#include "ui/Button.h"
#include "ui/Fonts.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/TutorArrow.h"
#include "ui/TutorHelperController.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <algorithm>

namespace idlerig {

namespace {

constexpr float ArrowBounce = 30;    // the arrow's bounce toward its target (TutorArrow)
constexpr float ArrowClearance = 16; // left between the bounced tip and the target
constexpr float MinArrow = 56, MaxArrow = 320, DefaultArrow = 110;
constexpr Vec2 LabelPadding{28, 12};
constexpr float LabelMargin = 24;     // canvas units kept between a label and the window's edge
constexpr float BubbleClearance = 56; // canvas units between the bubble and what it keeps clear of

} // namespace

float TutorScreenController::OverlayOpacity() const {
    return overlayImage ? overlayImage->color.a : 0.F;
}

void TutorScreenController::ShowOverlay(float opacity) {
    overlayObject->SetActive(true);
    overlayObject->SetAsLastSibling();
    overlayImage->SetAlpha(opacity);
    _blockersValid = false;
}

void TutorScreenController::ShowAreaHighlight(const TutorInfo& info, std::function<void()> clickListener) {
    // A step replaces the one before it. Its click handlers retire rather than end at once: a
    // step shown by another handler of the same tap (an exchange that makes the next line
    // affordable) must not swallow the tap that ends the step before it.
    _retired.push_back(std::move(compositeDis));
    compositeDis = CompositeSubscription();
    for (auto& [toggle, id] : customToggleListener)
        toggle->RemoveListener(id);
    customToggleListener.clear();

    isBlockingOverlay = false;
    SetOverlayTap({});
    ShowOverlay(ShownOpacity);
    tutorObject->GetView().SetActive(true);
    PointArrow(info);

    if (info.tutorHelperText.empty()) {
        _tutorHelperController->Hide();
    } else if (!_tutorHelperController->GetView().ActiveSelf() ||
               _tutorHelperController->getCurrentText() != info.tutorHelperText) {
        const std::int32_t y = info.tutorHelperYPos == 0 ? DefaultHelperYPos : info.tutorHelperYPos;
        _bubbleY = static_cast<float>(y);
        _tutorHelperController->Show(info.tutorHelperText, _bubbleY);
    }
    if (termsLine)
        termsLine->SetActive(_termsShown);

    _clickListener = std::make_shared<std::function<void()>>(std::move(clickListener));
    _listGOButtons.clear();
    for (View* control : info.buttons) {
        if (!control)
            continue;
        _listGOButtons.push_back(control);
        if (auto* button = control->GetComponent<Button>()) {
            compositeDis += button->OnClick([this, listener = _clickListener] { EndStep(listener); });
        } else if (auto* toggle = control->GetComponent<CustomToggle>()) {
            const auto id = toggle->AddListener([this, listener = _clickListener](bool isOn) {
                if (isOn)
                    EndStep(listener);
            });
            customToggleListener.emplace_back(toggle, id);
        }
    }
    if (highlightRing)
        highlightRing->SetActive(!_listGOButtons.empty());
    PlaceHighlightRing();
    PlaceBubble();
}

void TutorScreenController::PointArrow(const TutorInfo& info) {
    // The steps place the label from their control's pivot, which is a corner for some views: the
    // arrow lines up with the control's middle across its direction.
    View* control = info.buttons.empty() ? nullptr : info.buttons.front();
    Vec2 pos = info.pos;
    if (control) {
        const Vec2 middle = control->WorldBounds().Center();
        if (info.arrowPosition == ArrowPosition::top || info.arrowPosition == ArrowPosition::bottom)
            pos.x = middle.x;
        else
            pos.y = middle.y;
    }
    tutorObject->SetArrowDir(pos, info.arrowPosition, info.tutorText);
    // The label's box follows its text, so the arrow on its edge stands where the text ends.
    View& object = tutorObject->GetView();
    Vec2 labelSize{200, 80};
    if (tutorObject->tutorText) {
        const TextLayout& layout = tutorObject->tutorText->Layout();
        labelSize = layout.size + LabelPadding;
    }
    object.SetSizeDelta(labelSize);
    if (!control) {
        if (arrowPicture)
            arrowPicture->SetSizeDelta({DefaultArrow, arrowPicture->SizeDelta().y});
        KeepLabelOnScreen(labelSize, {});
        return;
    }

    // The label must not hide a control or the words beside the one it points at: it tries the
    // step's own place, slid along its edge (the arrow stays on the edge, at most at its corner),
    // then the control's other sides, and takes the first place that covers nothing (or else the
    // one that covers least).
    CollectObstacles(info);
    const Rect target = control->WorldBounds();
    const float scale = Scene().CanvasScale();
    const Vec2 half = labelSize * (0.5F * scale);
    const ArrowPosition own = info.arrowPosition;
    auto beside = [&](ArrowPosition side) {
        const float reach = (MinArrow + ArrowBounce + ArrowClearance) * scale;
        const Vec2 c = target.Center();
        switch (side) {
        case ArrowPosition::top:
            return Vec2{c.x, target.y - reach - half.y};
        case ArrowPosition::bottom:
            return Vec2{c.x, target.y + target.h + reach + half.y};
        case ArrowPosition::left:
            return Vec2{target.x + target.w + reach + half.x, c.y};
        case ArrowPosition::right:
            break;
        }
        return Vec2{target.x - reach - half.x, c.y};
    };
    auto opposite = [](ArrowPosition side) {
        switch (side) {
        case ArrowPosition::top:
            return ArrowPosition::bottom;
        case ArrowPosition::bottom:
            return ArrowPosition::top;
        case ArrowPosition::left:
            return ArrowPosition::right;
        case ArrowPosition::right:
            break;
        }
        return ArrowPosition::left;
    };
    const bool vertical = own == ArrowPosition::top || own == ArrowPosition::bottom;
    const ArrowPosition sides[] = {own, own, opposite(own),
                                   vertical ? ArrowPosition::right : ArrowPosition::top,
                                   vertical ? ArrowPosition::left : ArrowPosition::bottom};
    constexpr float Slides[] = {0, -0.25F, 0.25F, -0.5F, 0.5F, -0.75F, 0.75F, -1, 1};
    ArrowPosition bestSide = own;
    Vec2 bestPos = pos, bestSlide{};
    float bestCover = -1;
    for (std::size_t i = 0; i < std::size(sides); ++i) {
        const ArrowPosition side = sides[i];
        const Vec2 centre = i == 0 ? pos : beside(side); // the step's place, then each side up close
        const bool across = side == ArrowPosition::top || side == ArrowPosition::bottom;
        for (const float f : Slides) {
            const Vec2 slide = across ? Vec2{f * half.x, 0} : Vec2{0, f * half.y};
            const Vec2 c = centre + slide;
            const float cover = Covered({c.x - half.x, c.y - half.y, 2 * half.x, 2 * half.y});
            if (bestCover < 0 || cover < bestCover) {
                bestCover = cover;
                bestSide = side;
                bestPos = centre;
                bestSlide = slide;
            }
            if (bestCover == 0)
                break;
        }
        if (bestCover == 0)
            break;
    }
    if (bestSide != own || bestPos != pos)
        tutorObject->SetArrowDir(bestPos, bestSide, info.tutorText);

    float gapPixels = 0;
    switch (bestSide) {
    case ArrowPosition::top:
        gapPixels = target.y - (bestPos.y + half.y);
        break;
    case ArrowPosition::bottom:
        gapPixels = (bestPos.y - half.y) - (target.y + target.h);
        break;
    case ArrowPosition::left:
        gapPixels = (bestPos.x - half.x) - (target.x + target.w);
        break;
    case ArrowPosition::right:
        gapPixels = target.x - (bestPos.x + half.x);
        break;
    }
    const float length = std::clamp(gapPixels / scale - ArrowBounce - ArrowClearance, MinArrow, MaxArrow);
    if (arrowPicture)
        arrowPicture->SetSizeDelta({length, arrowPicture->SizeDelta().y});
    KeepLabelOnScreen(labelSize, bestSlide);
}

namespace {

// The rectangle a label's glyphs fill, in window pixels; empty for an empty label.
Rect InkBounds(Text& text) {
    const TextLayout& layout = text.Layout();
    if (layout.glyphs.empty())
        return {};
    const Affine m = text.GetView().LocalToWorld();
    const float ppu = layout.pixelsPerUnit;
    float x0 = 1e9F, y0 = 1e9F, x1 = -1e9F, y1 = -1e9F;
    for (const PlacedGlyph& g : layout.glyphs) {
        const float w = Fonts::Instance().Advance(g.face, g.pixelSize, g.codepoint) / ppu;
        const float h = static_cast<float>(Fonts::Instance().LineSkip(g.face, g.pixelSize)) / ppu;
        for (const Vec2 p : {m.Apply({g.x, g.y - h}), m.Apply({g.x + w, g.y})}) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

float Area(const Rect& r) {
    return r.w > 0 && r.h > 0 ? r.w * r.h : 0.F;
}

} // namespace

void TutorScreenController::CollectObstacles(const TutorInfo& info) {
    _obstacles.clear();
    View* control = info.buttons.front();
    const Vec2 window = Scene().WindowSize();
    // The controls of the screen the step's control is on (a backdrop that closes a popup on a
    // tap outside it is no control to keep clear of).
    const View* screen = control;
    while (screen->Parent() && screen->Parent() != &Scene().Root())
        screen = screen->Parent();
    std::vector<Button*> buttons;
    screen->GetComponentsInChildren(buttons);
    for (Button* button : buttons) {
        const View& v = button->GetView();
        if (!v.ActiveInHierarchy())
            continue;
        const Rect r = v.WorldBounds();
        if (r.w * 2 < window.x || r.h * 2 < window.y)
            _obstacles.push_back(r);
    }
    for (View* other : info.buttons)
        if (other)
            _obstacles.push_back(other->WorldBounds());
    _wordsFrom = _obstacles.size();
    // The words beside the control (its name, its price), which count more than another control
    // under the label: the texts of the nearest view around it
    // that holds any besides the control's own.
    auto within = [control](const View* v) {
        for (; v; v = v->Parent())
            if (v == control)
                return true;
        return false;
    };
    std::vector<Text*> texts;
    for (View* row = control->Parent(); row && row != screen; row = row->Parent()) {
        texts.clear();
        row->GetComponentsInChildren(texts);
        bool found = false;
        for (Text* text : texts)
            if (text->GetView().ActiveInHierarchy() && !text->GetText().empty() &&
                !within(&text->GetView())) {
                _obstacles.push_back(InkBounds(*text));
                found = true;
            }
        if (found)
            break;
    }
}

// How much of the label's box lies over the obstacles or outside the window's margin.
float TutorScreenController::Covered(const Rect& label) const {
    float covered = 0;
    for (std::size_t i = 0; i < _obstacles.size(); ++i)
        covered += Area(label.Intersect(_obstacles[i])) * (i < _wordsFrom ? 1.F : 4.F);
    const float margin = LabelMargin * Scene().CanvasScale();
    const Vec2 window = Scene().WindowSize();
    const Rect inside{margin, margin, window.x - 2 * margin, window.y - 2 * margin};
    covered += 4 * (Area(label) - Area(label.Intersect(inside)));
    return covered < 1 ? 0.F : covered; // less than a pixel is rounding
}

// A control near the window's edge would push half its label off the screen: the text moves back
// inside (the arrow stays where it points).
void TutorScreenController::KeepLabelOnScreen(Vec2 labelSize, Vec2 slide) {
    if (!tutorObject->tutorText)
        return;
    const float scale = Scene().CanvasScale();
    const Vec2 window = Scene().WindowSize();
    const Vec2 centre = tutorObject->GetView().WorldPosition() + slide;
    const Vec2 half = labelSize * (0.5F * scale);
    const float margin = LabelMargin * scale;
    auto shift = [margin](float low, float high, float limit) {
        if (low < margin)
            return margin - low;
        if (high > limit - margin)
            return limit - margin - high;
        return 0.F;
    };
    const Vec2 offset{shift(centre.x - half.x, centre.x + half.x, window.x),
                      shift(centre.y - half.y, centre.y + half.y, window.y)};
    tutorObject->tutorText->GetView().SetAnchoredPosition((slide + offset) * (1 / scale));
}

void TutorScreenController::PlaceHighlightRing() {
    if (!highlightRing || _listGOButtons.empty())
        return;
    const Rect bounds = _listGOButtons.front()->WorldBounds();
    const float scale = Scene().CanvasScale();
    highlightRing->SetWorldPosition(bounds.Center());
    highlightRing->SetSizeDelta({bounds.w / scale + 36, bounds.h / scale + 36});
}

// The bubble grows for the terms line, and its tail turns toward the first highlighted control:
// under the bubble pointing down, or on top pointing up, as far along as the control is.
void TutorScreenController::PlaceBubble() {
    View& helper = _tutorHelperController->GetView();
    const bool terms = termsLine && termsLine->ActiveSelf();
    helper.SetSizeDelta({BubbleSize.x, BubbleSize.y + (terms ? TermsHeight : 0)});
    helper.SetAnchoredPosition({helper.AnchoredPosition().x, _bubbleY});
    KeepBubbleClear(helper);
    if (!bubbleTail || _listGOButtons.empty())
        return;
    const Rect target = _listGOButtons.front()->WorldBounds();
    const Rect bubble = helper.WorldBounds();
    const float scale = Scene().CanvasScale();
    const float reach = BubbleSize.x / 2 - 90;
    const float x = std::clamp((target.Center().x - bubble.Center().x) / scale, -reach, reach);
    if (target.Center().y > bubble.Center().y) {
        bubbleTail->Place({0.5F, 1}, {0.5F, 1}, {x, -2}, bubbleTail->SizeDelta());
        bubbleTail->SetRotation(180);
    } else {
        bubbleTail->Place({0.5F, 0}, {0.5F, 1}, {x, 2}, bubbleTail->SizeDelta());
        bubbleTail->SetRotation(0);
    }
}

// The bubble keeps clear of the arrow's label and the control it points at: where it would cover
// them it moves just above or below them, whichever is nearer and inside the safe area.
void TutorScreenController::KeepBubbleClear(View& helper) {
    Rect keep{};
    auto add = [&keep](const Rect& r) {
        if (r.w <= 0 || r.h <= 0)
            return;
        if (keep.w <= 0) {
            keep = r;
            return;
        }
        const float x1 = std::max(keep.x + keep.w, r.x + r.w), y1 = std::max(keep.y + keep.h, r.y + r.h);
        keep.x = std::min(keep.x, r.x);
        keep.y = std::min(keep.y, r.y);
        keep.w = x1 - keep.x;
        keep.h = y1 - keep.y;
    };
    if (tutorObject->GetView().ActiveSelf() && tutorObject->tutorText &&
        !tutorObject->tutorText->GetText().empty())
        add(tutorObject->tutorText->GetView().WorldBounds());
    if (!_listGOButtons.empty())
        add(_listGOButtons.front()->WorldBounds());
    if (keep.w <= 0 || !helper.Parent())
        return;
    const float scale = Scene().CanvasScale();
    const float margin = BubbleClearance * scale; // room for the tail
    const Rect bubble = helper.WorldBounds();
    const Rect reach{bubble.x, bubble.y - margin, bubble.w, bubble.h + 2 * margin};
    const Rect overlap = reach.Intersect(keep);
    if (overlap.w <= 0 || overlap.h <= 0)
        return;
    const Rect area = helper.Parent()->WorldBounds();
    const float above = keep.y + keep.h + margin, below = keep.y - margin - bubble.h;
    const bool fitsAbove = above + bubble.h <= area.y + area.h, fitsBelow = below >= area.y;
    float bottom = bubble.y;
    if (fitsAbove && fitsBelow)
        bottom = std::abs(above - bubble.y) <= std::abs(below - bubble.y) ? above : below;
    else if (fitsAbove)
        bottom = above;
    else if (fitsBelow)
        bottom = below;
    helper.SetAnchoredPosition({helper.AnchoredPosition().x, (bottom - area.y) / scale});
}

bool TutorScreenController::ButtonClicked(View&) {
    EndStep(_clickListener);
    return false;
}

void TutorScreenController::EndStep(std::shared_ptr<std::function<void()>> listener) {
    Close();
    if (listener && *listener)
        (*listener)();
}

void TutorScreenController::Close() {
    overlayImage->SetAlpha(ClosedOpacity);
    SetOverlayTap({});
    _listGOButtons.clear();
    for (auto& [toggle, id] : customToggleListener)
        toggle->RemoveListener(id); // one frame later: the toggle may be calling it now
    customToggleListener.clear();
    compositeDis.Dispose();
    _retired.clear();
    _clickListener.reset();
    if (!isHardTutorial)
        overlayObject->SetActive(false);
    _termsShown = false;
    if (termsLine)
        termsLine->SetActive(false);
    if (_onCloseAction)
        _onCloseAction();
    tutorObject->GetView().SetActive(false);
    if (highlightRing)
        highlightRing->SetActive(false);
    _blockersValid = false;
}

void TutorScreenController::SetIsHardTutorial(bool hard) {
    isHardTutorial = hard;
    if (!hard)
        overlayObject->SetActive(false);
}

void TutorScreenController::ShowBlockingOverlay() {
    isBlockingOverlay = true;
    ShowOverlay(ClosedOpacity);
    tutorObject->GetView().SetActive(false);
    _tutorHelperController->Hide();
}

void TutorScreenController::ShowTutorWithMessage(std::function<void()> clickListener) {
    compositeDis.Dispose();
    _listGOButtons.clear();
    isBlockingOverlay = false;
    ShowOverlay(1);
    tutorObject->GetView().SetActive(true);
    if (highlightRing)
        highlightRing->SetActive(false);
    _clickListener = std::make_shared<std::function<void()>>(std::move(clickListener));
    // With no control to tap, a tap anywhere on the overlay ends the step.
    SetOverlayTap([this] { ButtonClicked(*blockers); });
}

void TutorScreenController::SetOverlayTap(std::function<void()> action) {
    if (auto* click = blockers->GetComponent<ClickListener>())
        click->action = std::move(action);
}

void TutorScreenController::Update(double) {
    _retired.clear();
    UpdateBlockers();
}

// The blockers tile the window less the highlighted controls' rectangles: the window is cut into
// horizontal bands at the holes' edges, and in each band the spans between the holes get one
// blocker each. Views are reused; nothing is allocated once the lists have grown.
void TutorScreenController::UpdateBlockers() {
    if (!overlayObject->ActiveInHierarchy())
        return;
    const Vec2 window = Scene().WindowSize();
    const Rect screen{0, 0, window.x, window.y};
    _holes.clear();
    for (View* control : _listGOButtons)
        if (control->ActiveInHierarchy()) {
            const Rect hole = control->WorldBounds().Intersect(screen);
            if (hole.w > 0 && hole.h > 0)
                _holes.push_back(hole);
        }
    if (_blockersValid && _holes == _placedHoles && window == _placedWindow)
        return;
    _placedHoles = _holes;
    _placedWindow = window;
    _blockersValid = true;
    PlaceHighlightRing();

    std::size_t used = 0;
    _bandEdges.clear();
    _bandEdges.push_back(0);
    _bandEdges.push_back(window.y);
    for (const Rect& hole : _holes) {
        _bandEdges.push_back(hole.y);
        _bandEdges.push_back(hole.y + hole.h);
    }
    std::sort(_bandEdges.begin(), _bandEdges.end());
    for (std::size_t i = 0; i + 1 < _bandEdges.size(); ++i) {
        const float y0 = _bandEdges[i], y1 = _bandEdges[i + 1];
        if (y1 - y0 <= 0)
            continue;
        _spans.clear();
        for (const Rect& hole : _holes)
            if (hole.y < y1 && hole.y + hole.h > y0)
                _spans.emplace_back(hole.x, hole.x + hole.w);
        std::sort(_spans.begin(), _spans.end());
        float x = 0;
        for (const auto& [from, to] : _spans) {
            if (from > x)
                PlaceBlocker(used++, {x, y0, from - x, y1 - y0});
            x = std::max(x, to);
        }
        if (x < window.x)
            PlaceBlocker(used++, {x, y0, window.x - x, y1 - y0});
    }
    for (std::size_t i = used; i < _blockersUsed; ++i)
        blockers->Child(i).SetActive(false);
    _blockersUsed = used;
}

void TutorScreenController::PlaceBlocker(std::size_t index, const Rect& pixels) {
    while (blockers->ChildCount() <= index) {
        View& blocker = blockers->AddChild("TutorBlocker" + std::to_string(blockers->ChildCount()));
        blocker.SetAnchors({0, 0}, {0, 0});
        blocker.SetPivot({0, 0});
        blocker.AddComponent<Image>(nullptr, Color::Clear());
    }
    View& blocker = blockers->Child(index);
    const float scale = Scene().CanvasScale();
    blocker.SetActive(true);
    blocker.SetAnchoredPosition({pixels.x / scale, pixels.y / scale});
    blocker.SetSizeDelta({pixels.w / scale, pixels.h / scale});
}

void TutorHighlights::Draw(const DrawContext&) {
    if (!controller)
        return;
    for (View* control : controller->HighlightedControls())
        Scene().DrawLifted(*control);
}

} // namespace idlerig
