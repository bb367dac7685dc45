#pragma once
// A vertical scroll view. Its own view is the viewport (it clips, and is a drag target); its
// `content` child is anchored to the top and moved up and down: by dragging (content follows the
// pointer, with a rubber band past the ends), by inertia after a drag (velocity decays by
// `decelerationRate` per second), by the mouse wheel, or by SetNormalizedPosition.
// Buttons inside still get taps; a drag beyond the threshold goes to the scroll view instead.

#include "ui/Component.h"

namespace idlerig {

class ScrollView : public Component {
public:
    View* content = nullptr;
    float decelerationRate = 0.135f; // fraction of the velocity left after one second
    float elasticity = 0.1f;         // seconds to spring back past an end
    float wheelStep = 120;           // canvas units per wheel notch
    bool inertia = true;

    float NormalizedPosition() const; // 1 at the top, 0 at the bottom
    void SetNormalizedPosition(float value);
    float Velocity() const { return _velocity; }
    float MaxOffset() const; // how far the content can move (canvas units)

    bool IsRaycastTarget() const override { return true; }
    bool HandlesDrag() const override { return true; }
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    bool OnScroll(float wheelY) override;

protected:
    void Awake() override;
    void Update(double dt) override;

private:
    float Offset() const;
    void SetOffset(float y);
    float _dragStartOffset = 0;
    float _dragStartPointer = 0;
    float _velocity = 0; // canvas units per second, positive moves the content up
    float _lastDragOffset = 0;
    bool _dragging = false;
    double _dragTime = 0;
};

// Stacks the active children of its view from the top, `spacing` apart inside `padding`,
// each stretched to the width; with `fitHeight` the view's height follows its children.
class VerticalLayout : public Component {
public:
    float spacing = 0;
    float paddingTop = 0, paddingBottom = 0, paddingLeft = 0, paddingRight = 0;
    bool fitHeight = true;
    bool stretchWidth = true;
    void Rebuild();

protected:
    void Update(double) override { Rebuild(); }
};

// Keeps its view on the window's safe area (inside notches and system bars).
class SafeAreaFitter : public Component {
public:
    void Apply();

protected:
    void Start() override { Apply(); }
    void Update(double) override { Apply(); }
};

} // namespace idlerig
