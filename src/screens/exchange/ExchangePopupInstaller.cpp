// The exchange popup in the main scene: its views under the screens layer and its presenter.

#include "screens/exchange/ExchangePopupPresenter.h"
#include "screens/exchange/ExchangePopupView.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"

namespace idlerig {

void InstallExchangePopup(MainSceneBuilder& builder) {
    auto parts = ExchangePopupView::Build(builder.ScreensLayer());
    builder.Navigation().exchangePopup = parts.screen;
    builder.RegisterFromScene(*parts.presenter);

    MainSceneBuilder* scene = &builder;
    ExchangePopupPresenter* presenter = parts.presenter;
    builder.OnConstruct(
        [scene, presenter](GameController&) { presenter->Construct(scene->Player(), scene->Api()); });
}

} // namespace idlerig
