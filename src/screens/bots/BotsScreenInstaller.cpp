// The bots screen's place in the main scene: a placeholder until the bots screen is built here.

#include "screens/common/Look.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"

namespace idlerig {

void InstallBotsScreen(MainSceneBuilder& builder) {
    builder.Navigation().botsScreen = &Look::PlaceholderScreen(builder.ScreensLayer(), "BotsScreen", "Bots");
}

} // namespace idlerig
