// The welcome-back popup in the main scene: its view and presenter and the navigation's
// welcomeBackPopup (the playground opens it after an absence).

#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "screens/welcomeback/WelcomeBackPopup.h"
#include "screens/welcomeback/WelcomeBackPopupView.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/View.h"

namespace idlerig {

void InstallWelcomeBackPopup(MainSceneBuilder& builder) {
    auto& popup = WelcomeBackPopupView::Build(builder.ScreensLayer());
    builder.Navigation().welcomeBackPopup = popup.GetView().GetComponent<ScreenPresenter>();
    MainSceneBuilder* scene = &builder;
    builder.OnConstruct([scene, &popup](GameController&) {
        popup.Construct(scene->Ads(), scene->Player(), scene->Navigation());
    });
}

} // namespace idlerig
