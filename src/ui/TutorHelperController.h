#pragma once
// The tutorial's hint bubble: a component on the bubble's view (which has an opacity group).
// Show activates the bubble, plays its show animation, sets the hint and the bubble's vertical
// anchored position; Hide deactivates it at once.

#include "ui/Component.h"

#include <memory>
#include <string>

namespace idlerig {

class CanvasGroup;
class PopupHideTransition;
class PopupShowTransition;
class Text;

class TutorHelperController : public Component {
public:
    Text* text = nullptr; // setting: the hint's label

    void Show(const std::string& hint, float posY);
    void Hide();
    std::string getCurrentText() const;
    bool HasAnimations() const { return _showAnimation != nullptr; }

protected:
    void Start() override {
        if (!_showAnimation)
            MakeAnimations();
    }

private:
    void MakeAnimations();
    CanvasGroup* _canvasGroup = nullptr;
    std::shared_ptr<PopupShowTransition> _showAnimation;
    std::shared_ptr<PopupHideTransition> _hideAnimation;
};

} // namespace idlerig
