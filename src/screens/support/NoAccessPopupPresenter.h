#pragma once
// The loading scene's no-access popup, for a player or a country the server refuses: its contact
// button opens the support mail and reports clicked_send_email_banned. A component on the popup's
// view. Main thread only.

#include "reactive/Subscription.h"
#include "ui/Component.h"

#include <string>

namespace idlerig {

class Button;
class DeviceInfo;

class NoAccessPopupPresenter : public Component {
public:
    Button* contactUsButton = nullptr;
    std::string sendEmailUrl;         // "mailto:" + the support address
    DeviceInfo* deviceInfo = nullptr; // opens the address

protected:
    void Start() override;

private:
    CompositeSubscription _subscriptions;
};

} // namespace idlerig
