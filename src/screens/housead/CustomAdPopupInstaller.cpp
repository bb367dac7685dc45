// The house-ad popup's place in the main scene: a placeholder until the house-ad popup is built here.

#include "screens/common/Look.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"

namespace idlerig {

void InstallCustomAdPopup(MainSceneBuilder& builder) {
    builder.Navigation().customAdScreen =
        &Look::PlaceholderScreen(builder.ScreensLayer(), "CustomAdPopup", "House ad");
}

} // namespace idlerig
