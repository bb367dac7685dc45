#pragma once
// Opacity group: `alpha` multiplies the opacity of the view and everything below it;
// `blocksRaycasts` false lets pointer input pass through the whole subtree; `interactable`
// false makes the buttons and toggles below it ignore taps.

#include "ui/Component.h"

namespace idlerig {

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool blocksRaycasts = true;
    bool interactable = true;
};

} // namespace idlerig
