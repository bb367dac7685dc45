// The real main screen's frame cost, against a running development server: the game with all its
// screens, ten owned lines with bots running (the header counting, when it is built), each frame
// the main loop's update and the drawing of the scene at 562 x 1218. Reported: update, draw and
// update + draw milliseconds per frame (mean, p50, p99), heap allocations per frame and the frames
// that allocated at all. Off-screen with the software renderer by default; with --window it draws
// into a window with SDL's software renderer (under xvfb-run without a display). Then an hour of
// game time fast-forwarded with the built-in player and the whole view tree updating (not drawn).
// Usage: screens_bench --server http://127.0.0.1:PORT [--window] [--frames 3000] [--seconds 3600]

#include "AllocationCounter.h"

#include "economy/PlayerData.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "game/FastForward.h"
#include "game/GameApp.h"
#include "mining/MinerGenerator.h"
#include "persistence/PlayerPrefsHelper.h"
#include "screens/common/Look.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/WindowedScreens.h"
#include "screens/playground/PlaygroundScreenPresenter.h"
#include "shell/AutoPlayer.h"
#include "ui/Display.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace idlerig {
namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}
double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Stats {
    double mean = 0, p50 = 0, p99 = 0;
};
Stats Summary(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    Stats s;
    for (double x : v)
        s.mean += x;
    s.mean /= static_cast<double>(v.size());
    s.p50 = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    return s;
}

int CountViews(const View& v) {
    int n = 1;
    for (std::size_t i = 0; i < v.ChildCount(); ++i)
        n += CountViews(v.Child(i));
    return n;
}

std::filesystem::path NewFolder() {
    std::random_device random;
    return std::filesystem::temp_directory_path() / fmt::format("idlerig_screens_bench_{}", random());
}

