// The contest as a player meets it, against the development server: joined from the contest
// screen, played in the contest's own game, ranked on the weekly leaderboard among other players,
// ended, its reward claimed once, and the main game found as it was left. Also the screen's finished
// state with its tries after the countdown, and the reward items the panels draw.

#include "DevServerProxy.h"
#include "PopupsFixture.h"
#include "engine/SceneManager.h"
#include "engine/ServerTime.h"

#include "net/Messages.h"
#include "numbers/Utils.h"
#include "screens/contest/ContestReward.h"
#include "screens/contest/ContestScreenPresenter.h"
#include "screens/contest/RewardPanel.h"
#include "screens/leaderboard/LeaderBoardPresenter.h"
#include "screens/leaderboard/LeaderboardEntry.h"
#include "screens/leaderboard/RewardSettingsSO.h"
#include "ui/Image.h"
#include "ui/NavigationSystem.h"

namespace idlerig::testing {
namespace {

class ContestScreenPresenterTest : public PopupsTest {
protected:
    void SetUp() override {
        PopupsTest::SetUp();
        // Contests only by the admin commands, so the test knows when one runs.
        UseServer({{"contest", {{"auto_schedule", false}}}});
    }
    void UseServer(const nlohmann::json& patch) { server = std::make_unique<DevServerProcess>(patch); }
    // Starts a contest of `seconds` on the server; returns its id.
    std::string StartContest(int seconds) {
        const std::string out = server->Admin({"contest-start", "--duration", std::to_string(seconds)});
        const auto at = out.find("contest ");
        EXPECT_NE(at, std::string::npos) << out;
        return at == std::string::npos ? "" : std::to_string(std::stoi(out.substr(at + 8)));
    }
    void SeedPlayer(const std::string& name, const std::string& coof, const std::string& magnitude) {
        server->Admin({"seed-player", "--name", name, "--score", coof, "--magnitude", magnitude});
    }
    ContestScreenPresenter& Contest() const { return *Main().Resolve<ContestScreenPresenter>(); }
    std::string StateName() const { return Player().GetLastUserResponse()->user->current_state_name; }
    std::int32_t MyId() const { return Player().GetLastUserResponse()->user->id; }
    void OpenContestScreen() {
        Main().Navigation().ShowContestScreen();
        Step(0.5);
        ASSERT_TRUE(IsShown("ContestScreen"));
    }
    void Close(const std::string& screen) {
        Tap(screen + "/CloseButton");
        Step(0.5);
        EXPECT_FALSE(IsShown(screen));
    }
    bool InRanking(std::int32_t userId) const {
        auto ranking = Player().LeaderboardRP().Value();
        if (!ranking)
            return false;
        for (const auto& row : ranking->event_results)
            if (row && row->user_id == userId && row->btc_coof > 0)
                return true;
        return false;
    }
    const Sprite& PlaceIcon(std::int32_t place) const {
        return Main().Resolve<RewardSettingsSO>()->ModelForPlace(place)->icon;
    }
};

TEST_F(ContestScreenPresenterTest, AContestIsJoinedPlayedRankedEndedAndItsRewardClaimedOnceByTaps) {
    const std::string contest = StartContest(150);
    SeedPlayer("Satoshi", "900", "0"); // 900 BTC
    SeedPlayer("Vitalik", "2.5", "0");
    SeedPlayer("Hal", "1", "-3"); // a billionth of a BTC
    StartPastTutorial(server->BaseAddress());

    OpenContestScreen();
    EXPECT_TRUE(IsActive("ContestScreen/Rule1"));
    EXPECT_FALSE(IsActive("ContestScreen/Rule2"));
    EXPECT_TRUE(IsActive("ContestScreen/JoinButton"));
    EXPECT_FALSE(IsActive("ContestScreen/SwitchStateButton"));
    EXPECT_TRUE(IsActive("ContestScreen/LeaderBoardButton"));
    EXPECT_TRUE(Contest().IsActiveEvent());
    EXPECT_FALSE(Contest().IsJoined());
    EXPECT_GT(Contest().TimeLeft(), 100);
    EXPECT_EQ(TextOf("ContestScreen/TimeLeft"),
              Utils::GenerateLongTimeTextDays(static_cast<int>(Contest().TimeLeft())));
    EXPECT_EQ(TextOf("ContestButtonText"), "AVAILABLE");
    EXPECT_EQ(Events("event_showed").size(), 1u);
    Screenshot("contest_available.png");
    Close("ContestScreen");

    // Progress in the main game to come back to, bought just after a save: the game controller
    // defers the purchase's own save to its next 2-second tick, and the join comes before it.
    app->Controller()->ForceSaveData();
    GiveUsd(LargeNumber(0.05));
    Tap("MinerJunkcoin/BuyNewRigsButton");
    const auto rigs = Line(0).GetMinerCount().Value();
    const LargeNumber usd = Player().UsdAmount().Value();
    ASSERT_GT(rigs, 1);
    Main().Navigation().ShowContestScreen();
    Step(0.35);
    Tap("ContestScreen/JoinButton");
    Tap("ContestScreen/JoinButton"); // a second tap is not a second join
    ASSERT_TRUE(ReachNextMainScene());
    EXPECT_EQ(Events("joined_event").size(), 1u);
    EXPECT_EQ(StateName(), contest);
    EXPECT_EQ(Line(0).GetMinerCount().Value(), 1) << "a contest starts from a fresh game";

    OpenContestScreen();
    EXPECT_FALSE(IsActive("ContestScreen/JoinButton"));
    EXPECT_TRUE(IsActive("ContestScreen/SwitchStateButton"));
    EXPECT_EQ(TextOf("ContestScreen/SwitchStateButtonText"), "SWITCH TO MAIN");
    EXPECT_EQ(TextOf("ContestButtonText"), TextOf("ContestScreen/TimeLeft"));
    Screenshot("contest_joined.png");
    Close("ContestScreen");

    // Play: the taps' BTC are the contest's score, which reaches the leaderboard with the next save.
    for (int tap = 0; tap < 3; ++tap) {
        Tap("MinerJunkcoin/ActivateMinerButton");
        Step(Line(0).GetCurrentPeriod().Value() + 0.2);
    }
    ASSERT_TRUE(Player().GetThisRunBtc() > LargeNumber());
    app->Controller()->ForceSaveData();
    ASSERT_TRUE(PumpUntil([&] { return InRanking(MyId()); }));

    OpenContestScreen();
    Tap("ContestScreen/LeaderBoardButton");
    Step(0.5);
    ASSERT_TRUE(IsShown("LeaderboardScreen"));
    EXPECT_EQ(Events("leaderboards_showed").size(), 1u);
    EXPECT_TRUE(IsActive("LeaderboardScreen/LeaderboardToggle"));
    EXPECT_TRUE(TextOf("LeaderboardScreen/HeaderDescription")
                    .starts_with("This contest will be finished in <color=#FF01E6>"));
    const std::vector<std::string> names{"Satoshi", "Vitalik", "", "Hal"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string row = "LeaderboardScreen/Row" + std::to_string(i + 1);
        ASSERT_TRUE(IsActive(row)) << row;
        EXPECT_EQ(TextOf(row + "/PlaceText"), std::to_string(i + 1));
        if (!names[i].empty()) {
            EXPECT_EQ(TextOf(row + "/NickName"), names[i]);
        }
        EXPECT_EQ(IsActive(row + "/Border"), i == 2) << row << ": only the player's own row has its border";
        EXPECT_EQ(Find(row + "/ShowRewardImage")->GetComponent<Image>()->sprite,
                  PlaceIcon(static_cast<int>(i + 1)));
    }
    EXPECT_FALSE(IsActive("LeaderboardScreen/Row5"));
    EXPECT_EQ(TextOf("LeaderboardScreen/Row1/MinedAmound"), "900.00");
    EXPECT_EQ(TextOf("LeaderboardScreen/Row1/MinedAmountDescription"), " BTC");
    Screenshot("leaderboard_weekly.png");

    // A place's reward, for information: no claim.
    Tap("LeaderboardScreen/Row1/ShowRewardButton");
    Step(0.5);
    ASSERT_TRUE(IsShown("RewardPopup"));
    EXPECT_EQ(TextOf("RewardPopup/Title"), "PLACE: 1");
    EXPECT_EQ(TextOf("RewardPopup/Subtitle"), "This rank rewards:");
    EXPECT_FALSE(IsActive("RewardPopup/ClaimButton"));
    ASSERT_EQ(Events("rank_reward_viewed").size(), 1u);
    EXPECT_EQ(Events("rank_reward_viewed")[0]["rank_name"], 1);
    Screenshot("reward_info.png");
    Close("RewardPopup");
    Tap("LeaderboardScreen/TotalButton");
    EXPECT_EQ(TextOf("LeaderboardScreen/HeaderDescription"), LeaderBoardPresenter::leaderboard_total);
    EXPECT_FALSE(IsActive("LeaderboardScreen/Row1/ShowRewardImage")) << "the total ranking has no rewards";
    // The rows came back from the pool: only the player's own one has its border.
    const std::string me = Player().GetLastUserResponse()->user->username;
    int borders = 0;
    for (int place = 1; IsActive("LeaderboardScreen/Row" + std::to_string(place)); ++place) {
        const std::string row = "LeaderboardScreen/Row" + std::to_string(place);
        EXPECT_EQ(IsActive(row + "/Border"), TextOf(row + "/NickName") == me) << row;
        borders += IsActive(row + "/Border") ? 1 : 0;
    }
    EXPECT_EQ(borders, 1);
    ASSERT_EQ(Events("leaderboards_switched").size(), 1u);
    EXPECT_EQ(Events("leaderboards_switched")[0]["type"], "total");
    Close("LeaderboardScreen");
    Close("ContestScreen");

    // The contest ends; when its countdown runs out the game leaves the contest's state.
    server->Admin({"contest-finish"});
    const auto loads = app->MainSceneLoads();
    Step(static_cast<double>(Contest().TimeLeft()) + 1);
    ASSERT_TRUE(PumpUntil([&] { return app->MainSceneLoads() > loads && CardsShown(); }));
    EXPECT_EQ(StateName(), "default");
    EXPECT_EQ(Line(0).GetMinerCount().Value(), rigs) << "the main game comes back as it was left";
    EXPECT_TRUE(Player().UsdAmount().Value() == usd);

    // The reward waits in claim mode: rank 3 of the band 2-3 (25 gems, two 1-day warps, two x5).
    ASSERT_TRUE(PumpUntil([&] { return IsShown("RewardPopup"); }));
    EXPECT_EQ(TextOf("RewardPopup/Title"), "event complete");
    EXPECT_EQ(TextOf("RewardPopup/Subtitle"), "You have reached rank 3!");
    EXPECT_TRUE(IsActive("RewardPopup/ClaimButton"));
    auto& items = Find("RewardPopup/RewardPanel")->GetComponent<RewardPanel>()->Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->description->GetText(), "25");
    EXPECT_EQ(items[1]->description->GetText(), "1-DAY");
    EXPECT_EQ(items[1]->amountNumber->GetText(), "2");
    EXPECT_EQ(items[2]->description->GetText(), "x5");
    EXPECT_EQ(Find("RewardPopup/RewardImage")->GetComponent<Image>()->sprite, PlaceIcon(3));
    Screenshot("reward_claim.png");

