// The welcome-back popup's place in the main scene: a placeholder until the welcome-back popup is built here.

#include "screens/common/Look.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"

namespace idlerig {

void InstallWelcomeBackPopup(MainSceneBuilder& builder) {
    builder.Navigation().welcomeBackPopup =
        &Look::PlaceholderScreen(builder.ScreensLayer(), "WelcomeBackPopup", "Welcome back");
}

} // namespace idlerig
