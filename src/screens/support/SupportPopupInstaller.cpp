// The support popup's place in the main scene: a placeholder until the support popup is built here.

#include "screens/common/Look.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"

namespace idlerig {

void InstallSupportPopup(MainSceneBuilder& builder) {
    builder.Navigation().supportPopup =
        &Look::PlaceholderScreen(builder.ScreensLayer(), "SupportPopup", "Support");
}

} // namespace idlerig
