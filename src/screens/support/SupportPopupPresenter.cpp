/*
 * Connects the popup's switches and link buttons to the preferences, the sound manager and the
 * device. Construct must come before Start, which reads the app version through the device, and it
 * also stores the addresses the link buttons open later. A switch change updates both the saved
 * preference and a static flag of SoundManager; a link tap goes through OpenUrl and is reported.
 */
#include "screens/support/SupportPopupPresenter.h"

#include "engine/DeviceInfo.h"
#include "engine/Log.h"
#include "persistence/PlayerPrefsHelper.h"
#include "screens/support/SwitchView.h"
#include "services/DevToDevManager.h"
#include "services/SoundManager.h"
#include "ui/Button.h"
#include "ui/CustomToggle.h"
#include "ui/ScreenPresenter.h"
#include "ui/Text.h"
#include "ui/View.h"

#include <fmt/format.h>

namespace idlerig {

// `soundManager` may be null, and the music switch then still saves its state. `links` is taken by
// value so its strings can be moved out.
void SupportPopupPresenter::Construct(DeviceInfo& deviceInfo, SoundManager* soundManager,
                                      SupportLinks links) {
    _deviceInfo = &deviceInfo;
    _soundManager = soundManager;
    _sendEmailUrl = std::move(links.sendEmailUrl);
    _rateAppUrl = std::move(links.rateAppUrl);
    _privacyUrl = std::move(links.privacyPolicyUrl);
    _termsUrl = std::move(links.termsOfUseUrl);
    _licencesUrl = std::move(links.licencesUrl);
}

void SupportPopupPresenter::Start() {
    _screenPresenter = GetView().GetComponent<ScreenPresenter>();
    _screenPresenter->UsePopupTransitions();
    appVersionText->SetText(fmt::format("Version {}", _deviceInfo->AppVersion()));
    // Both switches get their saved state before the listeners are added, so showing that state
    // does not save it again or start the music.
    SwitchView::SetSwitch(*musicToggle, PlayerPrefsHelper::IsMusicEnabled());
    SwitchView::SetSwitch(*soundsToggle, PlayerPrefsHelper::IsSoundEnabled());
    musicToggle->AddListener([this](bool b) {
        PlayerPrefsHelper::SaveMusicEnabled(b);
        // The flag is static, so it is set even when there is no sound manager to start or stop.
        SoundManager::IsMusicEnabled = b;
        if (!_soundManager)
            return;
        if (b)
            _soundManager->PlayMainMusic();
        else
            _soundManager->StopMainMusic();
    });
    // Unlike music, sounds have nothing to start or stop here: the flag and the preference are
    // enough, so the listener needs no `this`.
    soundsToggle->AddListener([](bool b) {
        SoundManager::IsSoundEnabled = b;
        PlayerPrefsHelper::SaveSoundEnabled(b);
    });
    _subscriptions += closePopupButton->OnClick([this] { _screenPresenter->RequestClose(); });
    _subscriptions += sendEmailButton->OnClick([this] {
        // The event is sent whether or not the link had an address; the same holds for the other
        // link buttons.
        OpenUrl(_sendEmailUrl);
        DevToDevManager::SetEventWith(DevToDevKeys::clicked_send_email);
    });
    _subscriptions += rateAppButton->OnClick([this] {
        OpenUrl(_rateAppUrl);
        DevToDevManager::SetEventWith(DevToDevKeys::clicked_rate_app);
    });
    _subscriptions += privacyButton->OnClick([this] {
        OpenUrl(_privacyUrl);
        DevToDevManager::SetEventWith(DevToDevKeys::clicked_privacy_policy);
    });
    _subscriptions += termsButton->OnClick([this] {
        DevToDevManager::SetEventWith(DevToDevKeys::clicked_terms_of_use);
        OpenUrl(_termsUrl);
    });
    _subscriptions += licencesButton->OnClick([this] {
        DevToDevManager::SetEventWith(DevToDevKeys::clicked_licenses);
        OpenUrl(_licencesUrl);
    });
    // Set as the show callback so that it reports each showing, where a call in Start would report
    // once.
    _screenPresenter->OnShowCallback = [](const std::any&) {
        DevToDevManager::SetEventWith(DevToDevKeys::support_showed);
    };
}

void SupportPopupPresenter::OpenUrl(const std::string& url) {
    // An address can be empty, as the mail link is without its setting; the tap then leaves only a
    // warning.
    if (url.empty()) {
        Log::Warning("Support popup: this link has no address set");
        return;
    }
    _deviceInfo->OpenUrl(url);
}

} // namespace idlerig
