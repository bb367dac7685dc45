#pragma once
// Clips the drawing and the pointer input of the view's descendants to the view's rectangle
// (the viewport of a scroll view, the track of a progress bar). With a corner radius the clip is
// rounded too: after the children, the corners outside the rounded shape are painted in
// `outside`, the colour behind the view (a progress track lies on a card of one colour), so a
// sliding fill never pokes out of its rounded track.

#include "ui/Component.h"

namespace idlerig {

class RectMask : public Component {
public:
    float cornerRadius = 0; // canvas units; 0: square corners
    Color outside = Color::Clear();
};

} // namespace idlerig
