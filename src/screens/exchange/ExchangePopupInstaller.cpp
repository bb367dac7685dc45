// The exchange popup's place in the main scene: a placeholder until the exchange popup is built here.

#include "screens/common/Look.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"

namespace idlerig {

void InstallExchangePopup(MainSceneBuilder& builder) {
    builder.Navigation().exchangePopup =
        &Look::PlaceholderScreen(builder.ScreensLayer(), "ExchangePopup", "Exchange");
}

} // namespace idlerig
