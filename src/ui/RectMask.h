#pragma once
// Clips the drawing and the pointer input of the view's descendants to the view's rectangle
// (the viewport of a scroll view, the track of a progress bar).

#include "ui/Component.h"

namespace idlerig {

class RectMask : public Component {};

} // namespace idlerig
