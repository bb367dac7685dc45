#pragma once
// The visible side of the simulated rewarded ad: a full-screen ad with a countdown and a close
// button. Closing before the countdown ends skips the ad (no reward); once it has ended the
// reward is earned and closing claims it. It shows itself (above every sibling) for each ad the
// ads service opens and hides when the ad closes. Build() makes the views under a parent.

#include "reactive/EventStream.h"
#include "ui/Component.h"

#include <memory>

namespace idlerig {

class SimulatedRewardedAd;
class Text;
class Button;

class RewardedAdView : public Component {
public:
    static RewardedAdView& Build(View& parent);
    void Bind(const EventStream<std::shared_ptr<SimulatedRewardedAd>>& adShown);
    void Show(std::shared_ptr<SimulatedRewardedAd> ad);
    bool IsShowing() const { return _ad != nullptr; }
    void CloseAd(); // the close button

    Text* countdown = nullptr;
    Text* closeHint = nullptr;
    Button* closeButton = nullptr;

protected:
    void Update(double dt) override;

private:
    void Hide();
    std::shared_ptr<SimulatedRewardedAd> _ad;
    Subscription _shown;
    Subscription _close;
};

} // namespace idlerig