    const auto gems = Player().PremiumCredits().Value();
    Tap("RewardPopup/ClaimButton");
    Tap("RewardPopup/ClaimButton"); // while it fades out
    ASSERT_TRUE(PumpUntil([&] { return Player().PremiumCredits().Value() == gems + 25; }));
    ASSERT_EQ(Events("event_reward_claimed").size(), 1u);
    EXPECT_EQ(Events("event_reward_claimed")[0]["rank"], 3);
    // Claimed once: a fresh user record neither brings the popup back nor credits more.
    Player().TryToGetMe();
    PumpFor(1.0);
    EXPECT_FALSE(IsShown("RewardPopup"));
    EXPECT_EQ(Player().PremiumCredits().Value(), gems + 25);
    EXPECT_FALSE(Player().CheckEventRewardIsReady());
}

// A finished contest: no buttons, the countdown to the next start; when it is up and no fresh
// answer changes anything, the screen asks the server 7 times, 10 s apart, and then stays at 0.
TEST_F(ContestScreenPresenterTest, ASlowJoinTappedAgainJoinsOnceAndReloadsOnce) {
    StartContest(600);
    DevServerProxy proxy(*server);
    StartPastTutorial(proxy.BaseAddress());
    OpenContestScreen();
    proxy.Delay("/api/v2/events/join", 2.0);
    const auto loads = app->MainSceneLoads();
    Tap("ContestScreen/JoinButton");
    PumpFor(1.2); // past the button's throttle, the answer still on its way
    Tap("ContestScreen/JoinButton");
    ASSERT_TRUE(PumpUntil([&] { return app->MainSceneLoads() > loads && CardsShown(); }));
    PumpFor(2.5); // a second answer would come now, to a screen that has gone with its scene
    EXPECT_EQ(proxy.Count("/events/join"), 1);
    EXPECT_EQ(app->MainSceneLoads(), loads + 1);
    EXPECT_NE(StateName(), "default");
}

TEST_F(ContestScreenPresenterTest, AFinishedContestCountsToTheNextStartAndThenAsksSevenTimes) {
    // The next contest is due within the hour (the schedule's slots), though none is started.
    UseServer({{"contest", {{"auto_schedule", false}, {"period_seconds", 3600}, {"duration_seconds", 30}}}});
    StartContest(60);
    server->Admin({"contest-finish"});
    DevServerProxy proxy(*server);
    StartPastTutorial(proxy.BaseAddress());
    OpenContestScreen();
    EXPECT_FALSE(Contest().IsActiveEvent());
    EXPECT_FALSE(IsActive("ContestScreen/Rule1"));
    EXPECT_TRUE(IsActive("ContestScreen/Rule2"));
    EXPECT_FALSE(IsActive("ContestScreen/JoinButton"));
    EXPECT_FALSE(IsActive("ContestScreen/SwitchStateButton"));
    EXPECT_EQ(TextOf("ContestScreen/TimeLeftCaption"), "NEXT CONTEST IN");
    EXPECT_EQ(TextOf("ContestButtonText"), "FINISHED");

    // The same finished record every time: each answer restarts the countdown, which is over.
    proxy.Refuse("/api/v2/users/me"); // no fresh answer at all
    const int before = proxy.Count("/users/me");
    ASSERT_GT(Contest().TimeLeft(), 1);
    // The game's clock a second before the next start, whatever slot the schedule gave it.
    ServerTime::UtcNowTotalSeconds = Player().GetLastUserResponse()->current_event->next_starts_at - 1;
    Step(1.5);
    for (int i = 0; i < 9; ++i)
        PumpFor(10);
    EXPECT_EQ(proxy.Count("/users/me") - before, ContestScreenPresenter::EndTries);
    EXPECT_EQ(Contest().TimeLeft(), 0);
    EXPECT_EQ(TextOf("ContestScreen/TimeLeft"), Utils::GenerateLongTimeTextDays(0));
}

// Every contest over: the game's clock is past the next start the server names, and every answer
// is the same finished record. The countdown's tries ask a few times and stop; the answers do not
// start them again (they asked on every reply, some 57 times a second, and a fast-forwarded run
// waited on them for ever).
TEST_F(ContestScreenPresenterTest, PastTheLastContestTheScreenAsksAFewTimesAndStops) {
    StartContest(60);
    server->Admin({"contest-finish"});
    DevServerProxy proxy(*server);
    proxy.AdvanceClock(30 * 86400); // the server's clock, as the game reads it, a month on
    StartPastTutorial(proxy.BaseAddress());
    ASSERT_FALSE(Contest().IsActiveEvent());
    ASSERT_EQ(Contest().TimeLeft(), 0);
    const int before = proxy.Count("/users/me");
    PumpFor(2 * ContestScreenPresenter::EndTries * ContestScreenPresenter::EndTrySeconds);
    EXPECT_LE(proxy.Count("/users/me") - before, ContestScreenPresenter::EndTries);
    EXPECT_EQ(TextOf("ContestButtonText"), "FINISHED");

    const int ranBefore = proxy.Count("/users/me");
    Player().TryToGetMe(); // the same record once more: no new round of tries
    const double played = FastForwardFor(120);
    EXPECT_NEAR(played, 120, Frame) << "the fast-forwarded run went on";
    EXPECT_LE(proxy.Count("/users/me") - ranBefore, 1);
}

// A contest the server finishes early (the admin command) while the player plays in its state is
// noticed within seconds: the game asks for the user record every few seconds there (and no more
// often), and the record that says it is over takes the player back to the main game.
TEST_F(ContestScreenPresenterTest, AContestFinishedOnTheServerIsNoticedWithinSecondsWhilePlayingIt) {
    StartContest(3600);
    DevServerProxy proxy(*server);
    StartPastTutorial(proxy.BaseAddress());
    OpenContestScreen();
    Tap("ContestScreen/JoinButton");
    ASSERT_TRUE(ReachNextMainScene());
    ASSERT_NE(StateName(), "default");
    ASSERT_GT(Contest().TimeLeft(), 3000);

    const int before = proxy.Count("/users/me");
    constexpr double Playing = 30;
    PumpFor(Playing);
    const int asked = proxy.Count("/users/me") - before;
    EXPECT_GE(asked, 3);
    EXPECT_LE(asked, Playing / ContestScreenPresenter::ContestCheckSeconds + 1);

    server->Admin({"contest-finish"});
    const auto loads = app->MainSceneLoads();
    bool noticed = false;
    for (double waited = 0; waited < 2 * ContestScreenPresenter::ContestCheckSeconds && !noticed;
         waited += 0.5) {
        PumpFor(0.5);
        noticed = app->MainSceneLoads() > loads || app->SceneManager().isSceneLoading;
    }
    EXPECT_TRUE(noticed) << "still playing the finished contest";
    ASSERT_TRUE(PumpUntil([&] { return app->MainSceneLoads() > loads && CardsShown(); }));
    EXPECT_EQ(StateName(), "default");
}

// Reward panels draw the won kinds in a fixed order, the gems as their number, other kinds with a
// badge for more than one; a kind outside the enumeration is an argument error.
TEST(RewardPanelTest, ItemsFollowTheKindsWonInOrderWithTheirCounts) {
    MainLoop loop(std::make_shared<ManualClock>());
    UiScene ui(loop);
    View& panelView = ui.Root().AddChild("Panel");
    auto& panel = panelView.AddComponent<RewardPanel>();
    struct Case {
        RewardResponse reward;
        std::vector<std::pair<std::string, std::string>> items; // label, badge ("" when hidden)
    };
    const Case cases[] = {
        {{20, 1, 0, 3}, {{"20", ""}, {"1-DAY", ""}, {"x5", "3"}}},
        {{0, 0, 2, 0}, {{"7-DAYS", "2"}}},
        {{30, 2, 1, 3}, {{"30", ""}, {"1-DAY", "2"}, {"7-DAYS", ""}, {"x5", "3"}}},
        {{0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        panel.Configure(c.reward);
        ASSERT_EQ(panel.Items().size(), c.items.size());
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            const ContestReward& item = *panel.Items()[i];
            EXPECT_EQ(item.description->GetText(), c.items[i].first);
            EXPECT_EQ(item.amountBadge->ActiveSelf(), !c.items[i].second.empty()) << c.items[i].first;
            if (!c.items[i].second.empty()) {
                EXPECT_EQ(item.amountNumber->GetText(), c.items[i].second);
            }
        }
    }
    EXPECT_THROW(ContestRewardView::Build(panelView).ConfigureExpectedReward(static_cast<RewardType>(7)),
                 std::invalid_argument);
}

} // namespace
} // namespace idlerig::testing
