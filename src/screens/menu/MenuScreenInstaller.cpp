// The menu in the main scene: its screen (the navigation's menuScreen), the part the game
// controller's bot tutorial drives, constructed with its services.

#include "net/BuildSettingsSO.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "screens/menu/MenuScreenPresenter.h"
#include "screens/menu/MenuViews.h"
#include "services/ApplovinManager.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/View.h"

namespace idlerig {

void InstallMenuScreen(MainSceneBuilder& builder) {
    auto& menu = MenuViews::BuildMenuScreen(builder.ScreensLayer());
    builder.Navigation().menuScreen = menu.GetView().GetComponent<ScreenPresenter>();
    builder.parts.menuScreen = &menu;
    builder.RegisterFromScene(menu);
    MainSceneBuilder* scene = &builder;
    builder.OnConstruct([scene, &menu](GameController& controller) {
        menu.Construct(scene->Navigation(), scene->Player(), scene->Tutor(), controller, scene->Ads(),
                       BuildSettingsSO::IsTestMode());
    });
}

} // namespace idlerig
