// The real main screen's frame cost, against a running development server: the game with all its
// screens, a returning player with ten owned lines with bots running and auto exchange on (the
// header counting), each frame the main loop's update and the drawing of the scene at 562 x 1218.
// Reported: update, draw, present and their sum in milliseconds per frame (mean, p50, p99), heap
// allocations per frame and the frames that allocated at all, and the allocations of the frames
// that neither save, send or answer a request nor load a picture: those must be none (the call
// stacks of the first ones are printed and the program exits with status 2). Off-screen with the
// software renderer by default; with --window it draws into a window with SDL's software renderer,
// or its accelerated one with --accelerated (under xvfb-run without a display). Then an hour of game time
// fast-forwarded with the built-in player and the whole view tree updating (not drawn). Usage: screens_bench
// --server http://127.0.0.1:PORT [--window [--accelerated]] [--frames 3000] [--seconds 3600]
//        [--changing-texts N] [--trace-allocations N] [--screenshot FILE]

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
#include "ui/NavigationSystem.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <CLI/CLI.hpp>
#include <cxxabi.h>
#include <execinfo.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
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

// The call stacks of the first allocations of the measured frames (--trace-allocations N), kept
// in a fixed table so that recording them allocates nothing through operator new.
constexpr int TraceDepth = 24;
struct TracedAllocation {
    std::size_t size = 0;
    int depth = 0;
    std::array<void*, TraceDepth> frames{};
};
std::array<TracedAllocation, 64> gTraced{};
std::atomic<int> gTracedCount{0};
int gTraceWanted = 0;

void TraceAllocation(std::size_t size) {
    const int i = gTracedCount.fetch_add(1);
    if (i >= gTraceWanted || i >= static_cast<int>(gTraced.size()))
        return;
    gTraced[i].size = size;
    gTraced[i].depth = backtrace(gTraced[i].frames.data(), TraceDepth);
}

