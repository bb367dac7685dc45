/*
 * Keeps the view tree, its rectangles and its active states. Each parent owns its children, so
 * removing or moving a view is a matter of taking its pointer out of the parent's list. Sizes,
 * positions and transforms are worked out on demand by walking up to the root, which takes its
 * size from the scene's canvas, so a change to an ancestor shows in the next query. The effective
 * active flag is instead stored and pushed down the tree whenever a view is toggled or moved.
 */
#include "ui/View.h"

#include "ui/UiScene.h"

#include <algorithm>

namespace idlerig {

View::View(UiScene& scene, View* parent, std::string name)
    : _scene(&scene), _parent(parent), _name(std::move(name)) {
    _activeInHierarchy = parent ? parent->_activeInHierarchy : true;
}

View::~View() {
    _destroyed = true;
    // Children first, then our components (deepest behaviours end first).
    while (!_children.empty())
        _children.pop_back();
    // Every component is unregistered while all of them still exist; only then are they deleted,
    // last attached first.
    for (auto& c : _components)
        _scene->Unregister(c.get());
    while (!_components.empty())
        _components.pop_back();
    _scene->Forget(this);
}

View& View::AddChild(std::string name) {
    // The constructor is private, so std::make_unique could not call it.
    _children.push_back(std::unique_ptr<View>(new View(*_scene, this, std::move(name))));
    return *_children.back();
}

View* View::FindChild(const std::string& name) const {
    for (auto& c : _children)
        if (c->_name == name && !c->_destroyed)
            return c.get();
    return nullptr;
}

View* View::Find(const std::string& name) {
    if (_name == name && !_destroyed)
        return this;
    for (auto& c : _children)
        if (auto* v = c->Find(name))
            return v;
    return nullptr;
}

int View::GetSiblingIndex() const {
    if (!_parent)
        return 0;
    auto& s = _parent->_children;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this)
            return static_cast<int>(i);
    return 0;
}

void View::SetSiblingIndex(int index) {
    if (!_parent)
        return;
    auto& s = _parent->_children;
    int from = GetSiblingIndex();
    // The index is the final position, counted after removal. With A B C D, moving A to 2 erases
    // it (B C D) and inserts it at 2, giving B C A D. The clamp to size - 1 keeps the insert
    // within the shortened list.
    int to = std::clamp(index, 0, static_cast<int>(s.size()) - 1);
    if (from == to)
        return;
    auto self = std::move(s[from]);
    s.erase(s.begin() + from);
    s.insert(s.begin() + to, std::move(self));
}

void View::SetAsLastSibling() {
    if (_parent)
        SetSiblingIndex(static_cast<int>(_parent->_children.size()) - 1);
}

void View::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

void View::SetParent(View& newParent) {
    if (!_parent || &newParent == _parent)
        return;
    for (const View* v = &newParent; v; v = v->_parent)
        if (v == this)
            return; // would make a cycle
    auto& s = _parent->_children;
    auto it = std::find_if(s.begin(), s.end(), [this](auto& p) { return p.get() == this; });
    // The view is held here between the two lists; erasing the entry while it still owned the view
    // would delete it.
    auto self = std::move(*it);
    s.erase(it);
    _parent = &newParent;
    newParent._children.push_back(std::move(self));
    // The view keeps its own flag and takes on the new parent's state; enable callbacks run only
    // if the combined result changes.
    UpdateActiveInHierarchy(newParent._activeInHierarchy);
}

void View::Destroy() {
    if (_destroyed || !_parent)
        return;
    // While the scene is busy the view stays in the tree, and lookups still find it until the
    // queue is flushed. Otherwise it is deleted before this call returns, so the caller must not
    // touch it afterwards.
    if (_scene->Busy()) {
        _scene->QueueDestroy(this);
        return;
    }
    auto& s = _parent->_children;
    auto it = std::find_if(s.begin(), s.end(), [this](auto& p) { return p.get() == this; });
    if (it != s.end()) {
        auto self = std::move(*it); // destroyed when this goes out of scope
        s.erase(it);
    }
}

void View::DestroyChildren() {
    // Counts down because an immediate Destroy erases entry i and leaves lower indices valid. The
    // inner check covers teardown that removes further siblings.
    for (std::size_t i = _children.size(); i-- > 0;)
        if (i < _children.size())
            _children[i]->Destroy();
}

void View::SetActive(bool active) {
    if (_activeSelf == active)
        return;
    _activeSelf = active;
    UpdateActiveInHierarchy(_parent ? _parent->_activeInHierarchy : true);
}

void View::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && _activeSelf;
    // Descendants depend on this view only through the combined flag, so an unchanged result ends
    // the walk here.
    if (now == _activeInHierarchy)
        return;
    _activeInHierarchy = now;
    // Loops by index with the size read again each time, since a callback may add components or
    // children and so reallocate the vectors.
    for (std::size_t i = 0; i < _components.size(); ++i) {
        auto* c = _components[i].get();
        if (!c->enabled)
            continue;
        if (now)
            c->OnEnable();
        else
            c->OnDisable();
    }
    for (std::size_t i = 0; i < _children.size(); ++i)
        _children[i]->UpdateActiveInHierarchy(now);
}

