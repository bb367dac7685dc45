/*
 * Runs a tree of views: Update drives their components once per frame of the main loop, Draw walks
 * the tree from the root, and pointer calls find their receivers by raycast. These entry points
 * call foreign code inside a BusyScope. Views queued for destruction wait until the outermost
 * scope has closed and FlushDestroys runs, so the tree walks do not lose a view under them.
 * Exceptions from components in updates, drawing and pointer handlers are reported, and the rest
 * carry on.
 */
#include "ui/UiScene.h"

#include "ui/CanvasGroup.h"
#include "ui/RectMask.h"
#include "ui/Renderer.h"
#include "ui/View.h"

#include "engine/CallbackList.h"
#include "engine/MainLoop.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace idlerig {

UiScene& Component::Scene() const {
    return _view->Scene();
}
bool Component::IsActiveAndEnabled() const {
    // Unlike Scene(), this may be asked of a component that has no view yet.
    return enabled && _view && _view->ActiveInHierarchy();
}

UiScene::UiScene(MainLoop& loop, Vec2 windowPixels, std::string name)
    : _loop(loop), _name(std::move(name)), _window(windowPixels),
      _routines(std::make_unique<RoutineRunner>(loop)) {
    _root = std::unique_ptr<View>(new View(*this, nullptr, "Canvas"));
    _update = loop.OnUpdate([this](double dt) { Update(dt, _loop.UnscaledDeltaTime()); });
}

UiScene::~UiScene() {
    // The update callback captures `this`, so it goes first and no frame can reach a
    // half-destroyed scene. Routines end next, while the views still exist, and the owned objects
    // outlive the views.
    _update.Dispose();
    ++_busy; // no queued destroys while tearing down
    _routines.reset();
    _root.reset();
    _pendingDestroy.clear();
    // Popped from the back, so later entries are destroyed before earlier ones.
    while (!_owned.empty())
        _owned.pop_back();
    _subscriptions.Dispose();
}

View* UiScene::Find(const std::string& name) const {
    return _root->Find(name);
}

View& UiScene::Get(const std::string& name) const {
    if (auto* v = Find(name))
        return *v;
    throw std::out_of_range("no view named " + name);
}

void UiScene::SetWindowSize(Vec2 pixels) {
    // Nothing is recomputed here: the scale is derived from the window on each request, and labels
    // notice the change in their next Layout.
    _window = pixels;
}

float UiScene::CanvasScale() const {
    const float byWidth = _window.x / ReferenceResolution.x, byHeight = _window.y / ReferenceResolution.y;
    // The smaller ratio makes the whole reference area fit: ratios of 0.5 by width and 0.8 by
    // height give 0.5, and the canvas is then taller than the reference. A window with no area
    // gives 1, which keeps the divisions by the scale valid.
    const float scale = std::min(byWidth, byHeight);
    return scale > 0 ? scale : 1;
}

Vec2 UiScene::CanvasSize() const {
    const float s = CanvasScale();
    return {_window.x / s, _window.y / s};
}

Rect UiScene::SafeAreaInCanvas() const {
    const Rect pixels = SafeArea();
    const float s = CanvasScale();
    return {pixels.x / s, pixels.y / s, pixels.w / s, pixels.h / s};
}

Affine UiScene::CanvasToWindow() const {
    float s = CanvasScale();
    // The canvas origin lies at the centre of the window; points are scaled first and then moved
    // there.
    return Affine::Translate({_window.x / 2, _window.y / 2}) * Affine::Scale({s, s});
}

Rect UiScene::SafeArea() const {
    // A safe area without width or height counts as not set and stands for the whole window.
    Rect safe = _safeArea.w <= 0 || _safeArea.h <= 0 ? Rect{0, 0, _window.x, _window.y} : _safeArea;
    // The reserved strip is measured from the window's top and overlaps the unsafe margin, so the
    // two do not add up. With a window 2000 high, a safe area from 100 to 1950 and 120 reserved,
    // the top drops to 1880 and the height is 1780.
    const float top = std::min(safe.y + safe.h, _window.y - _reservedTop);
    safe.h = std::max(0.f, top - safe.y);
    return safe;
}

void UiScene::Register(Component* component) {
    _components.push_back(component);
}

void UiScene::Unregister(Component* component) {
    auto it = std::find(_components.begin(), _components.end(), component);
    // The slot is emptied, not erased, because Update may be walking the list by index; Update
    // removes empty slots after its loop.
    if (it != _components.end())
        *it = nullptr;
}

Tweens& UiScene::GetTweens() const {
    return _loop.GetTweens();
}

