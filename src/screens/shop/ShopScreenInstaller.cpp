// The shop's place in the main scene: a placeholder until the shop is built here.

#include "screens/common/Look.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"

namespace idlerig {

void InstallShopScreen(MainSceneBuilder& builder) {
    builder.Navigation().shopScreen = &Look::PlaceholderScreen(builder.ScreensLayer(), "ShopScreen", "Shop");
}

} // namespace idlerig