void View::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // The back pointer and the registration come before Awake, so Awake can already use its view.
    // OnEnable follows Awake, and waits for activation if the view is inactive.
    c->_view = this;
    _components.push_back(std::move(component));
    _scene->Register(c);
    c->Awake();
    if (_activeInHierarchy && c->enabled)
        c->OnEnable();
}

void View::Stretch(float inset) {
    _anchorMin = {0, 0};
    _anchorMax = {1, 1};
    _anchoredPosition = {0, 0};
    // An inset of 10 in a parent 400 wide gives -20, so a width of 380. Equal margins rely on a
    // centred pivot, which is left as it is.
    _sizeDelta = {-2 * inset, -2 * inset};
}

void View::Place(Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    _anchorMin = _anchorMax = anchor;
    _pivot = pivot;
    _anchoredPosition = position;
    _sizeDelta = size;
}

Rect View::ParentRect() const {
    if (_parent)
        return _parent->LocalRect();
    Vec2 size = _scene->CanvasSize();
    return {-size.x / 2, -size.y / 2, size.x, size.y};
}

Vec2 View::Size() const {
    if (!_parent)
        return _scene->CanvasSize();
    Rect p = _parent->LocalRect();
    return {(_anchorMax.x - _anchorMin.x) * p.w + _sizeDelta.x,
            (_anchorMax.y - _anchorMin.y) * p.h + _sizeDelta.y};
}

void View::SetSize(Vec2 size) {
    if (!_parent) {
        _sizeDelta = size;
        return;
    }
    Rect p = _parent->LocalRect();
    // Solves Size() for the delta: a width of 300 with anchors 0 to 0.5 in a parent 400 wide
    // stretches to 200, so the delta is 100. The view still resizes with its parent later.
    _sizeDelta = {size.x - (_anchorMax.x - _anchorMin.x) * p.w, size.y - (_anchorMax.y - _anchorMin.y) * p.h};
}

Rect View::LocalRect() const {
    Vec2 s = Size();
    return {-_pivot.x * s.x, -_pivot.y * s.y, s.x, s.y};
}

Vec2 View::LocalPosition() const {
    if (!_parent)
        return {0, 0};
    Rect p = _parent->LocalRect();
    Vec2 amin{p.x + _anchorMin.x * p.w, p.y + _anchorMin.y * p.h};
    Vec2 amax{p.x + _anchorMax.x * p.w, p.y + _anchorMax.y * p.h};
    // The pivot fraction picks the point between the anchors. In a parent 200 wide with a centred
    // pivot, p.x is -100; anchors 0 to 1 and a pivot of 0.25 give -50.
    Vec2 ref{amin.x + (amax.x - amin.x) * _pivot.x, amin.y + (amax.y - amin.y) * _pivot.y};
    return ref + _anchoredPosition;
}

void View::SetLocalPosition(Vec2 p) {
    // Shifts by the remaining distance, so the anchors' reference point need not be solved for.
    _anchoredPosition = _anchoredPosition + (p - LocalPosition());
}

// Points are scaled first, then rotated, then moved, so both act about the pivot. The display
// scale is left out.
Affine View::LocalToParent() const {
    Affine m = Affine::Translate(LocalPosition());
    if (_rotation != 0)
        m = m * Affine::Rotate(_rotation);
    if (_localScale.x != 1 || _localScale.y != 1)
        m = m * Affine::Scale(_localScale);
    return m;
}

Affine View::LocalToWorld() const {
    if (!_parent)
        return _scene->CanvasToWindow() * LocalToParent();
    return _parent->LocalToWorld() * LocalToParent();
}

Vec2 View::WorldPosition() const {
    return LocalToWorld().Apply({0, 0});
}

void View::SetWorldPosition(Vec2 p) {
    Affine parentWorld = _parent ? _parent->LocalToWorld() : _scene->CanvasToWindow();
    SetLocalPosition(parentWorld.Inverse().Apply(p));
}

Rect View::WorldBounds() const {
    Affine m = LocalToWorld();
    Rect r = LocalRect();
    // All four corners are needed because rotation can make any of them the extreme: a 100 x 40
    // rectangle turned by 90 degrees has bounds of 40 x 100 at scale 1.
    Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x, r.y + r.h}),
                 m.Apply({r.x + r.w, r.y + r.h})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool View::ContainsWorldPoint(Vec2 p) const {
    // Testing in local space follows the rotated rectangle exactly, where WorldBounds() would also
    // accept its empty corners.
    return LocalRect().Contains(LocalToWorld().Inverse().Apply(p));
}

} // namespace idlerig
