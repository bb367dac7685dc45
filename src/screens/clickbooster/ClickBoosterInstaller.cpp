// The tap booster's place in the main scene: a placeholder panel until it is built here (the
// builder gives the unset parts stand-ins).

#include "screens/common/Look.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"

namespace idlerig {

void InstallClickBooster(MainSceneBuilder& builder) {
    Look::PlaceholderPanel(builder.ClickBoosterRoot(), "Tap booster");
}

} // namespace idlerig
