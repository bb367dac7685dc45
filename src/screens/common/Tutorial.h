#pragma once
// What the screens ask of the first-run tutorial's overlay: show one step (TutorInfo) whose
// highlighted controls end it with a tap, and the hard mode that keeps the overlay up between
// steps. The main scene's TutorScreenController implements it. Main thread only.

#include "ui/Geometry.h"
#include "ui/TutorArrow.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace idlerig {

class View;

// One tutorial step.
struct TutorInfo {
    std::string tutorText;                            // the arrow's label
    Vec2 pos;                                         // where the arrow points (window pixels, y up)
    ArrowPosition arrowPosition = ArrowPosition::top; // the side of the label the arrow sits on
    std::vector<View*> buttons;                       // controls that show through and end the step
    std::string tutorHelperText;                      // the hint bubble's sentence; empty hides it
    std::int32_t tutorHelperYPos = 0;                 // the bubble's vertical place; 0 means 30
};

class ITutorScreenController {
public:
    virtual ~ITutorScreenController() = default;
    // Shows a step; a tap on one of its buttons closes it and then runs `clickListener`.
    virtual void ShowAreaHighlight(const TutorInfo& info, std::function<void()> clickListener) = 0;
    virtual void Close() = 0;
    virtual bool IsHardTutorial() const = 0;
    virtual void SetIsHardTutorial(bool hard) = 0; // false also hides the overlay at once
    // The controls of the step showing (a player's next tap); empty between steps.
    virtual const std::vector<View*>& HighlightedControls() const = 0;
};

} // namespace idlerig
