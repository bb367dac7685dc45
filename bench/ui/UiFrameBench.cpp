// Frame cost of a synthetic main screen: a header, ten line cards in a scroll view, side and
// bottom panels (about 400 views), at 562 x 1218. Each frame runs the main loop (scene update,
// tweens) and draws the scene. Reported per frame: mean, p50 and p99 milliseconds, heap
// allocations, and the glyph cache's hit rate; the thread's CPU time per frame too (steadier than
// wall time on a busy machine). The changing texts are 20 to 60 bytes long, new every frame.
// Off-screen with the software renderer by default; with IDLERIG_BENCH_WINDOW=1 and a display
// (for example under xvfb-run) it draws into a window with SDL's default renderer.

#include "AllocationCounter.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "ui/Display.h"
#include "ui/Gallery.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace idlerig {
namespace {

int CountViews(const View& v) {
    int n = 1;
    for (std::size_t i = 0; i < v.ChildCount(); ++i)
        n += CountViews(v.Child(i));
    return n;
}

void MainScreenFrames(benchmark::State& state, bool changingTexts) {
    Log::SetStderrEnabled(false);
    bool window = std::getenv("IDLERIG_BENCH_WINDOW") != nullptr;
    auto display = Display::Open({562, 1218, "ui_bench", !window, false});
    if (!display) {
        state.SkipWithError("no display");
        return;
    }
    MainLoop loop(std::make_shared<ManualClock>());
    UiScene scene(loop, {562, 1218});
    std::vector<Text*> texts = Gallery::BuildMainScreenSample(scene.Root(), 10);
    texts.resize(std::min<std::size_t>(texts.size(), 100));
    Renderer& renderer = display->GetRenderer();
    std::uint64_t frame = 0;
    std::string value;
    auto runFrame = [&] {
        if (changingTexts)
            for (std::size_t i = 0; i < texts.size(); ++i) {
                // 20 to 60 bytes, a new text every frame, written into a buffer the caller keeps.
                value.clear();
                fmt::format_to(std::back_inserter(value), "{}.{:02} Quadrillion BTC", (frame * 7 + i) % 1000,
                               (frame + i) % 100);
                value.resize(20 + (frame * 3 + i) % 41, '!');
                texts[i]->SetText(std::string_view(value));
            }
        loop.StepFrame(1.0 / 60);
        renderer.Clear(Color::Black());
        scene.Draw(renderer);
        display->Present();
        ++frame;
    };
    for (int i = 0; i < 120; ++i) // warm the caches and the vectors' capacities
        runFrame();
    renderer.ResetStats();
    std::vector<double> ms, cpu;
    ms.reserve(static_cast<std::size_t>(state.max_iterations));
    cpu.reserve(static_cast<std::size_t>(state.max_iterations));
    std::uint64_t allocations = 0;
    auto threadCpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    for (auto _ : state) {
        std::uint64_t before = AllocationCount();
        double cpuStart = threadCpuMs();
        auto start = std::chrono::steady_clock::now();
        runFrame();
        auto end = std::chrono::steady_clock::now();
        cpu.push_back(threadCpuMs() - cpuStart);
        allocations += AllocationCount() - before;
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    auto pctOf = [](const std::vector<double>& v, double p) {
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
    };
    auto pct = [&](double p) { return pctOf(ms, p); };
    state.counters["cpu_p50_ms"] = pctOf(cpu, 0.50);
    state.counters["cpu_p99_ms"] = pctOf(cpu, 0.99);
    const auto& stats = renderer.GetStats();
    state.counters["views"] = CountViews(scene.Root());
    state.counters["texts_changed"] = changingTexts ? static_cast<double>(texts.size()) : 0;
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["max_ms"] = ms.empty() ? 0 : ms.back();
    state.counters["allocs_per_frame"] =
        ms.empty() ? 0 : static_cast<double>(allocations) / static_cast<double>(ms.size());
    state.counters["glyph_hit_rate"] = stats.glyphLookups ? 1.0 - static_cast<double>(stats.glyphMisses) /
                                                                      static_cast<double>(stats.glyphLookups)
                                                          : 0;
    state.SetLabel(display->RendererName() + (display->IsHeadless() ? " off-screen" : " window"));
}

void BM_MainScreenChangingTexts(benchmark::State& state) {
    MainScreenFrames(state, true);
}
void BM_MainScreenStaticTexts(benchmark::State& state) {
    MainScreenFrames(state, false);
}
BENCHMARK(BM_MainScreenChangingTexts)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainScreenStaticTexts)->Iterations(1000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace idlerig

BENCHMARK_MAIN();
