#pragma once
// A behaviour attached to a View. Lifecycle, in this order: Awake (when added), OnEnable
// (whenever the view becomes active in the hierarchy), Start (before the first Update),
// Update every frame while active, OnDisable, and the destructor when the view goes.
// Components are owned by their view; a component keeps plain pointers to views of its own
// scene only. Main thread only.

#include "ui/Geometry.h"
#include "ui/Input.h"

namespace idlerig {

class View;
class UiScene;
class Renderer;

// What a component draws with: the renderer, the view's local-to-window transform and the
// opacity inherited from the opacity groups above it.
struct DrawContext {
    Renderer* renderer = nullptr;
    Affine world;
    float alpha = 1;
};

class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    View& GetView() const { return *_view; }
    UiScene& Scene() const;
    bool IsActiveAndEnabled() const;
    bool enabled = true;

    // Drawing, in tree order: Draw before the view's children, DrawAfterChildren after them.
    virtual void Draw(const DrawContext&) {}
    virtual void DrawAfterChildren(const DrawContext&) {}

    // Input. A raycast target stops the hit test at its view; pointer and drag handlers receive
    // the events of the nearest target at or below them.
    virtual bool IsRaycastTarget() const { return false; }
    virtual bool HandlesPointer() const { return false; }
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual bool HandlesDrag() const { return false; }
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
    virtual bool OnScroll(float /*wheelY*/) { return false; }

protected:
    Component() = default;
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update(double /*dt*/) {}

private:
    friend class View;
    friend class UiScene;
    View* _view = nullptr;
    bool _started = false;
};

} // namespace idlerig