// Clears the pointers to a view that the scene holds for presses, drags and queued destroys, and
// kills its tweens. PointerUp relies on this to notice that a pressed view is gone.
void UiScene::Forget(const View* view) {
    _loop.GetTweens().Kill(view);
    if (_pressView == view)
        _pressView = nullptr;
    if (_dragView == view) {
        _dragView = nullptr;
        _dragging = false;
    }
    // Entries become null, which FlushDestroys skips, so the list keeps its length.
    std::replace(_pendingDestroy.begin(), _pendingDestroy.end(), const_cast<View*>(view),
                 static_cast<View*>(nullptr));
}

void UiScene::QueueDestroy(View* view) {
    if (std::find(_pendingDestroy.begin(), _pendingDestroy.end(), view) == _pendingDestroy.end())
        _pendingDestroy.push_back(view);
}

void UiScene::FlushDestroys() {
    if (Busy())
        return; // the outermost scope flushes
    while (!_pendingDestroy.empty()) {
        View* v = _pendingDestroy.back();
        // The entry is removed before Destroy runs, since destroying a view can change this list.
        // The loop also takes up views queued meanwhile.
        _pendingDestroy.pop_back();
        if (v)
            v->Destroy();
    }
}

void UiScene::Update(double dt, double unscaledDt) {
    _dt = dt;
    _unscaledDt = unscaledDt;
    _time += dt;
    ++_frameCount;
    {
        BusyScope busy(*this);
        // Components added during this loop first run in the next frame.
        const std::size_t count = _components.size();
        // Walked by index because components may register or unregister during the loop; a growing
        // vector would invalidate iterators.
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = _components[i];
            if (!c || !c->enabled || !c->_view->ActiveInHierarchy())
                continue;
            try {
                if (!c->_started) {
                    // Set before the call, so a Start that throws is not tried again; Update then
                    // runs from the next frame on.
                    c->_started = true;
                    c->Start();
                    // Start may have removed the component, which empties its slot, or deactivated
                    // its view. The slot is compared first so that a removed component is not
                    // touched.
                    if (_components[i] != c || !c->_view->ActiveInHierarchy())
                        continue;
                }
                c->Update(dt);
            } catch (...) {
                detail::ReportCallbackFailure("component", std::current_exception());
            }
        }
    }
    // Cleared after the loop, so a key or release reported between frames is seen by every
    // component updated in the next frame and by none after it.
    _keysThisFrame.clear();
    _releasedThisFrame = false;
    std::erase(_components, nullptr);
    FlushDestroys();
}

void UiScene::Draw(Renderer& renderer) {
    _renderer = &renderer;
    renderer.SetCanvasScale(CanvasScale());
    {
        BusyScope busy(*this);
        // DrawLifted works only while this flag is set, as it needs the renderer in the middle of
        // a walk.
        _drawing = true;
        DrawView(*_root, Affine{}, 1, nullptr);
        _drawing = false;
    }
    FlushDestroys();
}

void UiScene::DrawView(View& view, const Affine& parent, float alpha, const Rect* clip) {
    if (!view.ActiveSelf())
        return;
    // The root has no parent, so its chain starts from the canvas-to-window transform and the
    // `parent` argument is ignored.
    Affine world = view.Parent() ? parent * view.LocalToParent() : CanvasToWindow() * view.LocalToParent();
    // Scales about the centre of the view's rectangle and carries over to its children.
    // RaycastView leaves this factor out, so the area that takes taps does not grow or shrink with
    // it.
    if (const float ds = view.DisplayScale(); ds != 1) {
        const Vec2 c = view.LocalRect().Center();
        world = world * Affine::Translate(c) * Affine::Scale({ds, ds}) * Affine::Translate(c * -1.f);
    }
    auto* group = view.GetComponent<CanvasGroup>();
    // Group opacities multiply down the tree: 0.5 inside 0.5 draws at 0.25. Once the product is
    // practically zero the whole subtree is skipped.
    if (group)
        alpha *= std::clamp(group->alpha, 0.f, 1.f);
    if (alpha <= 0.001f)
        return;
    Rect clipped{};
    bool masked = view.GetComponent<RectMask>() != nullptr;
    // A nested mask can only narrow the clip of the outer one. `clip` points at a local of this
    // call, which outlives the recursion into the children.
    if (masked) {
        clipped = view.WorldBounds();
        if (clip)
            clipped = clip->Intersect(clipped);
        clip = &clipped;
        _renderer->PushClip(clipped);
    }
    DrawContext ctx{_renderer, world, alpha};
    // Failures are caught for each component, so one that throws does not stop the walk and a
    // pushed clip is still popped.
    auto draw = [&ctx](Component& c, bool after) {
        try {
            after ? c.DrawAfterChildren(ctx) : c.Draw(ctx);
        } catch (...) {
            detail::ReportCallbackFailure("component drawing", std::current_exception());
        }
    };
    for (auto& c : view.Components())
        if (c->enabled)
            draw(*c, false);
    // Children are drawn in index order, so later ones cover earlier ones.
    for (std::size_t i = 0; i < view.ChildCount(); ++i) {
        View& child = view.Child(i);
        // Inside a mask, a child whose rectangle does not reach half a pixel into it is not drawn
        // (a progress fill at 0 % touches its track's edge and must leave no sliver).
        if (clip && child.ActiveSelf()) {
            // For a track from 0 to 200, a fill at x = 0 with width 0 ends at 0, which is within
            // 0.5 of the edge, and is skipped. Its own children are skipped with it, wherever they
            // lie.
            Rect b = child.WorldBounds();
            constexpr float Half = 0.5f;
            if (b.x >= clip->x + clip->w - Half || b.x + b.w <= clip->x + Half ||
                b.y >= clip->y + clip->h - Half || b.y + b.h <= clip->y + Half)
                continue;
        }
        DrawView(child, world, alpha, clip);
    }
    for (auto& c : view.Components())
        if (c->enabled)
            draw(*c, true);
    if (masked) {
        auto* mask = view.GetComponent<RectMask>();
        // The corners are painted over with the outside colour after the children, as the clip
        // itself is a plain rectangle; the colour fades with the view.
        if (mask->cornerRadius > 0 && mask->outside.a > 0)
            _renderer->DrawSprite(Sprites::RoundedOutside(mask->cornerRadius), view.LocalRect(), world,
                                  mask->outside.WithAlpha(mask->outside.a * alpha));
        _renderer->PopClip();
    }
}

