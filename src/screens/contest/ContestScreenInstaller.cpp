// The contest screen's place in the main scene: a placeholder until the contest screen is built here.

#include "screens/common/Look.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"

namespace idlerig {

void InstallContestScreen(MainSceneBuilder& builder) {
    builder.Navigation().contestScreen =
        &Look::PlaceholderScreen(builder.ScreensLayer(), "ContestScreen", "Contest");
}

} // namespace idlerig
