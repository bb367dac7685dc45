#pragma once
// One entry of the menu: a tile with its picture and title, a badge, and two looks (the accent
// look with a dark title when something can be bought there, the regular look with a white
// title). The pictures are drawn for the dark regular face: on the accent face they stand on a
// dark plate of the title's colour, so a cyan picture still reads. A tap runs the entry's action. A component
// on the entry's view (MenuScreenView builds it); the view also has the opacity group the menu's show
// animation fades. Main thread only.

#include "reactive/Subscription.h"
#include "ui/Component.h"
#include "ui/Geometry.h"

#include <functional>

namespace idlerig {

class Button;
class CanvasGroup;
class Image;
class Text;

class MenuButton : public Component {
public:
    static constexpr Color AccentTitleColor{0, 0.13F, 0.15F, 1}; // dark text on the accent face

    // Settings.
    Image* buttonImage = nullptr;
    Text* title = nullptr;
    View* badge = nullptr;
    View* iconPlate = nullptr;           // shown with the accent look
    Color accentColor{}, regularColor{}; // the faces of the two looks
    Button* button = nullptr;
    CanvasGroup* group = nullptr; // faded by the menu's show animation

    void SetOnClickAction(std::function<void()> onClick) { _onClick = std::move(onClick); }
    void SetButtonAccent();
    void SetButtonRegular();
    void EnableBadge(bool isEnabled);
    bool IsAccent() const { return _accent; }

protected:
    void Start() override;

private:
    std::function<void()> _onClick;
    Subscription _clicks;
    bool _accent = false;
};

} // namespace idlerig