// "program(_ZN7idlerig...+0x1c) [0x...]": the mangled name sits between '(' and '+'.
std::string Demangled(const char* line) {
    std::string text(line);
    const auto open = text.find('(');
    const auto plus = open == std::string::npos ? open : text.find('+', open);
    if (plus == std::string::npos || plus == open + 1)
        return text;
    int status = 0;
    char* name =
        abi::__cxa_demangle(text.substr(open + 1, plus - open - 1).c_str(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : text;
    std::free(name);
    return result;
}

void PrintTracedAllocations() {
    const int n = std::min({gTracedCount.load(), gTraceWanted, static_cast<int>(gTraced.size())});
    for (int i = 0; i < n; ++i) {
        fmt::print("allocation {} of {} bytes:\n", i + 1, gTraced[i].size);
        char** names = backtrace_symbols(gTraced[i].frames.data(), gTraced[i].depth);
        for (int f = 2; names && f < gTraced[i].depth; ++f) // past the hook and operator new
            fmt::print("    {}\n", Demangled(names[f]));
        std::free(names);
    }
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

// A game with its screens on the real clock for the network, its frames stepped by the bench. It
// removes its data folder when it ends unless `keepFolder` (the next game plays on from it).
struct Game {
    explicit Game(const std::string& server, std::filesystem::path dataFolder = NewFolder(),
                  bool keep = false)
        : folder(std::move(dataFolder)), keepFolder(keep) {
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
        if (!keepFolder)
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
    bool keepFolder = false;
    MainLoop loop;
    std::shared_ptr<WindowedScreens> screens = std::make_shared<WindowedScreens>(WindowedScreens::Settings{});
    std::unique_ptr<GameApp> app;
};

int Frames(const std::string& server, bool window, bool accelerated, int frames, int traceAllocations,
           int changingTexts, const std::string& screenshot) {
    Display::Options options;
    options.title = "screens_bench";
    options.forceHeadless = !window;
    options.softwareRenderer = window && !accelerated;
    auto display = Display::Open(options);
    if (!display) {
        fmt::print("no display\n");
        return 1;
    }
    // A returning player past the tutorial with auto exchange on (the preferences live in the
    // game's data folder).
    const auto folder = NewFolder();
    struct RemovedAtEnd {
        std::filesystem::path path;
        ~RemovedAtEnd() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } removed{folder};
    {
        Game first(server, folder, true);
        if (!first.Until([&] { return first.CardsShown(); })) {
            fmt::print("the main scene was not reached\n");
            return 1;
        }
        PlayerPrefsHelper::SaveTutorFinished();
        PlayerPrefsHelper::SaveAutoExchange(true); // the USD balance counts too, every 5 s
        first.loop.NotifyQuit();
        first.Until([&] { return !first.app->HasOutsideWorkPending(); }, 5);
    }
    Game played(server, folder, true);
    if (!played.Until([&] { return played.CardsShown(); })) {
        fmt::print("the main scene was not reached again\n");
        return 1;
    }
    // The greeting of a returning player (the house ad or the welcome back) is put away.
    NavigationSystem& navigation = played.screens->MainScene()->Navigation();
    played.Until(
        [&] { return played.app->Player().IsCustomAdAvailable() || !navigation.navigationStack.empty(); }, 5);
    played.Until([] { return false; }, 0.5);
    navigation.BackToMainScreen();
    // Ten owned lines, each with rigs and its bot.
    for (const auto& line : played.app->Generators()) {
        if (!line->IsOwned().Value())
            line->Own();
        line->IncrementMinerCount(30);
        line->SetAutomaticMiner(true);
    }
    played.app->Player().AddMinedAmount(LargeNumber(5.0, 1)); // the lines' cycles move the header's numbers
    Renderer& renderer = display->GetRenderer();
    UiScene* ui = played.screens->CurrentScene();
    // --changing-texts N: N more labels over the screen whose texts change every frame, 1 to 120
    // bytes long, written from a buffer the bench keeps (as the screens' counters do).
    std::vector<Text*> texts;
    for (int i = 0; i < changingTexts; ++i) {
        View& label = ui->Root().AddChild(fmt::format("BenchText{}", i));
        label.Place({0.5f, 0}, {0.5f, 0}, {0, 60.f + 40.f * static_cast<float>(i % 50)}, {1000, 40});
        texts.push_back(&label.AddComponent<Text>());
        texts.back()->SetFontSize(30);
    }
    std::string value;
    std::uint64_t frame = 0;
    auto changeTexts = [&] {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            value.clear();
            fmt::format_to(std::back_inserter(value), "{}.{:02} Quadrillion BTC ", (frame * 7 + i) % 1000,
                           (frame + i) % 100);
            value.resize(1 + (frame * 13 + i * 7) % 120, '#');
            texts[i]->SetText(std::string_view(value));
        }
        ++frame;
    };
    auto draw = [&] {
        renderer.Clear(Look::Background);
        ui->Draw(renderer);
    };
    for (int i = 0; i < 300; ++i) { // warm the caches and the vectors' capacities
        changeTexts();
        played.loop.StepFrame(1.0 / 60);
        draw();
        display->Present();
    }
    if (!navigation.navigationStack.empty())
        fmt::print("note: a screen or popup is open over the main screen\n");
    std::vector<double> update, drawing, presenting, both;
    update.reserve(static_cast<std::size_t>(frames));
    drawing.reserve(static_cast<std::size_t>(frames));
    presenting.reserve(static_cast<std::size_t>(frames));
    both.reserve(static_cast<std::size_t>(frames));
    // Frames that save, send or answer a request or load a picture may allocate; every other
    // frame must not. The call stacks of the first allocations of those quiet frames are kept.
    gTraceWanted = traceAllocations;
    if (traceAllocations > 0)
        SetAllocationHook(&TraceAllocation);
    const auto allocationsBefore = AllocationCount();
    int framesWithAllocations = 0, outsideFrames = 0, quietFramesWithAllocations = 0;
    std::uint64_t quietAllocations = 0;
    for (int i = 0; i < frames; ++i) {
        const auto allocations = AllocationCount();
        const int traced = gTracedCount.load();
        const auto stats = renderer.GetStats();
        const bool outsideBefore = played.app->HasOutsideWorkPending();
        const auto t0 = Clock::now();
        changeTexts();
        played.loop.StepFrame(1.0 / 60);
        const auto t1 = Clock::now();
        draw();
        const auto t2 = Clock::now();
        display->Present();
        const auto t3 = Clock::now();
        const auto allocated = AllocationCount() - allocations;
        const bool loaded = renderer.GetStats().spriteRasters != stats.spriteRasters ||
                            renderer.GetStats().glyphMisses != stats.glyphMisses;
        const bool outside = outsideBefore || played.app->HasOutsideWorkPending() || loaded;
        framesWithAllocations += allocated != 0;
        outsideFrames += outside;
        if (outside)
            gTracedCount.store(traced); // not a quiet frame: its allocations are allowed
        else if (allocated != 0) {
            ++quietFramesWithAllocations;
            quietAllocations += allocated;
        }
        update.push_back(Ms(t0, t1));
        drawing.push_back(Ms(t1, t2));
        presenting.push_back(Ms(t2, t3));
        both.push_back(Ms(t0, t3));
    }
    const auto measuredAllocations = AllocationCount() - allocationsBefore; // before the summaries copy
    SetAllocationHook(nullptr);
    const auto u = Summary(update), d = Summary(drawing), p = Summary(presenting), b = Summary(both);
    fmt::print("main screen, {} views, {} ({} renderer), {} frames of 1/60 s, ten lines with bots{}:\n",
               CountViews(ui->Root()), window ? "window" : "off-screen", display->RendererName(), frames,
               texts.empty() ? "" : fmt::format(", {} more texts of 1-120 bytes changing", texts.size()));
    fmt::print("  update        mean {:.3f} ms  p50 {:.3f} ms  p99 {:.3f} ms\n", u.mean, u.p50, u.p99);
    fmt::print("  draw          mean {:.3f} ms  p50 {:.3f} ms  p99 {:.3f} ms  (layout: rectangles are "
               "placed from their anchors as they are drawn)\n",
               d.mean, d.p50, d.p99);
    fmt::print("  present       mean {:.3f} ms  p50 {:.3f} ms  p99 {:.3f} ms\n", p.mean, p.p50, p.p99);
    fmt::print("  update + draw + present mean {:.3f} ms  p50 {:.3f} ms  p99 {:.3f} ms\n", b.mean, b.p50,
               b.p99);
    fmt::print("  heap allocations: {:.3f} per frame, {} frames allocated at all\n",
               static_cast<double>(measuredAllocations) / frames, framesWithAllocations);
    fmt::print("  frames with a save, a request or a picture load: {}; the other {} frames: {} allocations "
               "in {} frames\n",
               outsideFrames, frames - outsideFrames, quietAllocations, quietFramesWithAllocations);
    PrintTracedAllocations();
    if (!screenshot.empty() && display->SaveScreenshot(screenshot))
        fmt::print("  last frame saved as {}\n", screenshot);
    played.loop.NotifyQuit();
    played.Until([&] { return !played.app->HasOutsideWorkPending(); }, 5);
    return quietFramesWithAllocations == 0 ? 0 : 2;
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
    bool accelerated = false;
    int frames = 3000;
    double seconds = 3600;
    int traceAllocations = 16;
    int changingTexts = 0;
    std::string screenshot;
    cli.add_option("--server", server, "base address of a running development server")->required();
    cli.add_flag("--window", window, "draw into a window (software renderer) instead of off-screen");
    cli.add_flag("--accelerated", accelerated, "with --window: SDL's accelerated renderer (OpenGL)");
    cli.add_option("--frames", frames, "frames measured")->capture_default_str();
    cli.add_option("--seconds", seconds, "game seconds to fast-forward with autoplay (0: none)")
        ->capture_default_str();
    cli.add_option("--trace-allocations", traceAllocations,
                   "call stacks printed of the first allocations in frames without a save, request or "
                   "picture load (up to 64; 0: none)")
        ->capture_default_str();
    cli.add_option("--changing-texts", changingTexts,
                   "more labels over the main screen whose texts of 1 to 120 bytes change every frame")
        ->capture_default_str();
    cli.add_option("--screenshot", screenshot, "PNG file for the last measured frame");
    CLI11_PARSE(cli, argc, argv);
    idlerig::Log::SetStderrEnabled(false);
    int code =
        idlerig::Frames(server, window, accelerated, frames, traceAllocations, changingTexts, screenshot);
    if (code == 0 && seconds > 0)
        code = idlerig::Hour(server, seconds);
    return code;
}
