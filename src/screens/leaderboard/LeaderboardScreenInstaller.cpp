// The leaderboards's place in the main scene: a placeholder until the leaderboards is built here.

#include "screens/common/Look.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"

namespace idlerig {

void InstallLeaderboardScreen(MainSceneBuilder& builder) {
    builder.Navigation().leaderboardScreen =
        &Look::PlaceholderScreen(builder.ScreensLayer(), "LeaderboardScreen", "Leaderboards");
}

} // namespace idlerig
