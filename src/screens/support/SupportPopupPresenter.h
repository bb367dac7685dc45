#pragma once
// The support (settings and help) popup: the app's version, the music and sound switches (read from
// the preferences when it starts, stored and applied to the sound manager on every change: music
// off stops the music at once), and the links to write to support, rate the app and read the privacy
// policy, the terms of use and the licences, each reported. Links leave the game through
// DeviceInfo::OpenUrl. A component on the popup's view (SupportPopupView builds it); it owns its
// subscriptions. Main thread only.

#include "reactive/Subscription.h"
#include "screens/support/SupportLinks.h"
#include "ui/Component.h"

#include <string>

namespace idlerig {

class Button;
class CustomToggle;
class DeviceInfo;
class ScreenPresenter;
class SoundManager;
class Text;

class SupportPopupPresenter : public Component {
public:
    // Settings: the popup's views.
    Button* sendEmailButton = nullptr;
    Button* rateAppButton = nullptr;
    Button* privacyButton = nullptr;
    Button* termsButton = nullptr;
    Button* licencesButton = nullptr;
    Button* closePopupButton = nullptr;
    Text* appVersionText = nullptr;
    CustomToggle* musicToggle = nullptr;
    CustomToggle* soundsToggle = nullptr;

    void Construct(DeviceInfo& deviceInfo, SoundManager* soundManager, SupportLinks links);
    void OpenUrl(const std::string& url);

protected:
    void Start() override;

private:
    ScreenPresenter* _screenPresenter = nullptr;
    DeviceInfo* _deviceInfo = nullptr;
    SoundManager* _soundManager = nullptr;
    std::string _sendEmailUrl, _rateAppUrl, _privacyUrl, _termsUrl, _licencesUrl;
    CompositeSubscription _subscriptions;
};

} // namespace idlerig