// Draws a view once more, above what has been drawn so far in this walk. It does nothing outside
// Draw, for the root or for an inactive view.
void UiScene::DrawLifted(View& view) {
    if (!_drawing || !view.ActiveInHierarchy() || !view.Parent())
        return;
    float alpha = 1;
    Rect clip{};
    bool clipped = false;
    // Gathers the opacity and clip that the normal walk would have passed down. It starts at the
    // parent because DrawView applies the view's own group and mask.
    for (View* v = view.Parent(); v; v = v->Parent()) {
        if (auto* group = v->GetComponent<CanvasGroup>())
            alpha *= std::clamp(group->alpha, 0.f, 1.f);
        if (v->GetComponent<RectMask>()) {
            const Rect bounds = v->WorldBounds();
            clip = clipped ? clip.Intersect(bounds) : bounds;
            clipped = true;
        }
    }
    if (clipped)
        _renderer->PushClip(clip);
    DrawView(view, view.Parent()->LocalToWorld(), alpha, clipped ? &clip : nullptr);
    if (clipped)
        _renderer->PopClip();
}

View* UiScene::Raycast(Vec2 position) const {
    return RaycastView(*_root, Affine{}, position);
}

View* UiScene::RaycastView(View& view, const Affine& parent, Vec2 p) const {
    if (!view.ActiveSelf() || view.IsDestroyed())
        return nullptr;
    Affine world = view.Parent() ? parent * view.LocalToParent() : CanvasToWindow() * view.LocalToParent();
    // A group that does not block raycasts hides its whole subtree from them, not just its own
    // view.
    if (auto* group = view.GetComponent<CanvasGroup>(); group && !group->blocksRaycasts)
        return nullptr;
    bool inside = view.LocalRect().Contains(world.Inverse().Apply(p));
    // Children may reach outside an ordinary parent and still be hit, but outside a mask they are
    // cut off and cannot be.
    if (!inside && view.GetComponent<RectMask>())
        return nullptr;
    // Last child first, the reverse of the drawing order, so the view on top wins; the view itself
    // is tried after its children.
    for (std::size_t i = view.ChildCount(); i-- > 0;)
        if (auto* hit = RaycastView(view.Child(i), world, p))
            return hit;
    if (inside)
        for (auto& c : view.Components())
            if (c->enabled && c->IsRaycastTarget())
                return &view;
    return nullptr;
}

bool UiScene::IsInteractableInHierarchy(const View& view) {
    // A single non-interactable group anywhere up the chain is enough to disable the view.
    for (const View* v = &view; v; v = v->Parent())
        if (auto* g = v->GetComponent<CanvasGroup>(); g && !g->interactable)
            return false;
    return true;
}

View* UiScene::FindHandler(View* hit, bool drag) {
    // The nearest ancestor that handles the event gets it, so a tap on a plain label inside a
    // button reaches the button.
    for (View* v = hit; v; v = v->Parent())
        for (auto& c : v->Components())
            if (c->enabled && (drag ? c->HandlesDrag() : c->HandlesPointer()))
                return v;
    return nullptr;
}

