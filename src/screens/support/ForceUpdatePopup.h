#pragma once
// The loading scene's forced-update popup: both its buttons open the update address the server sent
// (AppUrl); neither closes it, since the start-up has stopped for good. A component on the popup's
// view. Main thread only.

#include "reactive/Subscription.h"
#include "ui/Component.h"

#include <string>

namespace idlerig {

class Button;
class DeviceInfo;

class ForceUpdatePopup : public Component {
public:
    Button* cancelButton = nullptr;
    Button* okButton = nullptr;
    std::string AppUrl;
    DeviceInfo* deviceInfo = nullptr; // opens the address

protected:
    void Start() override;

private:
    void OpenStore();
    CompositeSubscription _subscriptions;
};

} // namespace idlerig
