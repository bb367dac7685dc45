/*
 * Builds a switch from two complete faces stacked on one view, and shows a state by making one
 * opaque and the other clear or dimmed. Build hands both faces' groups to the toggle, then sets it
 * off through SetSwitch. No knob is moved here: each face carries its own, fixed at one end.
 */
#include "screens/support/SwitchView.h"

#include "screens/common/Look.h"
#include "ui/Animation.h"
#include "ui/CanvasGroup.h"
#include "ui/CustomToggle.h"
#include "ui/Image.h"
#include "ui/View.h"

namespace idlerig {

namespace {

CanvasGroup& Face(View& parent, const std::string& name, Color track, Color knob, float knobX) {
    View& face = parent.AddChild(name);
    face.Stretch();
    auto& group = face.AddComponent<CanvasGroup>();
    // Touches pass through the face to the clear image on the switch's own view.
    group.blocksRaycasts = false;
    auto& image = face.AddComponent<Image>(Sprites::Rounded(SwitchView::Size.y / 2), track);
    image.raycastTarget = false;
    image.preserveAspect = false;
    View& dot = face.AddChild(name + "Knob");
    const float d = SwitchView::Size.y - 18;
    dot.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {knobX, 0}, {d, d});
    dot.AddComponent<Image>(Sprites::Disc(), knob).raycastTarget = false;
    return group;
}

} // namespace

CustomToggle& SwitchView::Build(View& parent, const std::string& name, Vec2 anchoredPosition, Vec2 anchor) {
    View& v = parent.AddChild(name);
    v.Place(anchor, {0.5f, 0.5f}, anchoredPosition, Size);
    v.AddComponent<Image>(nullptr, Color::Clear());
    // Centres the knob in the pill's rounded end: (190 - 100) / 2 = 45 to either side of the
    // middle.
    const float travel = (Size.x - Size.y) / 2;
    auto& off = Face(v, name + "Off", Look::Background, Look::TextMuted, -travel);
    auto& on = Face(v, name + "On", Look::Accent, Color::White(), travel);
    auto& toggle = v.AddComponent<CustomToggle>();
    toggle.ActiveCG = &on;
    toggle.InactiveCG = &off;
    toggle.transitionDuration = 0.15f;
    v.AddComponent<Animation>().AddClip(AnimationClip::Punch("autoClickAnim"));
    // Comes after both faces are assigned, because SetSwitch skips a null one.
    SetSwitch(toggle, false);
    return toggle;
}

void SwitchView::SetSwitch(CustomToggle& toggle, bool on) {
    toggle.IsOn = on;
    if (toggle.ActiveCG)
        toggle.ActiveCG->alpha = on ? 1.f : 0.f;
    if (toggle.InactiveCG)
        toggle.InactiveCG->alpha = on ? 0.f : toggle.MaxInactiveOpacity;
}

} // namespace idlerig
