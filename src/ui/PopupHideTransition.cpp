/*
 * Runs two tweens side by side: a fade, whose completion reports the end, and a zoom of the first
 * child. A shared flag tells whether the current run is playing.
 */
#include "ui/PopupHideTransition.h"

#include "engine/Tweens.h"
#include "ui/CanvasGroup.h"
#include "ui/UiScene.h"
#include "ui/View.h"

namespace idlerig {

void PopupHideTransition::PerformAnimation(std::function<void()> onEndCallback) {
    Stop();
    _isPlaying = std::make_shared<bool>(true); // this run's flag: an older run's end leaves it alone
    View& view = _canvasGroup.GetView();
    Tweens& tweens = view.Scene().GetTweens();
    CanvasGroup* group = &_canvasGroup;
    _fade =
        tweens.Fade([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.f, Duration)
            .SetTarget(&view)
            .OnComplete([playing = _isPlaying, onEnd = std::move(onEndCallback)] {
                // The callback runs before the flag is lowered, so the run still counts as playing
                // inside it.
                if (onEnd)
                    onEnd();
                *playing = false;
            });
    // A view without children only fades; the end is reported all the same, as it hangs on the
    // fade.
    if (view.ChildCount() > 0) {
        View* child = &view.Child(0);
        child->SetLocalScale(1.f);
        _zoom = tweens.FromTo<float>([child](float s) { child->SetLocalScale(s); }, 1.f, 0.1f, Duration)
                    .SetEase(Ease::InCubic)
                    .SetTarget(child);
    }
}

void PopupHideTransition::Stop() {
    _fade.Kill();
    _zoom.Kill();
    *_isPlaying = false;
}

} // namespace idlerig
