// The contest screen in the main scene: its view and presenter, the navigation's contestScreen,
// the presenter registered for the leaderboard, and the label of the header's contest button.

#include "engine/SceneManager.h"
#include "game/GameApp.h"
#include "screens/contest/ContestScreenPresenter.h"
#include "screens/contest/ContestScreenView.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

namespace idlerig {

void InstallContestScreen(MainSceneBuilder& builder) {
    auto& presenter = ContestScreenView::Build(builder.ScreensLayer());
    builder.Navigation().contestScreen = presenter.GetView().GetComponent<ScreenPresenter>();
    builder.RegisterFromScene(presenter);
    MainSceneBuilder* scene = &builder;
    builder.OnConstruct([scene, &presenter](GameController&) {
        presenter.Construct(scene->Player(), scene->Navigation(), scene->MinerManager(),
                            scene->App().SceneManager());
        // The main screen's contest button carries the countdown label this screen writes.
        if (View* label = scene->Ui().Find("ContestButtonText"))
            presenter.playgroundScreenTextDescription = label->GetComponent<Text>();
    });
}

} // namespace idlerig
