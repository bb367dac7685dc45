// The tap booster in the main scene: its view and presenter under the booster's root, the part
// the game controller hides during the first tutorial, and the click sound of every tap on the
// main screen (ClickAnoncer, on the same always-active root).

#include "screens/clickbooster/ClickAnoncer.h"
#include "screens/clickbooster/ClickBoosterItem.h"
#include "screens/clickbooster/ClickBoosterPresenter.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/View.h"

namespace idlerig {

void InstallClickBooster(MainSceneBuilder& builder) {
    View& root = builder.ClickBoosterRoot();
    auto& presenter = root.AddComponent<ClickBoosterPresenter>();
    presenter.clickBoosterItem = &ClickBoosterItem::Build(root);
    root.AddComponent<ClickAnoncer>();
    builder.parts.clickBooster = &presenter;
    builder.RegisterFromScene(presenter);
    MainSceneBuilder* scene = &builder;
    builder.OnConstruct([scene, &presenter](GameController& controller) {
        presenter.Construct(scene->Player(), scene->Api(), scene->MinerManager(), controller);
    });
}

} // namespace idlerig
