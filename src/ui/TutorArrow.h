#pragma once
// The tutorial's bouncing arrow: SetArrowDir moves the arrow's object to a world position,
// labels it, and turns the `arrow` rectangle to stand on the given side of the target, bouncing
// 30 units back and forth every 0.5 s. The arrow picture points right at rotation 0 and turns
// about its tip (its pivot is set to the middle of its right edge), so with the object's view
// sized like the control it points at, the tip rests on that control's edge and the bounce only
// moves it away, never into the control.

#include "engine/Tween.h"
#include "ui/Component.h"

#include <string>

namespace idlerig {

class Text;

enum class ArrowPosition { top = 0, bottom = 1, left = 2, right = 3 };

class TutorArrow : public Component {
public:
    View* arrow = nullptr;
    Text* tutorText = nullptr;

    // std::out_of_range naming "dir" for a value outside the enumeration.
    void SetArrowDir(Vec2 pos, ArrowPosition dir, const std::string& text);

private:
    Tween _bounce;
};

} // namespace idlerig
