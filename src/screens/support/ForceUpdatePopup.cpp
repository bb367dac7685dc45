/*
 * Sends both buttons of the popup to one handler, which reads AppUrl at the tap, so the address
 * may be set after Start.
 */
#include "screens/support/ForceUpdatePopup.h"

#include "engine/DeviceInfo.h"
#include "engine/Log.h"
#include "ui/Button.h"

namespace idlerig {

void ForceUpdatePopup::Start() {
    _subscriptions += cancelButton->OnClick([this] { OpenStore(); });
    _subscriptions += okButton->OnClick([this] { OpenStore(); });
}

void ForceUpdatePopup::OpenStore() {
    if (AppUrl.empty() || !deviceInfo) {
        Log::Warning("Forced update: no update address to open");
        return;
    }
    deviceInfo->OpenUrl(AppUrl);
}

} // namespace idlerig
