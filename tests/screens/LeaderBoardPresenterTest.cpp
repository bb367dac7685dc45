// The leaderboard screen before any ranking has come and with an empty week: nothing shown or
// reported until a ranking arrives; the weekly ranking asked for while it is empty shows the total
// one without the weekly / total switch, and without reward pictures.

#include "PopupsFixture.h"

#include "screens/leaderboard/LeaderBoardPresenter.h"
#include "ui/NavigationSystem.h"

namespace idlerig::testing {
namespace {

class LeaderBoardPresenterTest : public PopupsTest {};

TEST_F(LeaderBoardPresenterTest, NothingShowsBeforeARankingAndAnEmptyWeekFallsBackToTheTotal) {
    server = std::make_unique<DevServerProcess>(nlohmann::json{{"contest", {{"auto_schedule", false}}}});
    // Last week's contest with its ranking, and this week's, which nobody has joined yet.
    server->Admin({"contest-start"});
    server->Admin({"seed-player", "--name", "Ada", "--score", "12", "--magnitude", "1"});
    server->Admin({"seed-player", "--name", "Bob", "--score", "3", "--magnitude", "0"});
    server->Admin({"contest-finish"});
    server->Admin({"contest-start"});

    DevServerProxy proxy(*server);
    proxy.Refuse("/api/v2/events/leaderboards");
    StartPastTutorial(proxy.BaseAddress());
    ASSERT_FALSE(Player().LeaderboardRP().Value());
    Main().Navigation().ShowLeaderboard(true);
    Step(0.5);
    EXPECT_TRUE(IsShown("LeaderboardScreen"));
    EXPECT_FALSE(IsActive("LeaderboardScreen/Row1"));
    EXPECT_TRUE(Events("leaderboards_showed").empty());
    Tap("LeaderboardScreen/CloseButton");
    Step(0.5);

    proxy.Allow("/api/v2/events/leaderboards");
    Player().TryToGetLeaderboards();
    ASSERT_TRUE(PumpUntil([&] { return Player().LeaderboardRP().Value() != nullptr; }));
    ASSERT_TRUE(Player().LeaderboardRP().Value()->event_results.empty());
    Main().Navigation().ShowLeaderboard(true);
    Step(0.5);
    EXPECT_EQ(Events("leaderboards_showed").size(), 1u);
    EXPECT_FALSE(IsActive("LeaderboardScreen/LeaderboardToggle"));
    EXPECT_EQ(TextOf("LeaderboardScreen/HeaderDescription"), LeaderBoardPresenter::leaderboard_total);
    EXPECT_EQ(TextOf("LeaderboardScreen/Row1/NickName"), "Ada");
    EXPECT_EQ(TextOf("LeaderboardScreen/Row1/MinedAmound"), "12.00");
    EXPECT_EQ(TextOf("LeaderboardScreen/Row1/MinedAmountDescription"), "Thousand BTC");
    EXPECT_EQ(TextOf("LeaderboardScreen/Row2/NickName"), "Bob");
    EXPECT_FALSE(IsActive("LeaderboardScreen/Row3"));
    EXPECT_FALSE(IsActive("LeaderboardScreen/Row1/ShowRewardImage"));
    EXPECT_FALSE(IsActive("LeaderboardScreen/Row1/Border"));
    Screenshot("leaderboard_total.png");
    // The total rows have no reward: their hidden reward button opens nothing.
    Tap("LeaderboardScreen/Row1/ShowRewardButton");
    Step(0.5);
    EXPECT_FALSE(IsShown("RewardPopup"));
    EXPECT_TRUE(IsShown("LeaderboardScreen"));
}

} // namespace
} // namespace idlerig::testing
