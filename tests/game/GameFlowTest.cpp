// The whole game logic end to end, headless, against the development server on loopback.

#include "CuttableRelay.h"
#include "ScreensProbe.h"
#include "economy/PlayerData.h"
#include "engine/AppConfig.h"
#include "engine/AppPaths.h"
#include "engine/DeviceInfo.h"
#include "engine/MainLoop.h"
#include "engine/SceneManager.h"
#include "engine/ServerTime.h"
#include "game/GameApp.h"
#include "game/GameController.h"
#include "game/LoadingScreenPresenter.h"
#include "mining/MinerGenerator.h"
#include "mining/MinerManagerSystem.h"
#include "net/ApiInterface.h"
#include "net/LivePeers.h"
#include "persistence/LocalSaveController.h"
#include "persistence/PlayerPrefsHelper.h"
#include "persistence/StringCipher.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

namespace idlerig {
namespace {

using testing::DevServerProcess;

std::filesystem::path NewFolder(const char* prefix) {
    std::random_device random;
    auto folder = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
    std::filesystem::create_directories(folder);
    return folder;
}

class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<DevServerProcess>();
        dataFolder = NewFolder("idlerig_game_");
    }
    void TearDown() override {
        app.reset();
        loop.reset();
        std::filesystem::remove_all(dataFolder);
    }

    GameAppSettings Settings(std::string baseAddress) const {
        GameAppSettings settings;
        settings.dataFolder = dataFolder;
        settings.baseAddress = std::move(baseAddress);
        settings.fastSimulators = true;
        settings.connectTimeoutSeconds = 1;
        settings.totalTimeoutSeconds = 5;
        return settings;
    }

    // A new run of the app on this device (the data folder is kept between runs).
    void StartApp(std::optional<std::string> baseAddress = std::nullopt) {
        app.reset();
        loop = std::make_unique<MainLoop>();
        probe = std::make_unique<testing::ScreensProbe>();
        auto settings = Settings(baseAddress.value_or(server->BaseAddress()));
        settings.screens = probe->screens;
        app = std::make_unique<GameApp>(*loop, settings);
        app->Start();
    }

