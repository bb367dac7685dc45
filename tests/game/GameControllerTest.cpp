// The game controller on the composition with a scripted game server and a manual clock.

#include "ScriptedGame.h"

#include "engine/SceneManager.h"
#include "engine/ServerTime.h"
#include "game/GameController.h"
#include "mining/MinerGenerator.h"
#include "net/ApiInterface.h"
#include "persistence/PlayerPrefsHelper.h"
#include "services/NotificationManager.h"

namespace idlerig {
namespace {

using GameControllerTest = testing::ScriptedGame;
using testing::kSave;
using testing::kSignIn;
using testing::kUser;

// The PUT count is taken after start-up and compared by difference, so saves made while loading do
// not matter.
TEST_F(GameControllerTest, ASaveRequestSavesAtOnceThenWaitsForTheTwoSecondTick) {
    PlayerPrefsHelper::SaveTutorFinished();
    StartToMainScene();
    auto* controller = app->Controller();
    const auto puts = CountSent("/users/default/state", HttpMethod::Put);

    controller->ForceSaveData(); // 6 s since the last immediate save on creation: saves now
    Answer("/users/default/state", "");
    Frames(60); // one second later
    // Only a second has passed since the immediate save, so this request just raises needSave and
    // leaves the writing to the tick.
    controller->ForceSaveData();
    EXPECT_TRUE(controller->needSave());
    Frames(30);
    EXPECT_EQ(CountSent("/users/default/state", HttpMethod::Put), puts + 1);
    // The 30 frames before must contain no tick and these 70 must contain one. A change in the
    // number of start-up frames or in the tick's period can shift that.
    Frames(70); // the next 2-second tick
    EXPECT_FALSE(controller->needSave());
    EXPECT_EQ(CountSent("/users/default/state", HttpMethod::Put), puts + 2);
}

TEST_F(GameControllerTest, ASaveStillWaitingWhenTheSceneReloadsIsWrittenBeforeTheSceneEnds) {
    PlayerPrefsHelper::SaveTutorFinished();
    StartToMainScene();
    app->Controller()->ForceSaveData(); // saves at once
    Answer("/users/default/state", "");
    Frames(30);
    // Counted after the immediate save, so that the one further PUT expected below is the waiting
    // save.
    const auto puts = CountSent("/users/default/state", HttpMethod::Put);
    app->Generators().front()->IncrementMinerCount(5);
    app->Controller()->ForceSaveData(); // within 2 s: waits for the tick
    ASSERT_TRUE(app->Controller()->needSave());
    app->SceneManager().LoadScene(Scenes::LoadingScene, true); // a reload before the tick
    // Five frames are a twelfth of a second: the write has to come with the reload and not some
    // time later.
    Frames(5);
    EXPECT_EQ(CountSent("/users/default/state", HttpMethod::Put), puts + 1);
}

// No call to SaveTutorFinished here, so the player starts with the tutorial still ahead and the
// locks in place.
TEST_F(GameControllerTest, ANewPlayerGetsTheTutorialLocks) {
    StartToMainScene();
    EXPECT_FALSE(PlayerPrefsHelper::IsTutorFinished());
    auto& screens = probe.Recorded();
    EXPECT_FALSE(screens.topSidePanelShown);
    EXPECT_FALSE(screens.sideButtonsEnabled);
    EXPECT_FALSE(screens.modifierEnabled);
    EXPECT_FALSE(screens.boosterShown);
    EXPECT_FALSE(screens.hardTutorButtonsEnabled);
}

TEST_F(GameControllerTest, TheTutorialIsMarkedFinishedForAContestStateOrAnAdvancedPlayer) {
    const std::string contestUser = R"({"user":{"id":7,"current_state_name":"42","points":0},
        "current_event":{"id":42,"status":"active","is_joined":true}})";
    std::string contestSignIn = kSignIn;
    // The length 30 is that of the text searched for, quotes included. If kSignIn stopped
    // containing exactly this text, find would return npos and replace would throw
    // std::out_of_range.
    contestSignIn.replace(contestSignIn.find("\"current_state_name\":\"default\""), 30,
                          "\"current_state_name\":\"42\"");
    // The save, the user record and the sign-in reply must all name contest 42, so that the game
    // starts in the contest's state and not in the default one.
    StartToMainScene(R"({"event_id":42,"miners":[{"miner_type":"Junkcoin","is_active":true,"rig_count":1}]})",
                     contestUser, contestSignIn);
    EXPECT_TRUE(PlayerPrefsHelper::IsTutorFinished());
    EXPECT_TRUE(probe.Recorded().topSidePanelShown);
}

// The save alone decides here: the user record and the sign-in are the defaults, Junkcoin has
// is_auto set and NEM is active.
TEST_F(GameControllerTest, APlayerWithNemAndTheJunkcoinBotSkipsTheTutorial) {
    StartToMainScene(R"({"file_updated_time":1700000000,"miners":[
        {"miner_type":"Junkcoin","is_active":true,"rig_count":30,"is_auto":true},
        {"miner_type":"NEM","is_active":true,"rig_count":2}]})");
    EXPECT_TRUE(PlayerPrefsHelper::IsTutorFinished());
}

