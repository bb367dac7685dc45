#pragma once
// The on/off switch of the settings: a pill with a knob, cyan with the knob at the right when on,
// dark with the knob at the left when off, made as a CustomToggle with its two faces. SetSwitch
// shows a state at once without telling the listeners (the stored switch when a screen starts).

#include "ui/Geometry.h"

#include <string>

namespace idlerig {

class CustomToggle;
class View;

namespace SwitchView {
inline constexpr Vec2 Size{190, 100};
CustomToggle& Build(View& parent, const std::string& name, Vec2 anchoredPosition, Vec2 anchor);
void SetSwitch(CustomToggle& toggle, bool on);
} // namespace SwitchView

} // namespace idlerig
