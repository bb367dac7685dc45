/*
 * Runs the popup's retry action, straight from the close button or through a one-shot timer from
 * the main button, and switches the main button between its busy and usable looks.
 */
#include "screens/support/NoInternetPopupLoader.h"

#include "engine/MainLoop.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

namespace idlerig {

void NoInternetPopupLoader::Start() {
    _subscriptions += cancelButton->OnClick([this] { RunTryAgain(); });
    _subscriptions += okButton->OnClick([this] {
        loader->SetActive(true);
        ctaButtonText->GetView().SetActive(false);
        okButton->SetInteractable(false);
        // The timer is kept in a member so that CancelTry can drop the try before it fires.
        _tryTimer = Scene().Loop().GetTimers().Once(TryDelaySeconds, [this] { RunTryAgain(); });
    });
    _subscriptions += Scene().Loop().OnReturn([this] { ReConfigure(); });
}

void NoInternetPopupLoader::RunTryAgain() {
    // Without an action set, a tap does nothing.
    if (TryAgain) {
        auto action = TryAgain; // the try may replace it
        action();
    }
}

void NoInternetPopupLoader::ReConfigure() {
    loader->SetActive(false);
    ctaButtonText->GetView().SetActive(true);
    okButton->SetInteractable(true);
}

void NoInternetPopupLoader::CancelTry() {
    _tryTimer.Dispose();
}

} // namespace idlerig