// A record past what the tutorial teaches (a bot, a line after NEM, an upgrade, investors) does not
// hold its player in it; money alone does: the player learns the steps with it.
TEST_F(GameControllerTest, ARecordPastWhatTheTutorialTeachesSkipsIt) {
    const struct {
        const char* name;
        const char* record;
        bool skips;
    } cases[] = {
        {"a bot on NEM", R"({"miners":[{"miner_type":"Junkcoin","is_active":true,"rig_count":1},
            {"miner_type":"NEM","is_active":true,"rig_count":3,"is_auto":true}]})",
         true},
        {"a line after NEM", R"({"miners":[{"miner_type":"Junkcoin","is_active":true,"rig_count":1},
            {"miner_type":"Komodo","is_active":true,"rig_count":1}]})",
         true},
        {"an upgrade", R"({"miners":[{"miner_type":"Junkcoin","is_active":true,"rig_count":4,"level":2}]})",
         true},
        {"investors",
         R"({"investors_coof":3.0,"miners":[{"miner_type":"Junkcoin","is_active":true,"rig_count":1}]})",
         true},
        {"money only", R"({"usd_coof":12.5,"usd_magnitude":1,"miners":[
            {"miner_type":"Junkcoin","is_active":true,"rig_count":1}]})",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StartToMainScene(c.record);
        EXPECT_EQ(PlayerPrefsHelper::IsTutorFinished(), c.skips);
        EXPECT_EQ(probe.Recorded().topSidePanelShown, c.skips);
    }
}

// The bot tutorial starts once a bot is affordable and the overlay has been free for a moment:
// started while another step shows, one of the two would replace the other.
TEST_F(GameControllerTest, TheBotTutorialRunsOnceAndUnlocksTheScreens) {
    StartToMainScene();
    auto& player = app->Player();
    player.AddMinedAmount(LargeNumber(1000.0));
    player.ExchangeCurrentBitcoins(); // enough for a bot, but the first steps still run
    Frames(60);
    EXPECT_FALSE(app->Controller()->inTutorial());
    auto& tutor = probe.Main().Tutor();
    tutor.Close(); // the first steps are over
    tutor.SetIsHardTutorial(false);
    Frames(static_cast<int>(GameController::TutorialFreeSeconds * 60) + 2);
    EXPECT_TRUE(app->Controller()->inTutorial());
    EXPECT_EQ(probe.Recorded().tutorialSteps, (std::vector<std::string>{"menu", "bots", "buy bot"}));
    EXPECT_TRUE(PlayerPrefsHelper::IsTutorFinished());
    EXPECT_TRUE(probe.Recorded().sideButtonsEnabled);
    player.AddMinedAmount(LargeNumber(1000.0));
    player.ExchangeCurrentBitcoins();
    EXPECT_EQ(probe.Recorded().tutorialSteps.size(), 3u);
}

TEST_F(GameControllerTest, LosingTheConnectionShowsThePopupEachTimeAndItClosesOnReturn) {
    StartToMainScene();
    // The second round shows that closing the popup leaves it ready to be shown again at the next
    // loss.
    for (int loss = 1; loss <= 2; ++loss) {
        app->Player().TryToGetMe();
        transport->EndWith(WaitFor("/users/me"), HttpEndState::ConnectTimeout);
        Frames(20); // the popup's show animation
        EXPECT_TRUE(probe.NoInternetShowing()) << "loss " << loss;
        EXPECT_TRUE(probe.Main().Navigation().infoPopupPresenter->GetScreenPresenter()->IsShown());
        probe.PressReconnect(); // a second later it asks for the user record again
        // 70 frames, a little more than the second the reconnect waits before it sends its
        // request.
        Frames(70);
        Answer("/users/me", kUser);
        EXPECT_FALSE(probe.NoInternetShowing());
    }
}

// The save has no file_updated_time. Its line is automated and would earn while away, so the
// missing time is the only reason for an unchanged balance.
TEST_F(GameControllerTest, NoOfflineEarningsWithoutAKnownSaveTime) {
    StartToMainScene(
        R"({"miners":[{"miner_type":"Junkcoin","is_active":true,"rig_count":1,"is_auto":true}]})");
    const LargeNumber before = app->Player().GetLifetimeBtc();
    app->Controller()->TryGetOfflineEarningsForCurrentState();
    Frames(2);
    EXPECT_TRUE(app->Player().GetLifetimeBtc() == before);
}

TEST_F(GameControllerTest, ReturningCreditsTheTimeSinceTheLastSave) {
    // The line needs is_auto to earn with nobody tapping, and the save time is the start of the
    // period to be credited.
    StartToMainScene(R"({"file_updated_time":1700000000,"miners":[
        {"miner_type":"Junkcoin","is_active":true,"rig_count":10,"is_auto":true}]})");
    const LargeNumber before = app->Player().GetLifetimeBtc();
    loop->NotifyBackground();
    loop->NotifyReturn();
    // 1700003600 - 1700000000 = 3600 s away. The credit is checked only after this reply, since
    // the time away is measured by the server's clock.
    Answer("/users/server_time", R"({"time":1700003600})"); // an hour later
    Frames(2);
    // Checks only that something was credited, not how much.
    EXPECT_TRUE(app->Player().GetLifetimeBtc() > before);
    EXPECT_TRUE(probe.WelcomeBackShown());
    EXPECT_GE(app->Notifications().PendingNotifications().size(), 1u); // the return reminder
}

} // namespace
} // namespace idlerig
