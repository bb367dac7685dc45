// Whole-game measurements against a running development server: the cold start to the main scene
// (wall time, requests sent), heap allocations per frame of mining and crediting in steady state,
// and an hour of game time fast-forwarded with the built-in player from a new player's start, as
// the headless game plays it (wall time, frames per second, allocations per frame, what it did). Usage:
// game_bench --server http://127.0.0.1:PORT [--seconds 3600]

#include "AllocationCounter.h"

#include "economy/PlayerData.h"
#include "engine/HttpTransport.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "game/FastForward.h"
#include "game/GameApp.h"
#include "mining/MinerGenerator.h"
#include "persistence/PlayerPrefsHelper.h"
#include "screens/main/WindowedScreens.h"
#include "shell/AutoPlayer.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace idlerig {
namespace {

// Counts the requests the game sends.
class CountingTransport final : public IHttpTransport {
public:
    explicit CountingTransport(MainLoop& loop) : _inner(loop) {}
    HttpRequestHandle Send(HttpRequest request, HttpCallback callback) override {
        ++requests;
        return _inner.Send(std::move(request), std::move(callback));
    }
    int requests = 0;

private:
    CurlHttpTransport _inner;
};

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int Run(const std::string& server) {
    std::random_device random;
    const auto folder =
        std::filesystem::temp_directory_path() / ("idlerig_game_bench_" + std::to_string(random()));
    Log::SetStderrEnabled(false);
    MainLoop loop;
    auto transport = std::make_shared<CountingTransport>(loop);
    GameAppSettings settings;
    settings.dataFolder = folder;
    settings.baseAddress = server;
    settings.fastSimulators = true;
    settings.transport = transport;
    auto screens = std::make_shared<WindowedScreens>(WindowedScreens::Settings{});
    settings.screens = screens; // the whole view tree updates every frame (it is not drawn)

    const auto coldStart = Clock::now();
    GameApp app(loop, settings);
    app.Start();
    while (!app.InMainScene() && Since(coldStart) < 30) {
        loop.RunFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (!app.InMainScene()) {
        fmt::print("the main scene was not reached\n");
        return 1;
    }
    fmt::print("cold start to the main scene: {:.3f} s wall, {} requests\n", Since(coldStart),
               transport->requests);

    // Steady state of mining and crediting: three lines with bots, no purchases.
    PlayerPrefsHelper::SaveTutorFinished();
    for (std::size_t i = 0; i < 3; ++i) {
        auto& line = *app.Generators()[i];
        if (!line.IsOwned().Value())
            line.Own();
        line.IncrementMinerCount(30);
        line.SetAutomaticMiner(true);
    }
    for (int i = 0; i < 300; ++i)
        loop.StepFrame(1.0 / 60);
    const int frames = 6000;
    const auto before = AllocationCount();
    int framesWithAllocations = 0;
    const auto steadyStart = Clock::now();
    for (int i = 0; i < frames; ++i) {
        const auto frameStart = AllocationCount();
        loop.StepFrame(1.0 / 60);
        framesWithAllocations += AllocationCount() != frameStart;
    }
    const double steadyWall = Since(steadyStart);
    fmt::print(
        "steady state ({} frames of 1/60 s, bots mining and crediting, timers running): {:.2f} us/frame, "
        "{:.3f} heap allocations/frame on average, {} frames allocated at all\n",
        frames, steadyWall / frames * 1e6, static_cast<double>(AllocationCount() - before) / frames,
        framesWithAllocations);

    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

// An hour of play by a new player on a device of its own, fast-forwarded as `idlerig --headless
// --autoplay --fast-forward` plays it (frames back to back, no game time while the game waits for
// a reply), with the built-in player from the first tutorial on.
int PlayFastForwarded(const std::string& server, double seconds) {
    std::random_device random;
    const auto folder =
        std::filesystem::temp_directory_path() / ("idlerig_game_bench_play_" + std::to_string(random()));
    MainLoop loop;
    auto transport = std::make_shared<CountingTransport>(loop);
    GameAppSettings settings;
    settings.dataFolder = folder;
    settings.baseAddress = server;
    settings.fastSimulators = true;
    settings.fastForward = true;
    settings.transport = transport;
    auto screens = std::make_shared<WindowedScreens>(WindowedScreens::Settings{});
    settings.screens = screens;
    GameApp app(loop, settings);
    FastForward fastForward(app, 1.0 / 30);
    AutoPlayer player(app, *screens);
    app.Start();
    const auto playStart = Clock::now();
    const auto allocationsBefore = AllocationCount();
    double played = 0;
    std::uint64_t frames = 0;
    while (played < seconds && Since(playStart) < 300) {
        const bool ran = fastForward.Step();
        ++frames;
        if (ran && app.InMainScene())
            played += loop.DeltaTime();
    }
    const double playWall = Since(playStart);
    const auto& habits = player.Counts();
    fmt::print(
        "{:.0f} s of game time with autoplay, fast-forwarded from a new player's start: {:.2f} s wall, "
        "{} frames, {:.0f} frames/s, {:.2f} heap allocations/frame, {} requests\n",
        played, playWall, frames, frames / playWall,
        static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(frames),
        transport->requests);
    fmt::print(
        "autoplay: {} purchases, {} resets, {} exchanges by hand, ads watched for {} boosters and {} time "
        "skips, {} tap boosters, {} contest visits\n",
        habits.purchases, habits.resets, habits.manualExchanges, habits.adBoosters, habits.timeSkips,
        habits.clickBoosters, habits.contestVisits);
    fmt::print("balances: {} BTC, {} USD, {} investors\n", app.Player().BtcAmount().Value().ToString(),
               app.Player().UsdAmount().Value().ToString(), app.Player().PrestigeAmount().Value().ToString());
    loop.NotifyQuit();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return played >= seconds ? 0 : 1;
}

} // namespace
} // namespace idlerig

int main(int argc, char** argv) {
    CLI::App cli{"idlerig whole-game measurements"};
    std::string server;
    double seconds = 3600;
    cli.add_option("--server", server, "base address of a running development server")->required();
    cli.add_option("--seconds", seconds, "game seconds to fast-forward with autoplay")->capture_default_str();
    CLI11_PARSE(cli, argc, argv);
    if (const int code = idlerig::Run(server); code != 0)
        return code;
    return idlerig::PlayFastForwarded(server, seconds);
}
