// The upgrades screen's place in the main scene: a placeholder until the upgrades screen is built here.

#include "screens/common/Look.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"

namespace idlerig {

void InstallUpgradeScreen(MainSceneBuilder& builder) {
    builder.Navigation().upgradeScreen =
        &Look::PlaceholderScreen(builder.ScreensLayer(), "UpgradeScreen", "Upgrades");
}

} // namespace idlerig
