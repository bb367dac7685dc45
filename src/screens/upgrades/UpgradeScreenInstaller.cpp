// The upgrades screen in the main scene: its views under the screens layer, the factory of its
// offers (UpgradeButton from the template under the list, constructed with the scene's services)
// and its presenter.

#include "game/GameApp.h"
#include "mining/MinerGenerator.h"
#include "mining/MinerType.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "screens/upgrades/UpgradeButton.h"
#include "screens/upgrades/UpgradeScreenPresenter.h"
#include "screens/upgrades/UpgradeScreenView.h"
#include "ui/NavigationSystem.h"
#include "ui/View.h"

namespace idlerig {

void InstallUpgradeScreen(MainSceneBuilder& builder) {
    auto parts = UpgradeScreenView::Build(builder.ScreensLayer());
    builder.Navigation().upgradeScreen = parts.screen;
    builder.RegisterFromScene(*parts.presenter);

    MainSceneBuilder* scene = &builder;
    View* list = parts.list;
    builder.Container().BindFactory<UpgradeButton>([scene, list] {
        UpgradeButton& offer = UpgradeScreenView::BuildButton(*list, "UpgradeButton");
        offer.Construct(scene->Player(), scene->Controller());
        return std::shared_ptr<UpgradeButton>(std::shared_ptr<void>(), &offer);
    });

    UpgradeScreenPresenter* presenter = parts.presenter;
    builder.OnConstruct([scene, presenter](GameController&) {
        presenter->Construct(scene->App().Generators(), scene->Player(),
                             *scene->Resolve<UpgradeScreenPresenter::ButtonFactory>());
    });
}

} // namespace idlerig
