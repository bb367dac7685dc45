// The header and both side panels in the main scene: their views and presenters under their
// roots, the parts the playground and the game controller drive (the exchange hint, the panels'
// tutorial locks), constructed with their services.

#include "game/GameApp.h"
#include "mining/IMinerGenerator.h"
#include "mining/MinerGenerator.h"
#include "screens/header/HeaderView.h"
#include "screens/header/PlaygroundBottomSidePanelPresenter.h"
#include "screens/header/PlaygroundHeaderPresenter.h"
#include "screens/header/PlaygroundTopSidePanelPresenter.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"

namespace idlerig {

void InstallHeader(MainSceneBuilder& builder) {
    auto& header = HeaderView::BuildHeader(builder.HeaderRoot());
    auto& top = HeaderView::BuildTopSidePanel(builder.TopSidePanelRoot());
    auto& bottom = HeaderView::BuildBottomSidePanel(builder.BottomSidePanelRoot());
    builder.parts.header = &header;
    builder.parts.topSidePanel = &top;
    builder.parts.bottomSidePanel = &bottom;
    builder.RegisterFromScene(header);
    builder.RegisterFromScene(top);
    builder.RegisterFromScene(bottom);

    MainSceneBuilder* scene = &builder;
    builder.OnConstruct([scene, &header, &top, &bottom](GameController& controller) {
        header.Construct(scene->Player(), controller, scene->Tutor());
        top.Construct(scene->MinerManager(), controller, scene->Ads(), scene->Navigation(), scene->Api(),
                      scene->Player());
        std::vector<std::shared_ptr<IMinerGenerator>> generators(scene->App().Generators().begin(),
                                                                 scene->App().Generators().end());
        bottom.Construct(scene->Player(), scene->MinerManager(), std::move(generators), scene->Tutor(),
                         controller);
    });
}

} // namespace idlerig
