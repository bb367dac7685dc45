/*
 * Opens the support mail when the contact button is tapped, and reports the tap even when there
 * was no address or device to open it with.
 */
#include "screens/support/NoAccessPopupPresenter.h"

#include "engine/DeviceInfo.h"
#include "engine/Log.h"
#include "services/DevToDevManager.h"
#include "ui/Button.h"

namespace idlerig {

void NoAccessPopupPresenter::Start() {
    _subscriptions += contactUsButton->OnClick([this] {
        if (sendEmailUrl.empty() || !deviceInfo)
            Log::Warning("No access: no support mail address to open");
        else
            deviceInfo->OpenUrl(sendEmailUrl);
        DevToDevManager::SetEventWith(DevToDevKeys::clicked_send_email_banned);
    });
}

} // namespace idlerig
