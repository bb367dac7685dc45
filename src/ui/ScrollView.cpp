/*
 * Moves content vertically inside a clipped viewport, stacks children in a column and fits a view
 * to the safe area. The scroll offset is the content's anchored y: 0 at the top, MaxOffset at the
 * bottom. Dragging sets it directly while Update measures the velocity; after release Update
 * springs back from an end or coasts on that velocity.
 */
#include "ui/ScrollView.h"

#include "ui/RectMask.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <algorithm>
#include <cmath>

namespace idlerig {

void ScrollView::Awake() {
    if (!GetView().GetComponent<RectMask>())
        GetView().AddComponent<RectMask>();
}

float ScrollView::Offset() const {
    return content ? content->AnchoredPosition().y : 0;
}

void ScrollView::SetOffset(float y) {
    if (content)
        content->SetAnchoredPosition({content->AnchoredPosition().x, y});
}

float ScrollView::MaxOffset() const {
    if (!content)
        return 0;
    return std::max(0.f, content->Size().y - GetView().Size().y);
}

float ScrollView::NormalizedPosition() const {
    float max = MaxOffset();
    // With a maximum of 600, offset 150 gives 0.75. Content that fits the viewport counts as at
    // the top.
    return max <= 0 ? 1.f : 1.f - std::clamp(Offset() / max, 0.f, 1.f);
}

void ScrollView::SetNormalizedPosition(float value) {
    SetOffset((1.f - std::clamp(value, 0.f, 1.f)) * MaxOffset());
    _velocity = 0;
}

void ScrollView::OnBeginDrag(const PointerEvent& e) {
    _dragging = true;
    _velocity = 0;
    _dragStartOffset = _lastDragOffset = Offset();
    _dragStartPointer = e.pressPosition.y;
    _dragTime = Scene().Time();
}

void ScrollView::OnDrag(const PointerEvent& e) {
    float scale = Scene().CanvasScale();
    // Measured from the drag's start, not added up per event, so the rubber band is not applied to
    // its own result.
    float target = _dragStartOffset + (e.position.y - _dragStartPointer) / scale;
    float max = MaxOffset();
    // Past an end the content moves at a fraction of the pointer's movement.
    float viewH = std::max(1.f, GetView().Size().y);
    // With a viewport of 1000, an overshoot of 100 gives about 52; the result stays below the
    // viewport height however far the pointer goes.
    auto rubber = [viewH](float over) { return (1 - 1 / (over * 0.55f / viewH + 1)) * viewH; };
    if (target < 0)
        target = -rubber(-target);
    else if (target > max)
        target = max + rubber(target - max);
    SetOffset(target);
}

void ScrollView::OnEndDrag(const PointerEvent&) {
    _dragging = false;
}

bool ScrollView::OnScroll(float wheelY) {
    SetOffset(std::clamp(Offset() - wheelY * wheelStep, 0.f, MaxOffset()));
    _velocity = 0;
    return true;
}

void ScrollView::Update(double dt) {
    if (!content || dt <= 0)
        return;
    float offset = Offset();
    if (_dragging) {
        float instant = (offset - _lastDragOffset) / static_cast<float>(dt);
        // Averages with the previous value: from rest, 10 units in 0.02 s give 250. Holding still
        // halves it each update, so a pause before release weakens the coasting.
        _velocity = _velocity * 0.5f + instant * 0.5f;
        _lastDragOffset = offset;
        return;
    }
    float max = MaxOffset();
    float fdt = static_cast<float>(dt);
    if (offset < 0 || offset > max) {
        float edge = offset < 0 ? 0 : max;
        // Critically damped return to the edge.
        float k = std::min(1.f, fdt / std::max(0.01f, elasticity));
        float next = offset + (edge - offset) * k;
        if (std::abs(next - edge) < 0.5f)
            next = edge;
        SetOffset(next);
        _velocity = 0;
        return;
    }
    if (inertia && _velocity != 0) {
        // The power makes the decay independent of frame rate: two steps of 0.5 s leave the same
        // 0.135 as one of 1 s.
        _velocity *= std::pow(decelerationRate, fdt);
        if (std::abs(_velocity) < 1)
            _velocity = 0;
        SetOffset(offset + _velocity * fdt);
    }
}

void VerticalLayout::Rebuild() {
    View& v = GetView();
    float y = -paddingTop;
    bool any = false;
    for (std::size_t i = 0; i < v.ChildCount(); ++i) {
        View& c = v.Child(i);
        if (!c.ActiveSelf() || c.IsDestroyed())
            continue;
        // Spacing goes in only before a second or later placed child, so skipped children leave no
        // gap.
        if (any)
            y -= spacing;
        any = true;
        Vec2 size = c.Size();
        if (stretchWidth) {
            c.SetAnchors({0, 1}, {1, 1});
            // Padding 30 left and 10 right narrows the child by 40 and shifts its centre by 10.
            c.SetSizeDelta({-(paddingLeft + paddingRight), size.y});
            c.SetPivot({0.5f, 1});
            c.SetAnchoredPosition({(paddingLeft - paddingRight) / 2, y});
        } else {
            c.SetAnchors({0.5f, 1}, {0.5f, 1});
            c.SetPivot({0.5f, 1});
            c.SetAnchoredPosition({c.AnchoredPosition().x, y});
        }
        y -= size.y;
    }
    // With paddings of 10, spacing 5 and heights 100 and 50, y ends at -165 and the height is 175.
    if (fitHeight)
        v.SetSize({v.Size().x, -y + paddingBottom});
}

void SafeAreaFitter::Apply() {
    UiScene& scene = Scene();
    Rect safe = scene.SafeArea();
    Vec2 win = scene.WindowSize();
    if (win.x <= 0 || win.y <= 0)
        return;
    // Anchors are fractions of the parent, so this matches the window only if the parent fills it.
    GetView().SetAnchors({safe.x / win.x, safe.y / win.y},
                         {(safe.x + safe.w) / win.x, (safe.y + safe.h) / win.y});
    GetView().SetAnchoredPosition({0, 0});
    GetView().SetSizeDelta({0, 0});
}

} // namespace idlerig
