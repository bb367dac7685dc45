#pragma once
// The first-run tutorial's overlay, one per main scene. A step (TutorInfo) darkens the screen,
// draws its highlighted controls again above the dimmer (they alone take taps: invisible blockers
// cover the rest of the window), points at them with the bouncing arrow and its label and shows
// the hint bubble; a tap on a highlighted button (or a highlighted CustomToggle turning on) closes
// the step and then runs its listener. The arrow lines up with the middle of the first control and
// its label stays on the screen. In hard mode the overlay stays up between steps, nearly clear,
// and still blocks every tap. The very first hint of a run also shows the terms line.
// A component on the overlay's view (TutorScreenView builds it); it owns its subscriptions.
// Main thread only.

#include "reactive/Subscription.h"
#include "screens/common/Tutorial.h"
#include "ui/Component.h"
#include "ui/CustomToggle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace idlerig {

class Image;
class Text;
class TutorArrow;
class TutorHelperController;

class TutorScreenController : public Component, public ITutorScreenController {
public:
    static constexpr float ShownOpacity = 0.7F;   // the dimmer while a step shows
    static constexpr float ClosedOpacity = 0.01F; // between the steps of a hard tutorial
    static constexpr std::int32_t DefaultHelperYPos = 30;

    // Settings: the overlay's views.
    View* overlayObject = nullptr; // shown while a step shows (and between hard steps)
    Image* overlayImage = nullptr; // the dimmer
    View* blockers = nullptr;      // invisible raycast targets around the highlighted controls
    TutorArrow* tutorObject = nullptr;
    View* arrowPicture = nullptr; // the arrow inside tutorObject (its length follows the gap)
    TutorHelperController* _tutorHelperController = nullptr;
    View* highlightRing = nullptr; // the highlight picture: a ring around the first control
    View* termsLine = nullptr;     // the terms and privacy links, in the first hint's bubble
    View* bubbleTail = nullptr;    // the bubble's tail, turned toward the highlighted control
    static constexpr Vec2 BubbleSize{980, 262};
    static constexpr float TermsHeight = 68; // the bubble grows by this while the terms show

    void ShowAreaHighlight(const TutorInfo& info, std::function<void()> clickListener) override;
    void Close() override;
    bool IsHardTutorial() const override { return isHardTutorial; }
    void SetIsHardTutorial(bool hard) override;
    void SetOnClose(std::function<void()> onCloseAction) { _onCloseAction = std::move(onCloseAction); }
    void ShowBlockingOverlay();                                     // every tap blocked, nothing shown
    void ShowTutorWithMessage(std::function<void()> clickListener); // opaque, the arrow, no control
    bool ButtonClicked(View& go); // Close(), then the step's listener; answers false

    const std::vector<View*>& HighlightedControls() const override { return _listGOButtons; }
    bool IsBlockingOverlay() const { return isBlockingOverlay; }
    float OverlayOpacity() const;

protected:
    void Update(double dt) override;

private:
    void ShowOverlay(float opacity);
    void PointArrow(const TutorInfo& info);
    void CollectObstacles(const TutorInfo& info);
    float Covered(const Rect& label) const;
    void KeepLabelOnScreen(Vec2 labelSize, Vec2 slide);
    void UpdateBlockers();
    void PlaceBlocker(std::size_t index, const Rect& pixels);
    void SetOverlayTap(std::function<void()> action); // what a tap on the blockers does
    void EndStep(std::shared_ptr<std::function<void()>> listener);
    void PlaceHighlightRing();
    void PlaceBubble();
    void KeepBubbleClear(View& helper);

    std::vector<View*> _listGOButtons;
    std::shared_ptr<std::function<void()>> _clickListener;
    std::function<void()> _onCloseAction;
    CompositeSubscription compositeDis;
    std::vector<CompositeSubscription> _retired; // a replaced step's handlers, ended next frame
    std::vector<std::pair<CustomToggle*, ICustomToggle::ListenerId>> customToggleListener;
    bool isBlockingOverlay = false;
    bool isHardTutorial = false;
    bool _termsShown = true;            // until the first step closes
    float _bubbleY = DefaultHelperYPos; // the bubble's place as the step asked for it
    // What the arrow's label keeps clear of (window pixels): the controls of the step's screen
    // and the words beside the highlighted control (its name, its price).
    std::vector<Rect> _obstacles;
    std::size_t _wordsFrom = 0; // _obstacles from here on are the words beside the control

    // The holes the blockers leave (window pixels), as placed last; scratch for the bands.
    std::vector<Rect> _holes, _placedHoles;
    std::vector<float> _bandEdges;
    std::vector<std::pair<float, float>> _spans;
    std::size_t _blockersUsed = 0;
    bool _blockersValid = false;
    Vec2 _placedWindow{};
};

// Draws the controller's highlighted controls once more, above the dimmer drawn before it.
class TutorHighlights : public Component {
public:
    const TutorScreenController* controller = nullptr;
    void Draw(const DrawContext& ctx) override;
};

} // namespace idlerig
