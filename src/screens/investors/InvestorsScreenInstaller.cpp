// The investors screen in the main scene: its views under the screens layer and its presenter.

#include "game/GameApp.h"
#include "mining/SettingsSO.h"
#include "screens/investors/InvestorsPresenter.h"
#include "screens/investors/InvestorsView.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"

namespace idlerig {

void InstallInvestorsScreen(MainSceneBuilder& builder) {
    auto parts = InvestorsView::Build(builder.ScreensLayer());
    builder.Navigation().whaleInvestors = parts.screen;
    builder.RegisterFromScene(*parts.presenter);

    MainSceneBuilder* scene = &builder;
    InvestorsPresenter* presenter = parts.presenter;
    builder.OnConstruct([scene, presenter](GameController&) {
        presenter->Construct(scene->Player(), *scene->Resolve<SettingsSO>()->coreProtoSettings,
                             scene->Navigation(), scene->App().SceneManager());
    });
}

} // namespace idlerig
