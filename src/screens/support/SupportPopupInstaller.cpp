// The support popup in the main scene: its view and presenter, its links from the configuration and
// the server's address, and the navigation's supportPopup (the menu opens it).

#include "engine/AppConfig.h"
#include "engine/DeviceInfo.h"
#include "net/ApiInterface.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "screens/support/SupportPopupPresenter.h"
#include "screens/support/SupportPopupView.h"
#include "services/SoundManager.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/View.h"

namespace idlerig {

void InstallSupportPopup(MainSceneBuilder& builder) {
    auto& popup = SupportPopupView::Build(builder.ScreensLayer());
    builder.Navigation().supportPopup = popup.GetView().GetComponent<ScreenPresenter>();
    MainSceneBuilder* scene = &builder;
    builder.OnConstruct([scene, &popup](GameController&) {
        auto& container = scene->Container();
        auto device = container.Resolve<DeviceInfo>();
        auto config = container.TryResolve<AppConfig>();
        popup.Construct(*device, container.TryResolve<SoundManager>().get(),
                        SupportLinks::From(config.get(), scene->Api().Environment(), *device));
    });
}

} // namespace idlerig
