#pragma once
// A node of the retained view tree: a rectangle anchored to its parent's rectangle, a local
// scale and rotation about its pivot, an active flag, ordered children and components.
// Rectangle rules: the anchors are fractions of the parent's rectangle; with equal anchors the
// view has the size `sizeDelta`; with apart anchors it stretches and `sizeDelta` is added to the
// stretch. The pivot (fractions of the own rectangle) is placed at the anchors' reference point
// plus `anchoredPosition`. Units are canvas units (the reference resolution, 1125 wide); y is up.
// A view is owned by its parent (the root by its UiScene); destroying a view destroys its
// subtree and components. Destroy() during a frame is queued to the end of the frame.
// Main thread only.

#include "ui/Component.h"
#include "ui/Geometry.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace idlerig {

class UiScene;

class View {
public:
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    UiScene& Scene() const { return *_scene; }

    // Tree.
    View* Parent() const { return _parent; }
    View& AddChild(std::string name); // a new child, last in order
    std::size_t ChildCount() const { return _children.size(); }
    View& Child(std::size_t index) const { return *_children[index]; }
    View* FindChild(const std::string& name) const; // direct children only
    View* Find(const std::string& name);            // this view or a descendant, depth first
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index); // clamped to the parent's child range
    void SetAsLastSibling();         // drawn above every sibling
    void SetAsFirstSibling();
    void SetParent(View& newParent); // keeps anchors and anchored position
    void Destroy();                  // removes this view (queued while a frame runs)
    void DestroyChildren();
    bool IsDestroyed() const { return _destroyed; }

    // Active flag: an inactive view and its subtree neither update, draw nor receive input.
    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // Rectangle.
    Vec2 AnchorMin() const { return _anchorMin; }
    Vec2 AnchorMax() const { return _anchorMax; }
    Vec2 Pivot() const { return _pivot; }
    Vec2 AnchoredPosition() const { return _anchoredPosition; }
    Vec2 SizeDelta() const { return _sizeDelta; }
    void SetAnchors(Vec2 min, Vec2 max) {
        _anchorMin = min;
        _anchorMax = max;
    }
    void SetAnchor(Vec2 both) { SetAnchors(both, both); }
    void SetPivot(Vec2 pivot) { _pivot = pivot; }
    void SetAnchoredPosition(Vec2 p) { _anchoredPosition = p; }
    void SetSizeDelta(Vec2 s) { _sizeDelta = s; }
    void Stretch(float inset = 0); // fills the parent, `inset` on every side
    // Anchors, pivot, position and size at once (equal anchors).
    void Place(Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size);
    Vec2 Size() const;       // the rectangle's width and height
    void SetSize(Vec2 size); // keeps anchors, adjusts sizeDelta
    Rect LocalRect() const;  // own space: the pivot is at the origin

    // Position of the pivot relative to the parent's pivot (before this view's scale/rotation).
    Vec2 LocalPosition() const;
    void SetLocalPosition(Vec2 p);
    Vec2 LocalScale() const { return _localScale; }
    void SetLocalScale(Vec2 s) { _localScale = s; }
    void SetLocalScale(float s) { _localScale = {s, s}; }
    float Rotation() const { return _rotation; } // degrees, counter-clockwise
    // An extra scale about the rectangle's centre used only when drawing (tap feedback): layout,
    // hit tests and the local scale that animations drive are left alone.
    float DisplayScale() const { return _displayScale; }
    void SetDisplayScale(float s) { _displayScale = s; }
    void SetRotation(float degrees) { _rotation = degrees; }

    Affine LocalToParent() const;
    Affine LocalToWorld() const;
    Vec2 WorldPosition() const; // the pivot in window pixels, y up
    void SetWorldPosition(Vec2 p);
    Rect WorldBounds() const; // axis-aligned bounds in window pixels
    bool ContainsWorldPoint(Vec2 p) const;

    // Components.
    template <typename T, typename... Args> T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    template <typename T> T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    template <typename T> T* GetComponentInParent() const {
        for (const View* v = this; v; v = v->_parent)
            if (auto* t = v->GetComponent<T>())
                return t;
        return nullptr;
    }
    // The first of GetComponentsInChildren's order (this view, then its subtrees in order), or none.
    template <typename T> T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>())
            return t;
        for (auto& child : _children)
            if (auto* t = child->template GetComponentInChildren<T>())
                return t;
        return nullptr;
    }
    template <typename T> void GetComponentsInChildren(std::vector<T*>& out) const {
        if (auto* t = GetComponent<T>())
            out.push_back(t);
        for (auto& child : _children)
            child->GetComponentsInChildren(out);
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

private:
    friend class UiScene;
    View(UiScene& scene, View* parent, std::string name);
    void Attach(std::unique_ptr<Component> component);
    void UpdateActiveInHierarchy(bool parentActive);
    Rect ParentRect() const;

    UiScene* _scene;
    View* _parent;
    std::string _name;
    std::vector<std::unique_ptr<View>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _anchoredPosition{};
    Vec2 _sizeDelta{100, 100};
    Vec2 _localScale{1, 1};
    float _rotation = 0;
    float _displayScale = 1;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroyed = false;
};

} // namespace idlerig
