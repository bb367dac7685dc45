/*
 * Finds views by path and taps them at a real screen point. Tap scrolls the nearest enclosing list
 * until the view shows, checks by raycast what lies at its centre, scrolls once more if something
 * covers it, and then sends the tap to the scene. Positions are window pixels with y up, while
 * scroll offsets are canvas units, so the canvas scale converts between them.
 */
#include "screens/common/ViewPath.h"

#include "ui/ScrollView.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <algorithm>
#include <string>

namespace idlerig::ViewPath {

// Takes one part per pass and does not backtrack: for "A/B" the first A found must hold B. An
// empty path gives the root.
View* Find(const UiScene& scene, std::string_view path) {
    View* at = &scene.Root();
    while (!path.empty() && at) {
        const auto slash = path.find('/');
        const std::string part(path.substr(0, slash));
        at = at->Find(part);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return at;
}

namespace {

// The nearest scroll view holding `view`, with its viewport.
ScrollView* EnclosingScroll(View& view, View*& viewport) {
    for (View* v = view.Parent(); v; v = v->Parent())
        if (auto* scroll = v->GetComponent<ScrollView>(); scroll && scroll->content) {
            viewport = v;
            return scroll;
        }
    return nullptr;
}

// Moves the content by `up` window pixels (positive shows what lies lower), within its range.
void ScrollBy(ScrollView& scroll, float up, float scale) {
    // No range means the content fits; returning here also avoids dividing by zero below.
    const float max = scroll.MaxOffset();
    if (max <= 0)
        return;
    // Normalized position 1 is the top. With max 400, position 0.75 and scale 0.5, moving up 60
    // pixels gives 100 + 120 = 220, so the new position is 0.45.
    const float offset = (1 - scroll.NormalizedPosition()) * max + up / scale;
    scroll.SetNormalizedPosition(1 - std::clamp(offset, 0.f, max) / max);
}

// Walks up from the topmost hit, so touching a button's caption counts as reaching the button.
bool Reached(const UiScene& scene, const View& view, Vec2 at) {
    for (const View* hit = scene.Raycast(at); hit; hit = hit->Parent())
        if (hit == &view)
            return true;
    return false;
}

} // namespace

void ScrollIntoView(View& view) {
    View* port = nullptr;
    ScrollView* scroll = EnclosingScroll(view, port);
    if (!scroll)
        return;
    const Rect box = port->WorldBounds();
    const Rect own = view.WorldBounds();
    const float scale = view.Scene().CanvasScale();
    const float margin = 12 * scale;
    // y is the lower edge. A view too tall for the viewport that crosses both limits is aligned by
    // its bottom, as this test comes first.
    if (own.y < box.y + margin)
        ScrollBy(*scroll, box.y + margin - own.y, scale);
    else if (own.y + own.h > box.y + box.h - margin)
        ScrollBy(*scroll, -(own.y + own.h - (box.y + box.h - margin)), scale);
}

bool Tap(UiScene& scene, std::string_view path) {
    View* view = Find(scene, path);
    return view && Tap(scene, *view);
}

bool Tap(UiScene& scene, View& view) {
    if (!view.ActiveInHierarchy())
        return false;
    ScrollIntoView(view);
    Vec2 at = view.WorldBounds().Center();
    View* port = nullptr;
    if (ScrollView* scroll = EnclosingScroll(view, port); scroll && !Reached(scene, view, at)) {
        // Something floats over it (a panel over the list): bring it to the middle of the list.
        ScrollBy(*scroll, port->WorldBounds().Center().y - at.y, view.Scene().CanvasScale());
        // Read again because the scroll moved the view, perhaps by less than asked at the end of
        // the range.
        at = view.WorldBounds().Center();
    }
    // Tested before the tap, whose handler may close or change the views. The tap is sent even
    // when this is false, so a covering view receives it.
    const bool reached = Reached(scene, view, at);
    scene.TapAt(at);
    return reached;
}

} // namespace idlerig::ViewPath
