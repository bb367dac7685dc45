// The bottom panel in the main scene: its views and presenter under the panel's root, the part the
// game controller drives (the tutorial's locks and its "open menu" step).

#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "screens/menu/BottomPanelPresenter.h"
#include "screens/menu/MenuViews.h"

namespace idlerig {

void InstallBottomPanel(MainSceneBuilder& builder) {
    auto& panel = MenuViews::BuildBottomPanel(builder.BottomPanelRoot());
    builder.parts.bottomPanel = &panel;
    builder.RegisterFromScene(panel);
    MainSceneBuilder* scene = &builder;
    builder.OnConstruct([scene, &panel](GameController& controller) {
        panel.Construct(scene->MinerManager(), controller, scene->Ads(), scene->Navigation(), scene->Player(),
                        scene->Api(), scene->Tutor());
    });
}

} // namespace idlerig
