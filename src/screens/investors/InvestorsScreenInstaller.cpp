// The investors screen's place in the main scene: a placeholder until the investors screen is built here.

#include "screens/common/Look.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"

namespace idlerig {

void InstallInvestorsScreen(MainSceneBuilder& builder) {
    builder.Navigation().whaleInvestors =
        &Look::PlaceholderScreen(builder.ScreensLayer(), "InvestorsScreen", "Investors");
}

} // namespace idlerig
