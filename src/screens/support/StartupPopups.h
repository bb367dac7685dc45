#pragma once
// The start-up popups over the loading scene (no internet with its retry, forced update, no
// access), shown by activating them (the loading scene has no navigation) above the loading view.
// Views: "NoInternetPopup" ("TryAgainButton" with "Loader", "CloseButton"), "ForceUpdatePopup"
// ("UpdateButton", "CloseButton"), "NoAccessPopup" ("ContactUsButton"). Owned by the loading
// scene's view tree. Main thread only.

#include "screens/loading/LoadingView.h"

#include <functional>
#include <string>

namespace idlerig {

class DeviceInfo;
class ForceUpdatePopup;
class NoAccessPopupPresenter;
class NoInternetPopupLoader;
class View;

class StartupPopups final : public ILoadingPopups {
public:
    // device opens the update and mail addresses; sendEmailUrl is the support mail link.
    StartupPopups(View& layer, DeviceInfo* device, std::string sendEmailUrl);

    void ShowNoInternetPopup(std::function<void()> tryAgain) override;
    void HideNoInternetPopup() override;
    void ShowForceUpdatePopup(const std::string& appUrl) override;
    void ShowNoAccessPopup() override;

    NoInternetPopupLoader& NoInternet() const { return *_noInternet; }
    ForceUpdatePopup& ForceUpdate() const { return *_forceUpdate; }
    NoAccessPopupPresenter& NoAccess() const { return *_noAccess; }

private:
    NoInternetPopupLoader* _noInternet = nullptr;
    ForceUpdatePopup* _forceUpdate = nullptr;
    NoAccessPopupPresenter* _noAccess = nullptr;
};

} // namespace idlerig
