// The loading scene's start-up popups: no internet with its retry, forced update and no access,
// over the loading view, with the device's opener and the support mail link.

#include "engine/AppConfig.h"
#include "engine/DeviceInfo.h"
#include "game/GameApp.h"
#include "net/ApiInterface.h"
#include "screens/main/ScreenInstallers.h"
#include "screens/support/StartupPopups.h"
#include "screens/support/SupportLinks.h"
#include "ui/UiScene.h"

namespace idlerig {

void InstallStartupPopups(LoadingSceneParts& parts) {
    auto& container = parts.app.Container();
    auto device = container.TryResolve<DeviceInfo>();
    std::string mail;
    if (device)
        mail = SupportLinks::From(container.TryResolve<AppConfig>().get(), parts.app.Api().Environment(),
                                  *device)
                   .sendEmailUrl;
    auto popups = std::make_shared<StartupPopups>(parts.popupLayer, device.get(), std::move(mail));
    parts.ui.Own(popups);
    parts.popups = popups.get();
}

} // namespace idlerig
