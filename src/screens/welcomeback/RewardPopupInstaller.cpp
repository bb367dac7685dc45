// The contest reward popup's place in the main scene: a placeholder until the contest reward popup is built
// here.

#include "screens/common/Look.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"

namespace idlerig {

void InstallRewardPopup(MainSceneBuilder& builder) {
    builder.Navigation().rewardPopupScreen =
        &Look::PlaceholderScreen(builder.ScreensLayer(), "RewardPopup", "Contest reward");
}

} // namespace idlerig