// A game with its screens on the real clock for the network, its frames stepped by the bench.
struct Game {
    explicit Game(const std::string& server) : folder(NewFolder()) {
        GameAppSettings settings;
        settings.dataFolder = folder;
        settings.baseAddress = server;
        settings.fastSimulators = true;
        settings.screens = screens;
        app = std::make_unique<GameApp>(loop, settings);
        app->Start();
    }
    ~Game() {
        app.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    bool Until(const std::function<bool()>& done, double seconds = 30) {
        const auto start = Clock::now();
        while (Since(start) < seconds) {
            loop.StepFrame(1.0 / 60);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
    bool CardsShown() const {
        auto* main = screens->MainScene();
        return app->InMainScene() && main &&
               static_cast<PlaygroundScreenPresenter*>(main->parts.playground)->MinerStatesConfigured();
    }

    std::filesystem::path folder;
    MainLoop loop;
    std::shared_ptr<WindowedScreens> screens = std::make_shared<WindowedScreens>(WindowedScreens::Settings{});
    std::unique_ptr<GameApp> app;
};

int Frames(const std::string& server, bool window, int frames) {
    auto display = Display::Open({562, 1218, "screens_bench", !window, window});
    if (!display) {
        fmt::print("no display\n");
        return 1;
    }
    Game game(server);
    if (!game.Until([&] { return game.CardsShown(); })) {
        fmt::print("the main scene was not reached\n");
        return 1;
    }
    // A player past the tutorial: ten owned lines, each with rigs and its bot.
    PlayerPrefsHelper::SaveTutorFinished();
    game.loop.NotifyQuit();
    game.Until([&] { return !game.app->IsWaitingForOutside(); }, 5);
    Game played(server);
    if (!played.Until([&] { return played.CardsShown(); })) {
        fmt::print("the main scene was not reached again\n");
        return 1;
    }
    for (const auto& line : played.app->Generators()) {
        if (!line->IsOwned().Value())
            line->Own();
        line->IncrementMinerCount(30);
        line->SetAutomaticMiner(true);
    }
    played.app->Player().AddMinedAmount(LargeNumber(5.0, 3));
    Renderer& renderer = display->GetRenderer();
    UiScene* ui = played.screens->CurrentScene();
    auto draw = [&] {
        renderer.Clear(Look::Background);
        ui->Draw(renderer);
        display->Present();
    };
    for (int i = 0; i < 300; ++i) { // warm the caches and the vectors' capacities
        played.loop.StepFrame(1.0 / 60);
        draw();
    }
    std::vector<double> update, drawing, both;
    update.reserve(static_cast<std::size_t>(frames));
    drawing.reserve(static_cast<std::size_t>(frames));
    both.reserve(static_cast<std::size_t>(frames));
    const auto allocationsBefore = AllocationCount();
    int framesWithAllocations = 0;
    for (int i = 0; i < frames; ++i) {
        const auto allocations = AllocationCount();
        const auto t0 = Clock::now();
        played.loop.StepFrame(1.0 / 60);
        const auto t1 = Clock::now();
        draw();
        const auto t2 = Clock::now();
        framesWithAllocations += AllocationCount() != allocations;
        update.push_back(Ms(t0, t1));
        drawing.push_back(Ms(t1, t2));
        both.push_back(Ms(t0, t2));
    }
    const auto u = Summary(update), d = Summary(drawing), b = Summary(both);
    fmt::print("main screen, {} views, {} ({} renderer{}), {} frames of 1/60 s, ten lines with bots:\n",
               CountViews(ui->Root()), window ? "window" : "off-screen", display->RendererName(),
               window ? "" : ", software", frames);
    fmt::print("  update        mean {:.3f} ms  p50 {:.3f} ms  p99 {:.3f} ms\n", u.mean, u.p50, u.p99);
    fmt::print("  draw          mean {:.3f} ms  p50 {:.3f} ms  p99 {:.3f} ms\n", d.mean, d.p50, d.p99);
    fmt::print("  update + draw mean {:.3f} ms  p50 {:.3f} ms  p99 {:.3f} ms\n", b.mean, b.p50, b.p99);
    fmt::print("  heap allocations: {:.3f} per frame, {} frames allocated at all\n",
               static_cast<double>(AllocationCount() - allocationsBefore) / frames, framesWithAllocations);
    played.loop.NotifyQuit();
    played.Until([&] { return !played.app->IsWaitingForOutside(); }, 5);
    return 0;
}

int Hour(const std::string& server, double seconds) {
    Game game(server);
    if (!game.Until([&] { return game.CardsShown(); })) {
        fmt::print("the main scene was not reached\n");
        return 1;
    }
    AutoPlayer player(*game.app, *game.screens);
    FastForward fastForward(*game.app, 1.0 / 30);
    const auto start = Clock::now();
    double played = 0;
    std::uint64_t frames = 0;
    while (played < seconds) {
        if (fastForward.Step())
            played += 1.0 / 30;
        ++frames;
    }
    const double wall = Since(start);
    fmt::print("{:.0f} s of game time fast-forwarded with autoplay, the view tree updating (not drawn): "
               "{:.2f} s wall, {} frames ({:.0f} frames/s), {} taps, {} purchases, {} resets\n",
               seconds, wall, frames, frames / wall, player.Taps(), player.Purchases(), player.Resets());
    game.loop.NotifyQuit();
    game.Until([&] { return !game.app->IsWaitingForOutside(); }, 5);
    return 0;
}

} // namespace
} // namespace idlerig

int main(int argc, char** argv) {
    CLI::App cli{"idlerig main-screen measurements"};
    std::string server;
    bool window = false;
    int frames = 3000;
    double seconds = 3600;
    cli.add_option("--server", server, "base address of a running development server")->required();
    cli.add_flag("--window", window, "draw into a window (software renderer) instead of off-screen");
    cli.add_option("--frames", frames, "frames measured")->capture_default_str();
    cli.add_option("--seconds", seconds, "game seconds to fast-forward with autoplay (0: none)")
        ->capture_default_str();
    CLI11_PARSE(cli, argc, argv);
    idlerig::Log::SetStderrEnabled(false);
    int code = idlerig::Frames(server, window, frames);
    if (code == 0 && seconds > 0)
        code = idlerig::Hour(server, seconds);
    return code;
}
