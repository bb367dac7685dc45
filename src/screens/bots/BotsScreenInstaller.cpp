// The bots screen in the main scene: its views under the screens layer, the factory of its offers
// (BotsButton from the template under the list, constructed with the scene's services) and its
// presenter, which is also the bots screen the game controller's tutorial drives.

#include "game/GameApp.h"
#include "mining/MinerGenerator.h"
#include "screens/bots/BotsButton.h"
#include "screens/bots/BotsScreenPresenter.h"
#include "screens/bots/BotsScreenView.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"
#include "ui/View.h"

namespace idlerig {

void InstallBotsScreen(MainSceneBuilder& builder) {
    auto parts = BotsScreenView::Build(builder.ScreensLayer());
    builder.Navigation().botsScreen = parts.screen;
    builder.parts.botsScreen = parts.presenter;
    builder.RegisterFromScene(*parts.presenter);

    MainSceneBuilder* scene = &builder;
    View* list = parts.list;
    builder.Container().BindFactory<BotsButton>([scene, list] {
        BotsButton& offer = BotsScreenView::BuildButton(*list);
        offer.Construct(scene->Player(), scene->Controller(), scene->Tutor());
        return std::shared_ptr<BotsButton>(std::shared_ptr<void>(), &offer);
    });

    BotsScreenPresenter* presenter = parts.presenter;
    builder.OnConstruct([scene, presenter](GameController&) {
        presenter->Construct(scene->App().Generators(), scene->Player(),
                             *scene->Resolve<BotsScreenPresenter::ButtonFactory>());
    });
}

} // namespace idlerig
