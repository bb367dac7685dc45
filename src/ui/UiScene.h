#pragma once
// A scene of the view layer: owns the canvas (the root view and everything under it), the
// components' update order, the pointer and keyboard state, a routine runner and objects whose
// life is the scene's (presenters, subscriptions). Destroying the scene ends, in this order: its
// routines, the views with their components (their subscriptions end with them, tweens of the
// views are killed), the owned objects, the scene's subscriptions.
// The canvas follows a portrait phone: the reference resolution is 1125 x 2436 canvas units,
// scaled by the shorter fit (CanvasScale() window pixels per unit), so the whole reference
// rectangle is always on screen and the canvas grows in the other direction: wider on a 16:9
// phone or a 3:4 tablet, taller on a 20:9 phone. The root view fills the window.
// A frame: input (PointerDown/Move/Up, KeyDown as they happen) -> Update(dt) -> Draw. Inside a
// RectMask, views whose rectangle lies wholly outside the mask are not drawn. A component whose
// Start, Update or pointer handler throws is logged as an error and the frame goes on with the
// others; views destroyed meanwhile are still destroyed at the end of it.
// Main thread only.

#include "reactive/EventStream.h"
#include "reactive/Subscription.h"
#include "ui/Geometry.h"
#include "ui/Input.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace idlerig {

class View;
class Button;
class Component;
class Renderer;
class MainLoop;
class RoutineRunner;
class Tweens;

class UiScene {
public:
    static constexpr Vec2 ReferenceResolution{1125, 2436};

    // Updates itself in the per-frame stage of `loop` for as long as it lives.
    explicit UiScene(MainLoop& loop, Vec2 windowPixels = {562, 1218}, std::string name = "Scene");
    ~UiScene();
    UiScene(const UiScene&) = delete;
    UiScene& operator=(const UiScene&) = delete;

    const std::string& Name() const { return _name; }
    MainLoop& Loop() const { return _loop; }
    RoutineRunner& Routines() const { return *_routines; } // ended with the scene
    Tweens& GetTweens() const;
    View& Root() const { return *_root; }
    View* Find(const std::string& name) const; // any view of the scene by name, depth first
    View& Get(const std::string& name) const;  // as Find; throws std::out_of_range if absent

    // Canvas scaling.
    void SetWindowSize(Vec2 pixels);
    Vec2 WindowSize() const { return _window; }
    float CanvasScale() const;
    Vec2 CanvasSize() const; // at least the reference resolution in both directions
    Affine CanvasToWindow() const;
    // The part of the window not covered by notches and system bars (window pixels, y up), less
    // a band at the top kept for an overlay (the test builds' frame-rate button).
    void SetSafeArea(Rect pixels) { _safeArea = pixels; }
    Rect SafeArea() const;
    void ReserveTop(float pixels) { _reservedTop = pixels; }
    // The safe area in canvas units, from the canvas' lower-left corner.
    Rect SafeAreaInCanvas() const;

    // Frame.
    void Update(double dt, double unscaledDt);
    void Update(double dt) { Update(dt, dt); }
    void Draw(Renderer& renderer);
    // During Draw (from a component's drawing): draws `view` and its subtree once more where it
    // stands, with the opacity of the groups and the clip of the masks above it, so an overlay can
    // lift a view above what it covers (the tutorial's highlighted controls). Does nothing outside
    // a Draw or for a view that is not active in the hierarchy.
    void DrawLifted(View& view);
    double DeltaTime() const { return _dt; }
    double UnscaledDeltaTime() const { return _unscaledDt; }
    double Time() const { return _time; }
    std::uint64_t FrameCount() const { return _frameCount; }

    // Pointer input in window pixels, y up.
    void PointerDown(Vec2 position, int pointerId = 0);
    void PointerMove(Vec2 position, int pointerId = 0);
    void PointerUp(Vec2 position, int pointerId = 0);
    void Wheel(Vec2 position, float wheelY);
    bool IsPointerDown() const { return _pressed; }
    bool PointerReleasedThisFrame() const { return _releasedThisFrame; }
    View* Raycast(Vec2 position) const;                      // topmost raycast target under the point
    static bool IsInteractableInHierarchy(const View& view); // no opacity group above says no
    static constexpr float DragThreshold = 10;               // window pixels

    // Test drivers: taps and drags at the centre of a view, through the normal hit test. Drag
    // steps the main loop by `stepSeconds` between moves.
    void Tap(const View& view);
    void TapAt(Vec2 position);
    void Drag(const View& view, Vec2 delta, int steps = 5, double stepSeconds = 1.0 / 60);

    // Every accepted click of a Button (before its listeners run): one place for the click sound.
    const EventStream<Button*>& ButtonTapped() const { return _buttonTapped; }
    void AnnounceTap(Button& button) { _buttonTapped.Push(&button); }

    // Keyboard: a key is "down" during the Update that follows its press.
    void KeyDown(Key key);
    bool GetKeyDown(Key key) const;

    // Ownership of scene-lifetime objects.
    template <typename T> T& Own(std::shared_ptr<T> object) {
        T& ref = *object;
        _owned.emplace_back(std::move(object));
        return ref;
    }
    void Own(Subscription subscription) { _subscriptions.Add(std::move(subscription)); }

private:
    friend class View;
    void Register(Component* component);
    void Unregister(Component* component);
    void Forget(const View* view);
    void QueueDestroy(View* view);
    bool Busy() const { return _busy > 0; }
    // Holds the scene busy (destroys are queued) for its lifetime, however the scope is left.
    struct BusyScope {
        UiScene& scene;
        explicit BusyScope(UiScene& s) : scene(s) { ++scene._busy; }
        ~BusyScope() { --scene._busy; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    };
    void FlushDestroys();
    void DrawView(View& view, const Affine& parent, float alpha, const Rect* clip);
    View* RaycastView(View& view, const Affine& parent, Vec2 p) const;
    static View* FindHandler(View* hit, bool drag);

    MainLoop& _loop;
    std::string _name;
    Vec2 _window;
    std::unique_ptr<RoutineRunner> _routines;
    Subscription _update;
    Rect _safeArea{};
    float _reservedTop = 0;
    std::unique_ptr<View> _root;
    std::vector<Component*> _components;
    std::vector<View*> _pendingDestroy;
    int _busy = 0;
    double _dt = 0, _unscaledDt = 0, _time = 0;
    std::uint64_t _frameCount = 0;
    Renderer* _renderer = nullptr;
    bool _drawing = false; // inside Draw

    bool _pressed = false;
    bool _dragging = false;
    bool _releasedThisFrame = false;
    Vec2 _pressPosition{}, _lastPosition{};
    View* _pressView = nullptr;
    View* _dragView = nullptr;
    std::vector<Key> _keysThisFrame;

    EventStream<Button*> _buttonTapped;
    std::vector<std::shared_ptr<void>> _owned;
    CompositeSubscription _subscriptions;
};

} // namespace idlerig
