#include "screens/common/ViewPath.h"

#include "ui/ScrollView.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <algorithm>
#include <string>

namespace idlerig::ViewPath {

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

void ScrollIntoView(View& view) {
    for (View* v = view.Parent(); v; v = v->Parent()) {
        auto* scroll = v->GetComponent<ScrollView>();
        if (!scroll || !scroll->content)
            continue;
        const Rect port = v->WorldBounds();
        const Rect own = view.WorldBounds();
        const float scale = view.Scene().CanvasScale();
        const float max = scroll->MaxOffset();
        float offset = (1 - scroll->NormalizedPosition()) * max;
        const float margin = 12 * scale;
        if (own.y < port.y + margin)
            offset += (port.y + margin - own.y) / scale;
        else if (own.y + own.h > port.y + port.h - margin)
            offset -= (own.y + own.h - (port.y + port.h - margin)) / scale;
        if (max > 0)
            scroll->SetNormalizedPosition(1 - std::clamp(offset, 0.f, max) / max);
        return;
    }
}

bool Tap(UiScene& scene, std::string_view path) {
    View* view = Find(scene, path);
    return view && Tap(scene, *view);
}

bool Tap(UiScene& scene, View& view) {
    if (!view.ActiveInHierarchy())
        return false;
    ScrollIntoView(view);
    const Vec2 at = view.WorldBounds().Center();
    bool reached = false;
    for (View* hit = scene.Raycast(at); hit && !reached; hit = hit->Parent())
        reached = hit == &view;
    scene.TapAt(at);
    return reached;
}

} // namespace idlerig::ViewPath