    // Steps frames of 1/30 s until `done` holds; the network answers in real time meanwhile.
    bool PumpUntil(const std::function<bool()>& done, double realSeconds = 15) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            loop->StepFrame(1.0 / 30);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void PumpFor(double gameSeconds) {
        for (int i = 0; i < static_cast<int>(gameSeconds * 30); ++i) {
            loop->StepFrame(1.0 / 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool ReachMainScene() {
        return PumpUntil([this] { return app->InMainScene() && probe->MinerStatesConfigured(); });
    }
    MinerGenerator& Line(std::size_t i) { return *app->Generators().at(i); }

    // The server's copy of the default state, fetched as any client of this player would.
    std::shared_ptr<PlayerSaveInfo> ServerCopy() const {
        const auto address = server->BaseAddress();
        httplib::Client client(address);
        auto reply = client.Get("/api/v2/users/default/state",
                                {{"Authorization", "Bearer " + PlayerPrefsHelper::GetPlayersToken()}});
        if (!reply || reply->status != 200)
            return nullptr;
        return PlayerSaveInfo::FromJson(reply->body);
    }
    // Quits the running app as the player would and lets its quit save finish.
    void QuitApp() {
        loop->NotifyQuit();
        PumpFor(1.0);
        app.reset();
        loop.reset();
    }
    // A reinstall: the app's data are gone; the device's identifier is the platform's and stays.
    void WipeDataFolderKeepingTheDeviceId() {
        const auto deviceId = dataFolder / "device_id";
        const auto kept =
            std::filesystem::temp_directory_path() / ("idlerig_device_id_" + std::to_string(::getpid()));
        std::filesystem::copy_file(deviceId, kept, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove_all(dataFolder);
        std::filesystem::create_directories(dataFolder);
        std::filesystem::copy_file(kept, deviceId);
        std::filesystem::remove(kept);
    }

    std::unique_ptr<DevServerProcess> server;
    std::filesystem::path dataFolder;
    std::unique_ptr<MainLoop> loop;
    std::unique_ptr<testing::ScreensProbe> probe;
    std::unique_ptr<GameApp> app;
};

TEST_F(GameFlowTest, FirstStartOnANewDeviceOpensTheGateWithTheStarterBalance) {
    StartApp();
    ASSERT_TRUE(ReachMainScene());
    auto& player = app->Player();
    EXPECT_TRUE(player.IsDataReady().Value());
    EXPECT_EQ(app->MainSceneLoads(), 1);
    // A fresh record before the tutorial: the first line with one rig and 0.0002 BTC to start with.
    EXPECT_TRUE(player.BtcAmount().Value() == LargeNumber(0.0002));
    EXPECT_TRUE(Line(0).IsOwned().Value());
    EXPECT_EQ(Line(0).GetMinerCount().Value(), 1);
    EXPECT_FALSE(Line(1).IsOwned().Value());
    EXPECT_NE(ServerTime::UtcNowTotalSeconds, 0);
    EXPECT_FALSE(PlayerPrefsHelper::GetPlayersToken().empty());
    EXPECT_FLOAT_EQ(app->Loading() ? app->Loading()->Progress() : 1.0F, 1.0F);
    EXPECT_TRUE(app->Container().Resolve<DeviceInfo>()->NeverSleep()); // the loading scene keeps it awake
}

TEST_F(GameFlowTest, ProgressSurvivesAQuitAndOfflineTimeIsCredited) {
    StartApp();
    ASSERT_TRUE(ReachMainScene());
    PlayerPrefsHelper::SaveTutorFinished(); // saves are kept only after the tutorial
    auto& player = app->Player();
    // Tap the first line until it has mined something, then buy the second line with a bot.
    ASSERT_TRUE(PumpUntil([&] {
        if (!Line(0).IsActivated())
            Line(0).Activate();
        return player.GetLifetimeBtc() > LargeNumber(0.0002);
    }));
    player.ExchangeCurrentBitcoins();
    Line(1).Own();
    Line(1).SetAutomaticMiner(true);
    Line(0).IncrementMinerCount(4);
    const LargeNumber usdBefore = player.UsdAmount().Value();
    app->Controller()->ForceSaveData();
    PumpFor(0.5);
    loop->NotifyQuit();
    PumpFor(1.0);

    StartApp();
    ASSERT_TRUE(ReachMainScene());
    EXPECT_EQ(Line(0).GetMinerCount().Value(), 5);
    EXPECT_TRUE(Line(1).IsOwned().Value());
    EXPECT_TRUE(Line(1).IsAutoMiner());
    EXPECT_TRUE(app->Player().UsdAmount().Value() == usdBefore);

    // Away for a few seconds: on return the bot line's offline earnings are credited.
    loop->NotifyBackground();
    PumpFor(0.2);
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    const LargeNumber lifetimeBefore = app->Player().GetLifetimeBtc();
    loop->NotifyReturn();
    ASSERT_TRUE(PumpUntil([&] { return app->Player().GetLifetimeBtc() > lifetimeBefore; }));
    EXPECT_TRUE(probe->Playground().LastOfflineResult() > LargeNumber());
}

// The progress of a game whose later lines are not bought yet reaches the server; after a reinstall
// (a new data folder on the same device) the server's copy is loaded, the first save of the new
// install (the bot tutorial's, at once) keeps every line, and the next start comes in with it.
TEST_F(GameFlowTest, ProgressReachesTheServerAndSurvivesAReinstall) {
    StartApp();
    ASSERT_TRUE(ReachMainScene());
    PlayerPrefsHelper::SaveTutorFinished();
    auto& player = app->Player();
    Line(0).IncrementMinerCount(29);
    Line(1).Own();
    Line(1).SetAutomaticMiner(true);
    player.AddMinedAmount(LargeNumber(20.0)); // enough USD for a bot after the exchange
    player.ExchangeCurrentBitcoins();
    player.AddMinedAmount(LargeNumber(0.5));
    app->Controller()->ForceSaveData();

    auto holdsTheProgress = [&](const std::shared_ptr<PlayerSaveInfo>& copy) {
        if (!copy || copy->miners.size() != app->Generators().size())
            return false;
        auto& junkcoin = *copy->miners[0];
        auto& nem = *copy->miners[1];
        for (std::size_t i = 2; i < copy->miners.size(); ++i)
            if (copy->miners[i]->is_active || copy->miners[i]->rig_count != 0)
                return false;
        return junkcoin.miner_type == "Junkcoin" && junkcoin.rig_count == 30 && nem.miner_type == "NEM" &&
               nem.is_active && nem.is_auto;
    };
    ASSERT_TRUE(PumpUntil([&] { return holdsTheProgress(ServerCopy()); }));
    const auto local = *player.CurrentSaveInfo();
    const auto copy = ServerCopy();
    EXPECT_EQ(copy->usd_coof, local.usd_coof);
    EXPECT_EQ(copy->usd_magnitude, local.usd_magnitude);
    EXPECT_EQ(copy->btc_coof, local.btc_coof);
    EXPECT_EQ(copy->btc_magnitude, local.btc_magnitude);
    EXPECT_EQ(copy->lifetime_btc_coof, local.lifetime_btc_coof);
    QuitApp();

    WipeDataFolderKeepingTheDeviceId();
    StartApp();
    ASSERT_TRUE(ReachMainScene());
    EXPECT_EQ(Line(0).GetMinerCount().Value(), 30);
    EXPECT_TRUE(Line(1).IsAutoMiner());
    EXPECT_TRUE(app->Player().UsdAmount().Value() == LargeNumber(local.usd_coof, local.usd_magnitude));
    // The new install saves as soon as its player is past the tutorial (a save the moment the data
    // are ready is PlayerDataTest.ASaveTheMomentTheDataAreReadyKeepsEveryLine).
    PlayerPrefsHelper::SaveTutorFinished();
    app->Controller()->ForceSaveData();
    PumpFor(1.0);
    EXPECT_TRUE(holdsTheProgress(ServerCopy()));
    QuitApp();

    StartApp();
    ASSERT_TRUE(ReachMainScene());
    EXPECT_EQ(Line(0).GetMinerCount().Value(), 30);
    EXPECT_TRUE(Line(1).IsOwned().Value());
    EXPECT_TRUE(holdsTheProgress(app->Player().CurrentSaveInfo()));
}

// A save holding a value at an edge (from an old version, a bad copy, a hand-edited file) is held
// to what the server accepts when it loads, so the next upload goes through instead of every later
// one being refused.
TEST_F(GameFlowTest, ASaveHoldingAnEdgeValueStillUploads) {
    const struct {
        const char* name;
        std::function<void(PlayerSaveInfo&)> spoil;
    } cases[] = {
        {"the largest float as a coefficient", [](auto& r) { r.investors_coof = 3.4028235e38F; }},
        {"a coefficient the float rounds to 1000", [](auto& r) { r.usd_coof = 999999.97F; }},
        {"a coefficient below one",
         [](auto& r) { r.lifetime_btc_coof = 0.001F, r.lifetime_btc_magnitude = 4; }},
        {"the largest magnitude", [](auto& r) { r.btc_coof = 5.0F, r.btc_magnitude = 2147483647; }},
        {"the smallest magnitude",
         [](auto& r) { r.leaderboard_btc_coof = 5.0F, r.leaderboard_btc_magnitude = -2147483647 - 1; }},
        {"negative amounts", [](auto& r) { r.usd_coof = -1.0F, r.investors_coof = -2.0F; }},
        {"a negative event id", [](auto& r) { r.event_id = -1; }},
        {"the largest rig count and level",
         [](auto& r) { r.miners[1]->rig_count = 2147483647, r.miners[1]->level = 2147483647; }},
        {"a period started at 2^63 / 4", [](auto& r) { r.miners[0]->started_at = std::int64_t{1} << 61; }},
        {"a period started a day after the save",
         [](auto& r) { r.miners[0]->started_at = r.file_updated_time + 86400; }},
        {"a negative period start", [](auto& r) { r.miners[0]->started_at = -5; }},
    };
    StartApp();
    ASSERT_TRUE(ReachMainScene());
    PlayerPrefsHelper::SaveTutorFinished();
    const std::string passPhrase = LocalSaveController::PassPhrase(AppConfig::Load(AppConfig::FindPath()));
    std::int32_t marker = 2; // the first line's rig count of each case's save, as the server sees it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuitApp();
        PlayerSaveInfo record;
        record.file_updated_time = ServerTime::UtcNowTotalSeconds + 60; // newer than the quit's upload
        for (const char* type : {"Junkcoin", "NEM"}) {
            auto miner = std::make_shared<MinerSaveInfo>();
            miner->miner_type = type;
            miner->is_active = true;
            miner->rig_count = 1;
            record.miners.push_back(miner);
        }
        record.miners[0]->rig_count = ++marker;
        c.spoil(record);
        std::ofstream(dataFolder / "default_saves", std::ios::binary)
            << StringCipher::Encrypt(record.ToJson(), passPhrase) << "\n";

        StartApp();
        ASSERT_TRUE(ReachMainScene());
        app->Controller()->ForceSaveData();
        EXPECT_TRUE(PumpUntil([&] {
            auto copy = ServerCopy();
            return copy && copy->miners.at(0)->rig_count == marker;
        }));
    }
}

TEST_F(GameFlowTest, ABannedUserIsShownTheNoAccessPopup) {
    StartApp();
    ASSERT_TRUE(ReachMainScene());
    const auto userId = std::to_string(app->Player().GetLastUserResponse()->user->id);
    server->Admin({"ban", "--user", userId});

    StartApp();
    bool noAccess = false;
    auto subscription = app->Player().needNoAccessPopup.Subscribe([&](const bool&) { noAccess = true; });
    ASSERT_TRUE(PumpUntil([&] { return noAccess; }));
    PumpFor(0.5);
    EXPECT_FALSE(app->InMainScene());
}

TEST_F(GameFlowTest, AServerThatIsDownAtStartShowsNoInternetInTheLoadingScene) {
    testing::UnacceptingSocket nowhere;
    StartApp(nowhere.BaseAddress());
    int shown = 0;
    auto subscription = app->Player().needShowNoInternetPopup.Subscribe(
        [&](const std::function<void()>& action) { shown += static_cast<bool>(action); });
    ASSERT_TRUE(PumpUntil([&] { return shown > 0; }));
    EXPECT_FALSE(app->InMainScene());
    EXPECT_FALSE(app->Api().internetConnectionStatus().Value());
}

TEST_F(GameFlowTest, AServerThatGoesAwayMidRunShowsNoInternetAndTheGameRecoversWhenItReturns) {
    const auto serverAddress = server->BaseAddress();
    testing::CuttableRelay relay(std::stoi(serverAddress.substr(serverAddress.rfind(':') + 1)));
    StartApp(relay.BaseAddress());
    ASSERT_TRUE(ReachMainScene());
    ASSERT_FALSE(PlayerPrefsHelper::IsTutorFinished()); // a new player: a hard step's overlay is up
    relay.Cut();
    app->Player().TryToGetMe(); // any request: its connection times out
    ASSERT_TRUE(PumpUntil([&] { return probe->NoInternetShowing(); }));
    EXPECT_FALSE(app->Api().internetConnectionStatus().Value());
    probe->PressReconnect(); // still away: the popup stays
    PumpFor(1.5);
    EXPECT_TRUE(probe->NoInternetShowing());

    relay.Restore();
    ASSERT_TRUE(PumpUntil(
        [&] {
            probe->PressReconnect(); // pressed again once the last try has answered
            return !probe->NoInternetShowing();
        },
        6)); // the tap itself reconnects, not the next periodic request
    EXPECT_TRUE(app->Api().internetConnectionStatus().Value());
    EXPECT_TRUE(app->InMainScene());
}

TEST_F(GameFlowTest, APrestigeResetKeepsLifetimeBtcAndReloadsWithTheNewInvestors) {
    StartApp();
    ASSERT_TRUE(ReachMainScene());
    PlayerPrefsHelper::SaveTutorFinished();
    auto& player = app->Player();
    player.AddMinedAmount(LargeNumber(1.0, 6)); // 10^18 BTC mined in this run
    const LargeNumber lifetime = player.GetLifetimeBtc();
    const LargeNumber expected = player.CalculateExpectedInvestorsAmount();
    EXPECT_TRUE(expected == LargeNumber(15000.0)); // 150 x sqrt(10^18 x 10 x 10^-15)

    player.PerformPrestige(expected);
    app->SceneManager().LoadScene(Scenes::LoadingScene, true);
    ASSERT_TRUE(PumpUntil(
        [&] { return app->MainSceneLoads() == 2 && app->InMainScene() && probe->MinerStatesConfigured(); }));
    EXPECT_TRUE(app->Player().PrestigeAmount().Value() == expected);
    EXPECT_TRUE(app->Player().GetLifetimeBtc() == lifetime);
    EXPECT_TRUE(app->Player().GetThisRunBtc() < LargeNumber(1.0));
    EXPECT_EQ(Line(0).GetMinerCount().Value(), 1);
}

TEST_F(GameFlowTest, AContestIsJoinedPlayedFinishedAndItsRewardClaimedOnce) {
    server->Admin({"contest-start"});
    StartApp();
    ASSERT_TRUE(ReachMainScene());
    PlayerPrefsHelper::SaveTutorFinished();
    auto& player = app->Player();
    auto event = player.GetLastUserResponse()->current_event;
    ASSERT_TRUE(event);
    const std::string contest = std::to_string(event->id);
    Line(1).Own(); // a line of the main game, not of the contest's fresh run

    bool joined = false;
    player.TryToJoinEvent([&] { joined = true; });
    ASSERT_TRUE(PumpUntil([&] { return joined; }));
    player.SwitchToState(contest, [&] { app->SceneManager().LoadScene(Scenes::LoadingScene, true); });
    ASSERT_TRUE(PumpUntil(
        [&] { return app->MainSceneLoads() == 2 && app->InMainScene() && probe->MinerStatesConfigured(); }));
    EXPECT_EQ(app->Player().CurrentSaveInfo()->CurrentStateName(), contest);
    EXPECT_EQ(app->Player().GetLastUserResponse()->user->current_state_name, contest);
    EXPECT_FALSE(Line(1).IsOwned().Value());
    EXPECT_EQ(app->Player().CurrentSaveInfo()->miners.at(1)->miner_type, "NEM");

    // Score in the contest, save it, then the contest ends: the game goes back to "default".
    app->Player().AddMinedAmount(LargeNumber(5.0));
    app->Controller()->ForceSaveData();
    PumpFor(1.0);
    server->Admin({"contest-finish"});
    app->Player().TryToGetMe();
    ASSERT_TRUE(PumpUntil([&] { return app->Player().CheckIsWrongState(); }));
    app->SceneManager().LoadScene(Scenes::LoadingScene, true);
    ASSERT_TRUE(PumpUntil([&] {
        return app->MainSceneLoads() >= 4 && app->InMainScene() &&
               app->Player().GetLastUserResponse()->user->current_state_name == "default";
    }));
    EXPECT_EQ(app->Player().CurrentSaveInfo()->CurrentStateName(), "default");

    ASSERT_TRUE(PumpUntil([&] { return app->Player().CheckEventRewardIsReady(); }));
    ASSERT_TRUE(PumpUntil([&] { return probe->RewardShown(); }));
    const std::int32_t gemsBefore = app->Player().PremiumCredits().Value();
    app->Player().TryToClaimEventReward();
    ASSERT_TRUE(PumpUntil([&] { return !app->Player().CheckEventRewardIsReady(); }));
    EXPECT_GE(app->Player().PremiumCredits().Value(), gemsBefore);
}

} // namespace
} // namespace idlerig
