#pragma once
// The tap booster's view: the multiplier ("x2"), the title ("boost" or "boost cooldown"), the
// ready look with its call to tap, or the timer look with the time and a progress bar, and the
// button the whole item is (usable while the booster is ready or running). Configure applies the
// look of a state and of the variant (the contest variant has its own face and colours). Clicked
// fires on every tap. A component on the item's view; Build makes the views. Main thread only.

#include "reactive/EventStream.h"
#include "ui/Component.h"
#include "ui/Geometry.h"

#include <cstdint>
#include <string_view>

namespace idlerig {

class Button;
class Image;
class MinerProgressHelper;
class Text;

class ClickBoosterItem : public Component {
public:
    static ClickBoosterItem& Build(View& parent);

    // Settings: the views and the looks.
    Button* button = nullptr;
    Text* boostCoeffText = nullptr;
    Text* titleText = nullptr;
    Text* timeText = nullptr;
    Text* buttonText = nullptr; // the button's caption: the title
    Text* tapCTAText = nullptr;
    MinerProgressHelper* progressHelper = nullptr;
    Image* progressImage = nullptr;
    View* activePanelGO = nullptr;                                         // timer and progress
    View* inactivePanelGO = nullptr;                                       // the ready look
    Color defaultButtonColor{}, eventButtonColor{}, disabledButtonColor{}; // the button's faces
    Color activeButtonTextColor{}, disabledButtonTextColor{};
    Color defaultCTATextColor{}, eventCTATextColor{};

    void Configure(std::int32_t multiplier, bool active, bool ready, bool isEvent);
    void SetProgress(float progress);
    void SetTimeText(std::string_view timeLeft);
    const EventStream<Unit>& Clicked() const { return _clicked; }

protected:
    void Start() override;
    void Update(double) override;

private:
    EventStream<Unit> _clicked;
    Subscription _buttonClicks;
    float _progress = 0;
    std::int32_t _shownMultiplier = -1;
};

} // namespace idlerig
