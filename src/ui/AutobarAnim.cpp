/*
 * Start hands each stripe that is set to the scene's tweens, which move it from then on, so no
 * per-frame update is needed here. The colour setters swap the sprite of an Image on the same view
 * and do nothing without one.
 */
#include "ui/AutobarAnim.h"

#include "engine/Tweens.h"
#include "ui/Image.h"
#include "ui/UiScene.h"
#include "ui/View.h"

namespace idlerig {

void AutobarAnim::Start() {
    auto run = [this](View* part, double delay) {
        if (!part)
            return;
        Scene()
            .GetTweens()
            .To<Vec2>([part] { return part->LocalPosition(); }, [part](Vec2 p) { part->SetLocalPosition(p); },
                      Vec2{516, 0}, duration)
            .SetEase(Ease::Linear)
            .SetLoops(-1, LoopType::Restart)
            .SetDelay(delay)
            .SetTarget(part);
    };
    run(autoPart1, 0);
    // With the default duration of 3 the second stripe waits 1.5 seconds.
    run(autoPart2, duration * 0.5);
}

void AutobarAnim::SetOrange() {
    if (auto* image = GetView().GetComponent<Image>())
        image->sprite = orangeSprite;
}

void AutobarAnim::SetBlue() {
    if (auto* image = GetView().GetComponent<Image>())
        image->sprite = blueSprite;
}

void Bar::SetColor(Color color) {
    if (image)
        image->color = color;
}

} // namespace idlerig
