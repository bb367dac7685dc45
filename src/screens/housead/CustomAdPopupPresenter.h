#pragma once
// The house-ad popup: the banner PlayerData holds at the moment it is shown (title and picture),
// a view report to the server on every show, and the visit button: one tap per 2 s is taken, the
// click is reported, and only once the server has recorded it is the banner's link opened (through
// DeviceInfo::OpenUrl); a failed report is logged and opens nothing. A component on the popup's
// view (CustomAdPopupView builds it); it owns its subscriptions, and replies that come after it is
// gone are dropped. Main thread only.

#include "reactive/Subscription.h"
#include "ui/Component.h"
#include "ui/Sprite.h"

#include <memory>

namespace idlerig {

class ApiInterface;
class Button;
class DeviceInfo;
class Image;
class PlayerData;
class ScreenPresenter;
class Text;
struct CustomAdData;

class CustomAdPopupPresenter : public Component {
public:
    static constexpr double VisitThrottleSeconds = 2;

    // Settings: the popup's views, and the picture shown when a banner has none.
    Text* titleText = nullptr;
    Image* customAdImage = nullptr;
    Button* visitButton = nullptr;
    Button* closeButton = nullptr;
    Sprite missingImage;

    void Construct(PlayerData& playerData, ApiInterface& apiInterface, DeviceInfo& deviceInfo);

private:
    void Show();
    void Visit();

    ScreenPresenter* _screenPresenter = nullptr;
    PlayerData* _playerData = nullptr;
    std::shared_ptr<CustomAdData> _customAdData;
    ApiInterface* _apiInterface = nullptr;
    DeviceInfo* _deviceInfo = nullptr;
    CompositeSubscription _subscriptions;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace idlerig
