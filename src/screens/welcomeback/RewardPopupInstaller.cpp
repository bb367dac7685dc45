// The contest reward popup in the main scene: its view and presenter and the navigation's
// rewardPopupScreen (the game controller and the leaderboard's rows open it).

#include "screens/leaderboard/RewardSettingsSO.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "screens/welcomeback/RewardPopup.h"
#include "screens/welcomeback/RewardPopupView.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/View.h"

namespace idlerig {

void InstallRewardPopup(MainSceneBuilder& builder) {
    auto& popup = RewardPopupView::Build(builder.ScreensLayer());
    builder.Navigation().rewardPopupScreen = popup.GetView().GetComponent<ScreenPresenter>();
    MainSceneBuilder* scene = &builder;
    builder.OnConstruct([scene, &popup](GameController&) {
        popup.Construct(*scene->Resolve<RewardSettingsSO>(), scene->Player());
    });
}

} // namespace idlerig
