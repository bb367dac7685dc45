// The leaderboards in the main scene: the screen, the pool of 100 rows under its list
// (LeaderBoardEntryPool, made with the scene), the reward pictures by place (RewardSettingsSO) and
// the navigation's leaderboardScreen.

#include "screens/common/ScreenSettings.h"
#include "screens/contest/ContestScreenPresenter.h"
#include "screens/leaderboard/LeaderBoardPresenter.h"
#include "screens/leaderboard/LeaderboardEntry.h"
#include "screens/leaderboard/LeaderboardScreenView.h"
#include "screens/leaderboard/RewardSettingsSO.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/View.h"

namespace idlerig {

namespace {
// Matches the "Top 100 players" that the total ranking's header announces.
constexpr std::size_t LeaderBoardEntryPoolSize = 100;
}

// The screen is built first because the pool's rows are made under its list. The reward settings
// are bound before the pool, since making a row resolves them.
void InstallLeaderboardScreen(MainSceneBuilder& builder) {
    auto& presenter = LeaderboardScreenView::Build(builder.ScreensLayer());
    builder.Navigation().leaderboardScreen = presenter.GetView().GetComponent<ScreenPresenter>();
    auto& container = builder.Container();
    // The models are copied into the settings object, so later changes to the resolved vector
    // don't reach the rows.
    container.BindInstance(
        std::make_shared<RewardSettingsSO>(RewardSettingsSO{*builder.Resolve<std::vector<RewardModel>>()}));
    View* list = presenter.listContent;
    MainSceneBuilder* scene = &builder;
    container.BindPool<LeaderboardEntry>(
        LeaderBoardEntryPoolSize,
        [list, scene] {
            LeaderboardEntry& row = LeaderboardEntryView::Build(*list);
            row.Construct(*scene->Resolve<RewardSettingsSO>(), scene->Navigation());
            // A handle without ownership: releasing it never deletes the row, which is a component
            // of its view.
            return std::shared_ptr<LeaderboardEntry>(std::shared_ptr<void>(), &row);
        },
        [](LeaderboardEntry& row) { row.GetView().SetActive(true); },
        [](LeaderboardEntry& row) { row.GetView().SetActive(false); });
    // The contest presenter and the pool are looked up only when this callback runs, not during
    // installation. The presenter is captured by reference and must still exist then.
    builder.OnConstruct([scene, &presenter](GameController&) {
        presenter.Construct(scene->Player(), *scene->Resolve<LeaderBoardEntryPool>(),
                            *scene->Resolve<ContestScreenPresenter>());
    });
}

} // namespace idlerig
