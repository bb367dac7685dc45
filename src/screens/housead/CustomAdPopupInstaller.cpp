// The house-ad popup in the main scene: its view and presenter and the navigation's customAdScreen
// (the playground and the welcome-back popup open it when a banner is ready).

#include "engine/DeviceInfo.h"
#include "screens/housead/CustomAdPopupPresenter.h"
#include "screens/housead/CustomAdPopupView.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/View.h"

namespace idlerig {

void InstallCustomAdPopup(MainSceneBuilder& builder) {
    auto& popup = CustomAdPopupView::Build(builder.ScreensLayer());
    builder.Navigation().customAdScreen = popup.GetView().GetComponent<ScreenPresenter>();
    MainSceneBuilder* scene = &builder;
    builder.OnConstruct([scene, &popup](GameController&) {
        popup.Construct(scene->Player(), scene->Api(), *scene->Resolve<DeviceInfo>());
    });
}

} // namespace idlerig
