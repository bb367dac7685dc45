// The game controller on the composition with a scripted game server and a manual clock.

#include "ScriptedGame.h"

#include "engine/ServerTime.h"
#include "game/GameController.h"
#include "game/HeadlessPlayground.h"
#include "game/HeadlessScreens.h"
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

TEST_F(GameControllerTest, ASaveRequestSavesAtOnceThenWaitsForTheTwoSecondTick) {
    PlayerPrefsHelper::SaveTutorFinished();
    StartToMainScene();
    auto* controller = app->Controller();
    const auto puts = CountSent("/users/default/state", HttpMethod::Put);

    controller->ForceSaveData(); // 6 s since the last immediate save on creation: saves now
    Frames(60);                  // one second later
    controller->ForceSaveData();
    EXPECT_TRUE(controller->needSave());
    Frames(30);
    EXPECT_EQ(CountSent("/users/default/state", HttpMethod::Put), puts + 1);
    Frames(70); // the next 2-second tick
    EXPECT_FALSE(controller->needSave());
    EXPECT_EQ(CountSent("/users/default/state", HttpMethod::Put), puts + 2);
}

TEST_F(GameControllerTest, ANewPlayerGetsTheTutorialLocks) {
    StartToMainScene();
    EXPECT_FALSE(PlayerPrefsHelper::IsTutorFinished());
    auto* screens = app->Screens();
    EXPECT_FALSE(screens->topSidePanelShown);
    EXPECT_FALSE(screens->sideButtonsEnabled);
    EXPECT_FALSE(screens->modifierEnabled);
    EXPECT_FALSE(screens->boosterShown);
    EXPECT_FALSE(screens->hardTutorButtonsEnabled);
}

TEST_F(GameControllerTest, TheTutorialIsMarkedFinishedForAContestStateOrAnAdvancedPlayer) {
    const std::string contestUser = R"({"user":{"id":7,"current_state_name":"42","points":0},
        "current_event":{"id":42,"status":"active","is_joined":true}})";
    std::string contestSignIn = kSignIn;
    contestSignIn.replace(contestSignIn.find("\"current_state_name\":\"default\""), 30,
                          "\"current_state_name\":\"42\"");
    StartToMainScene(R"({"event_id":42,"miners":[{"miner_type":"Junkcoin","is_active":true,"rig_count":1}]})",
                     contestUser, contestSignIn);
    EXPECT_TRUE(PlayerPrefsHelper::IsTutorFinished());
    EXPECT_TRUE(app->Screens()->topSidePanelShown);
}

TEST_F(GameControllerTest, APlayerWithNemAndTheJunkcoinBotSkipsTheTutorial) {
    StartToMainScene(R"({"file_updated_time":1700000000,"miners":[
        {"miner_type":"Junkcoin","is_active":true,"rig_count":30,"is_auto":true},
        {"miner_type":"NEM","is_active":true,"rig_count":2}]})");
    EXPECT_TRUE(PlayerPrefsHelper::IsTutorFinished());
}

