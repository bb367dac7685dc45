/*
 * Fills the popup from the player's current banner whenever the screen is shown, and keeps that
 * banner for the visit button. Construct must run before the first show, because it installs the
 * show callback and the button handlers.
 */
#include "screens/housead/CustomAdPopupPresenter.h"

#include "economy/CustomAdData.h"
#include "economy/PlayerData.h"
#include "engine/DeviceInfo.h"
#include "engine/Log.h"
#include "net/ApiInterface.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ScreenPresenter.h"
#include "ui/Text.h"
#include "ui/View.h"

#include <any>
#include <string>

namespace idlerig {

// Wired at creation: the playground may open the popup as soon as a banner is ready.
void CustomAdPopupPresenter::Construct(PlayerData& playerData, ApiInterface& apiInterface,
                                       DeviceInfo& deviceInfo) {
    _playerData = &playerData;
    _apiInterface = &apiInterface;
    _deviceInfo = &deviceInfo;
    _screenPresenter = GetView().GetComponent<ScreenPresenter>();
    _screenPresenter->UsePopupTransitions();
    _subscriptions += closeButton->OnClick([this] { _screenPresenter->RequestClose(); });
    _subscriptions += visitButton->OnClickThrottled(VisitThrottleSeconds, [this] { Visit(); });
    _screenPresenter->OnShowCallback = [this](const std::any&) { Show(); };
}

void CustomAdPopupPresenter::Show() {
    // Holding the banner here makes a later visit report the one on display, even if the player
    // data has moved on.
    _customAdData = _playerData->GetCustomAdData();
    // Without a banner the title and picture keep their former content, no view is reported, and
    // the visit button does nothing.
    if (!_customAdData) {
        Log::Warning("House ad shown without a banner");
        return;
    }
    titleText->SetText(_customAdData->Title);
    const auto& picture = _customAdData->Sprite;
    // A missing picture or an empty file path falls back to the substitute image.
    customAdImage->sprite =
        picture && !picture->file.empty() ? Sprites::Png(picture->file.string()) : missingImage;
    _apiInterface->SaveBannerAdView(
        _customAdData->Id, [](std::shared_ptr<std::string>) {},
        [](const ErrorData& error) { Log::Error("House ad view report failed: {}", error.Message); });
}

void CustomAdPopupPresenter::Visit() {
    if (!_customAdData)
        return;
    std::weak_ptr<bool> alive = _alive;
    // The link is copied with the click, so a banner shown before the reply arrives cannot change
    // what opens.
    const std::string url = _customAdData->Url;
    _apiInterface->SaveBannerAdClick(
        _customAdData->Id,
        [this, alive, url](std::shared_ptr<std::string>) {
            if (!alive.expired())
                _deviceInfo->OpenUrl(url);
        },
        [](const ErrorData& error) { Log::Error("House ad click report failed: {}", error.Message); });
}

} // namespace idlerig
