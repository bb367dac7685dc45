#pragma once
// The loading scene's no-internet popup: waiting for the player (its try-again button usable) or
// trying (the busy loader on the button, the button unusable for the 1 s before TryAgain runs). The
// close button tries again at once. ReConfigure (on every show, and when the app comes back from
// the background) puts it back to waiting. A component on the popup's view; it owns its timer.
// Main thread only.

#include "reactive/Subscription.h"
#include "ui/Component.h"

#include <functional>

namespace idlerig {

class Button;
class Text;
class View;

class NoInternetPopupLoader : public Component {
public:
    static constexpr double TryDelaySeconds = 1;

    // Settings.
    Button* cancelButton = nullptr;
    Button* okButton = nullptr;
    View* loader = nullptr;
    Text* ctaButtonText = nullptr;
    std::function<void()> TryAgain; // set by the loading scene: repeats the failed start-up step

    void ReConfigure();
    void CancelTry(); // a try waiting for its second is dropped (the popup is being hidden)

protected:
    void Start() override;

private:
    void RunTryAgain();
    Subscription _tryTimer;
    CompositeSubscription _subscriptions;
};

} // namespace idlerig
