#include "screens/tutorial/TutorScreenController.h"

#include "ui/Button.h"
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
constexpr float LabelMargin = 24; // canvas units kept between a label and the window's edge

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
        _tutorHelperController->Show(info.tutorHelperText, static_cast<float>(y));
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
    Vec2 pos = info.pos;
    if (!info.buttons.empty() && info.buttons.front()) {
        const Vec2 middle = info.buttons.front()->WorldBounds().Center();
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

    float length = DefaultArrow;
    if (!info.buttons.empty() && info.buttons.front()) {
        const Rect target = info.buttons.front()->WorldBounds();
        const float scale = Scene().CanvasScale();
        const Vec2 half = labelSize * (0.5F * scale);
        const Vec2 p = pos;
        float gapPixels = 0;
        switch (info.arrowPosition) {
        case ArrowPosition::top:
            gapPixels = target.y - (p.y + half.y);
            break;
        case ArrowPosition::bottom:
            gapPixels = (p.y - half.y) - (target.y + target.h);
            break;
        case ArrowPosition::left:
            gapPixels = (p.x - half.x) - (target.x + target.w);
            break;
        case ArrowPosition::right:
            gapPixels = target.x - (p.x + half.x);
            break;
        }
        length = std::clamp(gapPixels / scale - ArrowBounce - ArrowClearance, MinArrow, MaxArrow);
    }
    if (arrowPicture)
        arrowPicture->SetSizeDelta({length, arrowPicture->SizeDelta().y});
    KeepLabelOnScreen(labelSize);
}

// A control near the window's edge would push half its label off the screen: the text moves back
// inside (the arrow stays where it points).
void TutorScreenController::KeepLabelOnScreen(Vec2 labelSize) {
    if (!tutorObject->tutorText)
        return;
    const float scale = Scene().CanvasScale();
    const Vec2 window = Scene().WindowSize();
    const Vec2 centre = tutorObject->GetView().WorldPosition();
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
    tutorObject->tutorText->GetView().SetAnchoredPosition(offset * (1 / scale));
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
