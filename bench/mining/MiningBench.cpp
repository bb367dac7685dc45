// Per-frame mining of all ten lines and the offline simulation, with heap allocations counted by a
// replaced global operator new.

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ServerTime.h"
#include "mining/MinerManagerSystem.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace idlerig {
namespace {

// Ten owned lines with bots and 100 rigs each, every period `basePeriod` seconds before milestones.
struct Rig {
    explicit Rig(double basePeriod) {
        Log::SetStderrEnabled(false);
        ServerTime::UtcNowTotalSeconds = 1'000'000;
        SettingsSO settings = SettingsSO::Load(SettingsSO::DefaultAssetPath());
        for (auto& lineSettings : settings.miners) {
            lineSettings.basePeriod = basePeriod;
            auto line = std::make_shared<MinerGenerator>(lineSettings, settings.coreProtoSettings);
            auto state = std::make_shared<MinerSaveInfo>();
            state->miner_type = std::string(MinerTypeName(lineSettings.name));
            state->is_active = true;
            state->is_auto = true;
            state->rig_count = 100;
            line->SetState(state);
            lines.push_back(line);
            // What a miner card does: add every mined amount to the balance.
            earnings +=
                line->GetMinedAmount().SubscribeToChanges([this](const LargeNumber& v) { balance += v; });
        }
        manager = std::make_unique<MinerManagerSystem>(settings.coreProtoSettings, lines, loop);
    }

    MainLoop loop{std::make_shared<ManualClock>()};
    std::vector<std::shared_ptr<MinerGenerator>> lines;
    std::unique_ptr<MinerManagerSystem> manager;
    LargeNumber balance;
    CompositeSubscription earnings;
};

void MineAllFrames(benchmark::State& state, double basePeriod) {
    Rig rig(basePeriod);
    constexpr float frame = 1.0F / 60.0F;
    for (int i = 0; i < 1000; ++i) // reach the steady state
        rig.manager->MineAll(frame);
    const std::size_t before = AllocationCount();
    for (auto _ : state) {
        rig.manager->MineAll(frame);
        benchmark::DoNotOptimize(rig.balance);
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(AllocationCount() - before) / frames;
    state.counters["lines"] = static_cast<double>(rig.lines.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rig.lines.size()));
}

// Every line mining, no period ending in the frame (periods of days).
void BM_MineAll_Mining(benchmark::State& state) {
    MineAllFrames(state, 1e7);
}
// Every line completing periods in every frame (period 1/64 ms after milestones).
void BM_MineAll_PeriodsEndEveryFrame(benchmark::State& state) {
    MineAllFrames(state, 0.001);
}
BENCHMARK(BM_MineAll_Mining);
BENCHMARK(BM_MineAll_PeriodsEndEveryFrame);

std::shared_ptr<FiniteBooster> Booster(std::int32_t id, std::int64_t start, std::int64_t duration) {
    auto booster = std::make_shared<FiniteBooster>();
    booster->id = id;
    booster->startTime = start;
    booster->duration = duration;
    booster->coof = 2.0F;
    return booster;
}

// Offline span state.range(0) seconds with ten boosters that outlast it (all stay running).
void BM_MineIdleEarnings_BoostersRunOn(benchmark::State& state) {
    const std::int64_t span = state.range(0);
    Rig rig(1.0);
    const std::int64_t save = ServerTime::UtcNowTotalSeconds;
    for (std::int32_t id = 1; id <= 10; ++id)
        rig.manager->ApplyFiniteBooster(Booster(id, save, span * 2 + id));
    LargeNumber total;
    auto result = rig.manager->GetOfflineMinedResult().Subscribe([&](const LargeNumber& v) { total = v; });
    const std::size_t before = AllocationCount();
    for (auto _ : state) {
        rig.manager->MineIdleEarnings(span, save);
        benchmark::DoNotOptimize(total);
    }
    state.counters["allocs_per_call"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
}

// Offline span with ten boosters that all end inside it, so the span is cut into eleven steps.
// The boosters are applied again before each call, outside the measured time.
void BM_MineIdleEarnings_BoostersEnd(benchmark::State& state) {
    const std::int64_t span = state.range(0);
    Rig rig(1.0);
    const std::int64_t save = ServerTime::UtcNowTotalSeconds;
    LargeNumber total;
    auto result = rig.manager->GetOfflineMinedResult().Subscribe([&](const LargeNumber& v) { total = v; });
    std::size_t allocations = 0;
    for (auto _ : state) {
        for (std::int32_t id = 1; id <= 10; ++id)
            rig.manager->ApplyFiniteBooster(Booster(id, save, span * id / 11));
        const std::size_t before = AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        rig.manager->MineIdleEarnings(span, save);
        const auto end = std::chrono::steady_clock::now();
        allocations += AllocationCount() - before;
        benchmark::DoNotOptimize(total);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!rig.manager->GetActiveFiniteBoosters().empty())
            state.SkipWithError("boosters were not cut");
        // End the countdowns of the boosters just applied, so routines do not pile up.
        ServerTime::UtcNowTotalSeconds = static_cast<std::int32_t>(save + span + 1);
        rig.loop.StepFrame(0.001);
        rig.loop.StepFrame(0.001);
        ServerTime::UtcNowTotalSeconds = static_cast<std::int32_t>(save);
    }
    state.counters["allocs_per_call"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

constexpr std::int64_t kMinute = 60, kHour = 3600, kDay = 86400, kYear = 365 * kDay;
BENCHMARK(BM_MineIdleEarnings_BoostersRunOn)
    ->Arg(kMinute)
    ->Arg(kHour)
    ->Arg(kDay)
    ->Arg(30 * kDay)
    ->Arg(kYear)
    ->Arg(10 * kYear);
BENCHMARK(BM_MineIdleEarnings_BoostersEnd)
    ->Arg(kMinute)
    ->Arg(kHour)
    ->Arg(kDay)
    ->Arg(30 * kDay)
    ->Arg(kYear)
    ->Arg(10 * kYear)
    ->UseManualTime();

} // namespace
} // namespace idlerig

BENCHMARK_MAIN();
