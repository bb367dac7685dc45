// Whole-game measurements against a running development server: the cold start to the main scene
// (wall time, requests sent), heap allocations per frame of mining and crediting in steady state,
// and an hour of game time fast-forwarded with the built-in player (wall time, frames per second,
// allocations per frame). Usage: game_bench --server http://127.0.0.1:PORT [--seconds 3600]

#include "AllocationCounter.h"

#include "economy/PlayerData.h"
#include "engine/HttpTransport.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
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

int Run(const std::string& server, double seconds) {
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

    // An hour of play, fast-forwarded, with the built-in player.
    AutoPlayer player(app, *screens);
    const auto playStart = Clock::now();
    const auto allocationsBefore = AllocationCount();
    const double until = loop.Time() + seconds;
    std::uint64_t played = 0;
    while (loop.Time() < until) {
        loop.StepFrame(1.0 / 30);
        ++played;
    }
    const double playWall = Since(playStart);
    fmt::print("{:.0f} s of game time with autoplay: {:.2f} s wall, {} frames, {:.0f} frames/s, "
               "{:.2f} heap allocations/frame, {} purchases, {} resets, {} requests in all\n",
               seconds, playWall, played, played / playWall,
               static_cast<double>(AllocationCount() - allocationsBefore) / played, player.Purchases(),
               player.Resets(), transport->requests);
    fmt::print("balances: {} BTC, {} USD, {} investors\n", app.Player().BtcAmount().Value().ToString(),
               app.Player().UsdAmount().Value().ToString(), app.Player().PrestigeAmount().Value().ToString());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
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
    return idlerig::Run(server, seconds);
}
