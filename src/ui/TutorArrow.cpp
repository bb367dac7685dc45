/*
 * Places the tutorial arrow on one side of a view and replaces its endless bounce tween with one
 * along the matching axis.
 */
#include "ui/TutorArrow.h"

#include "engine/Tweens.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <stdexcept>

namespace idlerig {

void TutorArrow::SetArrowDir(Vec2 pos, ArrowPosition dir, const std::string& text) {
    float rotation = 0;
    Vec2 anchor{}, target{};
    // Each case pairs an anchor on one edge with an offset away from it: for `top` the arrow hangs
    // at {0.5, 1}, turned by 270 degrees, and swings up to y = 30. A bad value throws before
    // anything is changed.
    switch (dir) {
    case ArrowPosition::top:
        rotation = 270;
        anchor = {0.5f, 1};
        target = {0, 30};
        break;
    case ArrowPosition::bottom:
        rotation = 90;
        anchor = {0.5f, 0};
        target = {0, -30};
        break;
    case ArrowPosition::left:
        rotation = 0;
        anchor = {0, 0.5f};
        target = {-30, 0};
        break;
    case ArrowPosition::right:
        rotation = 180;
        anchor = {1, 0.5f};
        target = {30, 0};
        break;
    default:
        throw std::out_of_range("dir");
    }
    if (tutorText)
        tutorText->SetText(text);
    GetView().SetWorldPosition(pos);
    if (!arrow)
        return;
    // The old tween loops forever, so without Kill both would write the arrow's position.
    if (_bounce.IsValid()) {
        _bounce.Rewind();
        _bounce.Kill();
    }
    arrow->SetPivot({1, 0.5f}); // the tip
    arrow->SetAnchoredPosition({0, 0});
    arrow->SetRotation(rotation);
    arrow->SetAnchor(anchor);
    View* a = arrow;
    // The lambdas hold a bare View pointer; with the view as target, UiScene::Forget can kill the
    // tween through it.
    _bounce = Scene()
                  .GetTweens()
                  .To<Vec2>([a] { return a->AnchoredPosition(); }, [a](Vec2 p) { a->SetAnchoredPosition(p); },
                            target, 0.5)
                  .SetLoops(-1, LoopType::Yoyo)
                  .SetTarget(a);
}

} // namespace idlerig