// A new install (no local file, tutorial not seen) whose server copy holds progress, stored as
// the server keeps an upload: ten records in line order, the lines not bought yet blank. Enough USD
// for a bot starts the bot tutorial at once, whose end saves at once: that first upload carries
// every line as loaded.
TEST_F(GameControllerTest, ANewInstallKeepsTheServerProgressThroughItsFirstSave) {
    std::string blanks;
    for (int position = 2; position < 10; ++position)
        blanks += R"(,{"miner_type":"","is_active":false,"rig_count":0,"level":0,"is_auto":false,)"
                  R"("started_at":0,"position":)" +
                  std::to_string(position) + "}";
    StartToMainScene(R"({"usd_coof":12.5,"usd_magnitude":1,"file_updated_time":1700000000,"miners":[)"
                     R"({"miner_type":"Junkcoin","is_active":true,"rig_count":30,"level":2,"is_auto":false,)"
                     R"("started_at":0,"position":0},)"
                     R"({"miner_type":"NEM","is_active":true,"rig_count":3,"level":0,"is_auto":true,)"
                     R"("started_at":1699999990,"position":1})" +
                     blanks + "]}");
    ASSERT_TRUE(PlayerPrefsHelper::IsTutorFinished()); // the bot tutorial ran
    const auto& upload = transport->sent.at(WaitFor("/users/default/state"));
    ASSERT_EQ(upload.request.method, HttpMethod::Put);
    std::vector<std::string> types, rigs, owned;
    for (const auto& [key, value] : testing::DecodeForm(upload.request.body)) {
        if (key == "state[miners][][miner_type]")
            types.push_back(value);
        if (key == "state[miners][][rig_count]")
            rigs.push_back(value);
        if (key == "state[miners][][is_active]")
            owned.push_back(value);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"Junkcoin", "NEM", "Komodo", "Neo", "Litecoin", "Monero",
                                               "Dash", "Ethereum", "Bitcoin_Cash", "Bitcoin"}));
    EXPECT_EQ(rigs, (std::vector<std::string>{"30", "3", "0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(owned.at(1), "true");
    EXPECT_EQ(owned.at(2), "false");
    EXPECT_EQ(app->Generators().at(0)->GetUpgradeLevel().Value(), 2);
    EXPECT_TRUE(app->Generators().at(1)->IsAutoMiner());
}

TEST_F(GameControllerTest, TheBotTutorialRunsOnceAndUnlocksTheScreens) {
    StartToMainScene();
    auto& player = app->Player();
    player.AddMinedAmount(LargeNumber(1000.0));
    player.ExchangeCurrentBitcoins(); // enough for a bot: the tutorial starts
    EXPECT_TRUE(app->Controller()->inTutorial());
    EXPECT_EQ(app->Screens()->tutorialSteps, (std::vector<std::string>{"menu", "bots", "buy bot"}));
    EXPECT_TRUE(PlayerPrefsHelper::IsTutorFinished());
    EXPECT_TRUE(app->Screens()->sideButtonsEnabled);
    player.AddMinedAmount(LargeNumber(1000.0));
    player.ExchangeCurrentBitcoins();
    EXPECT_EQ(app->Screens()->tutorialSteps.size(), 3u);
}

TEST_F(GameControllerTest, LosingTheConnectionShowsThePopupEachTimeAndItClosesOnReturn) {
    StartToMainScene();
    auto* screens = app->Screens();
    for (int loss = 1; loss <= 2; ++loss) {
        app->Player().TryToGetMe();
        transport->EndWith(WaitFor("/users/me"), HttpEndState::ConnectTimeout);
        EXPECT_TRUE(screens->noInternetShowing);
        EXPECT_EQ(screens->noInternetShownCount, loss);
        screens->PressReconnect(); // asks for the user record again
        Answer("/users/me", kUser);
        EXPECT_FALSE(screens->noInternetShowing);
    }
}

TEST_F(GameControllerTest, NoOfflineEarningsWithoutAKnownSaveTime) {
    StartToMainScene(
        R"({"miners":[{"miner_type":"Junkcoin","is_active":true,"rig_count":1,"is_auto":true}]})");
    const LargeNumber before = app->Player().GetLifetimeBtc();
    app->Controller()->TryGetOfflineEarningsForCurrentState();
    Frames(2);
    EXPECT_TRUE(app->Player().GetLifetimeBtc() == before);
}

TEST_F(GameControllerTest, ReturningCreditsTheTimeSinceTheLastSave) {
    StartToMainScene(R"({"file_updated_time":1700000000,"miners":[
        {"miner_type":"Junkcoin","is_active":true,"rig_count":10,"is_auto":true}]})");
    const LargeNumber before = app->Player().GetLifetimeBtc();
    loop->NotifyBackground();
    loop->NotifyReturn();
    Answer("/users/server_time", R"({"time":1700003600})"); // an hour later
    Frames(2);
    EXPECT_TRUE(app->Player().GetLifetimeBtc() > before);
    EXPECT_EQ(app->Playground()->WelcomeBackCount(), 1);
    EXPECT_GE(app->Notifications().PendingNotifications().size(), 1u); // the return reminder
}

} // namespace
} // namespace idlerig