namespace {
// Calls `f` on each pointer (or drag) handler of `v`; a handler that throws is logged and the
// others still get the event.
template <typename F> void ForHandlers(View* v, bool drag, F&& f) {
    if (!v)
        return;
    // Indexed with the size read each time, because a handler may add components to the view.
    auto& list = v->Components();
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        if (c->enabled && (drag ? c->HandlesDrag() : c->HandlesPointer())) {
            try {
                f(*c);
            } catch (...) {
                detail::ReportCallbackFailure("pointer handler", std::current_exception());
            }
        }
        // A handler may destroy its own view; the remaining components then get nothing.
        if (v->IsDestroyed())
            return;
    }
}
} // namespace

void UiScene::PointerDown(Vec2 position, int pointerId) {
    {
        BusyScope busy(*this);
        View* hit = Raycast(position);
        _pressed = true;
        _dragging = false;
        _pressPosition = _lastPosition = position;
        // The press and the drag may go to different views: a button inside a scrolling list takes
        // the press while the list takes the drag.
        _pressView = FindHandler(hit, false);
        _dragView = FindHandler(hit, true);
        PointerEvent e{position, position, {}, pointerId};
        ForHandlers(_pressView, false, [&](Component& c) { c.OnPointerDown(e); });
    }
    FlushDestroys();
}

void UiScene::PointerMove(Vec2 position, int pointerId) {
    if (!_pressed)
        return;
    {
        BusyScope busy(*this);
        PointerEvent e{position, _pressPosition, position - _lastPosition, pointerId};
        _lastPosition = position;
        if (!_dragging && _dragView) {
            Vec2 d = position - _pressPosition;
            // Measured in a straight line from the press point, so a move of (3, 4) counts as 5.
            // The move that crosses the threshold sends the pointer-up, the begin and the first
            // drag event in one call.
            if (std::hypot(d.x, d.y) > DragThreshold) {
                _dragging = true;
                View* press = std::exchange(_pressView, nullptr); // a drag cancels the click
                ForHandlers(press, false, [&](Component& c) { c.OnPointerUp(e); });
                ForHandlers(_dragView, true, [&](Component& c) { c.OnBeginDrag(e); });
            }
        }
        if (_dragging)
            ForHandlers(_dragView, true, [&](Component& c) { c.OnDrag(e); });
    }
    FlushDestroys();
}

void UiScene::PointerUp(Vec2 position, int pointerId) {
    if (!_pressed)
        return;
    {
        BusyScope busy(*this);
        PointerEvent e{position, _pressPosition, position - _lastPosition, pointerId};
        _pressed = false;
        _releasedThisFrame = true;
        if (_dragging) {
            ForHandlers(_dragView, true, [&](Component& c) { c.OnEndDrag(e); });
        } else if (View* press = _pressView) {
            ForHandlers(press, false, [&](Component& c) { c.OnPointerUp(e); });
            // A click needs the pressed view to have survived OnPointerUp, in which case Forget
            // has not cleared _pressView, and the release to land on it or on a descendant that
            // leads to the same handler. The raycast is repeated, so changes made by OnPointerUp
            // count.
            if (_pressView == press && FindHandler(Raycast(position), false) == press)
                ForHandlers(press, false, [&](Component& c) { c.OnPointerClick(e); });
        }
        _pressView = _dragView = nullptr;
        _dragging = false;
    }
    FlushDestroys();
}

void UiScene::Wheel(Vec2 position, float wheelY) {
    {
        BusyScope busy(*this);
        // The wheel climbs from the view under the pointer until some view uses it. All enabled
        // components of that view are offered the value, even after one has used it.
        for (View* v = Raycast(position); v; v = v->Parent()) {
            bool used = false;
            for (auto& c : v->Components())
                if (c->enabled && c->OnScroll(wheelY))
                    used = true;
            if (used)
                break;
        }
    }
    FlushDestroys();
}

void UiScene::Tap(const View& view) {
    // The tap goes through the raycast like a real one, so a view covering the centre receives it
    // instead.
    TapAt(view.WorldBounds().Center());
}

void UiScene::TapAt(Vec2 position) {
    PointerDown(position);
    PointerUp(position);
}

void UiScene::Drag(const View& view, Vec2 delta, int steps, double stepSeconds) {
    Vec2 start = view.WorldBounds().Center();
    PointerDown(start);
    for (int i = 1; i <= steps; ++i) {
        // Each position is computed from the start, so rounding does not build up: a delta of 100
        // in 4 steps visits 25, 50, 75 and 100. A frame runs after each move, letting components
        // react in between.
        PointerMove(start + delta * (static_cast<float>(i) / steps));
        _loop.StepFrame(stepSeconds);
    }
    PointerUp(start + delta);
}

void UiScene::KeyDown(Key key) {
    // The key counts as pressed until the end of the next Update; adding it twice makes no
    // difference to GetKeyDown.
    _keysThisFrame.push_back(key);
}

bool UiScene::GetKeyDown(Key key) const {
    return std::find(_keysThisFrame.begin(), _keysThisFrame.end(), key) != _keysThisFrame.end();
}

} // namespace idlerig
