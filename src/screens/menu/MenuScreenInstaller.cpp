// The menu's place in the main scene: a placeholder until the menu is built here.

#include "screens/common/Look.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"

namespace idlerig {

void InstallMenuScreen(MainSceneBuilder& builder) {
    builder.Navigation().menuScreen = &Look::PlaceholderScreen(builder.ScreensLayer(), "MenuScreen", "Menu");
}

} // namespace idlerig
