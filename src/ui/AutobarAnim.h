#pragma once
// The running bar of fast automatic lines: two stripes move to local (516, 0) in `duration`
// seconds, linearly, restarting for ever, the second half a cycle after the first. SetOrange and
// SetBlue choose the bar's own picture.

#include "ui/Component.h"
#include "ui/Sprite.h"

namespace idlerig {

class AutobarAnim : public Component {
public:
    View* autoPart1 = nullptr;
    View* autoPart2 = nullptr;
    Sprite blueSprite;
    Sprite orangeSprite;
    float duration = 3;

    void SetOrange();
    void SetBlue();

protected:
    void Start() override;
};

// A coloured bar with a button; SetColor tints its image.
class Bar : public Component {
public:
    class Image* image = nullptr;
    class Button* button = nullptr;
    void SetColor(Color color);
};

} // namespace idlerig
