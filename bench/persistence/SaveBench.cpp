// Main-thread cost of one save and one load of a full record (ten lines, twenty owned boosters):
// JSON, key derivation and encryption, with the file access left to its background thread.

#include "engine/HttpTransport.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/PreferencesStore.h"
#include "engine/ServerTime.h"
#include "persistence/SaveManager.h"
#include "persistence/StringCipher.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace idlerig {
namespace {

const std::string kPass = "Bench4Save#Qx";

std::shared_ptr<PlayerSaveInfo> FullRecord() {
    auto info = std::make_shared<PlayerSaveInfo>();
    info->btc_coof = 123.456F;
    info->btc_magnitude = 4;
    info->usd_coof = 987.654F;
    info->usd_magnitude = 5;
    info->investors_coof = 12.5F;
    info->investors_magnitude = 2;
    info->lifetime_btc_coof = 456.789F;
    info->lifetime_btc_magnitude = 6;
    info->leaderboard_btc_coof = 3.25F;
    info->leaderboard_btc_magnitude = 3;
    info->file_updated_time = 1700000000;
    for (MinerType type : AllMinerTypes) {
        auto m = std::make_shared<MinerSaveInfo>();
        m->miner_type = std::string(MinerTypeName(type));
        m->is_active = true;
        m->rig_count = 150 + static_cast<int>(type) * 10;
        m->level = 12;
        m->is_auto = true;
        m->started_at = 1699999000;
        m->position = static_cast<int>(type);
        m->lastSaveTime = 1700000000;
        info->miners.push_back(m);
    }
    auto& boosters = info->available_boosters.emplace();
    for (int i = 0; i < 20; ++i) {
        auto b = std::make_shared<AvailableBoosterResponse>();
        b->id = 1000 + i;
        b->booster_type = i % 2 ? "timeskip" : "multiplier";
        b->status = "kept";
        b->start_time = 1699990000 + i;
        b->title = "Profit booster x" + std::to_string(2 + i % 3);
        b->description = "Multiplies the profit of every line for a while";
        b->coof = 2 + i % 3;
        b->duration = 3600 * (1 + i % 4);
        b->cooldown = 1700003600;
        boosters.push_back(b);
    }
    return info;
}

class NoHttp final : public IHttpTransport {
public:
    HttpRequestHandle Send(HttpRequest, HttpCallback) override { return {}; }
};

class AcceptingServer final : public ISaveServer {
public:
    void GetPlayerEventState(const std::string&,
                             std::function<void(std::shared_ptr<PlayerSaveInfo>)> onSuccess,
                             FailureCallback) override {
        onSuccess(FullRecord());
    }
    void SavePlayersState(std::shared_ptr<const PlayerSaveInfo>,
                          std::function<void(const std::string&)> onSuccess, FailureCallback) override {
        onSuccess("ok");
    }
};

struct Folder {
    std::filesystem::path path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "idlerig-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
        PreferencesStore::SetDefault(std::make_shared<PreferencesStore>(path / "prefs.json"));
    }
    ~Folder() {
        PreferencesStore::SetDefault(nullptr);
        std::filesystem::remove_all(path);
    }
};

void StepUntil(MainLoop& loop, const std::function<bool()>& done) {
    while (!done()) {
        loop.StepFrame(1.0 / 60.0);
        std::this_thread::yield();
    }
}

// SaveManager.SaveCurrentData as the game controller calls it: everything it does before it
// returns (the file write itself runs on its worker thread, outside the timing).
void BM_SaveCurrentDataMainThread(benchmark::State& state) {
    Log::SetStderrEnabled(false);
    Folder folder;
    MainLoop loop(std::make_shared<ManualClock>());
    NoHttp http;
    auto storage = std::make_shared<LocalStorageHelper>(
        http, "", [] { return false; }, folder.path);
    LocalSaveController local(loop, storage, kPass, folder.path);
    AcceptingServer server;
    SaveManager manager(server, local, {MinerSettings{}});
    std::shared_ptr<PlayerSaveInfo> record;
    manager.RetrieveSaveData("default", [&](auto r) { record = r; });
    StepUntil(loop, [&] { return record != nullptr; });
    const auto generators = record->miners;
    for (auto _ : state) {
        ServerTime::UtcNowTotalSeconds += 1;
        manager.SaveCurrentData(generators, record, false, {});
        state.PauseTiming();
        StepUntil(loop, [&] { return local.PendingFileTasks() == 0; });
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveCurrentDataMainThread)->Unit(benchmark::kMillisecond);

// The main-thread part of LoadSaveFile: decrypt the file's text and read the record.
void BM_LoadMainThread(benchmark::State& state) {
    const std::string text = StringCipher::Encrypt(FullRecord()->ToJson(), kPass);
    for (auto _ : state) {
        auto record = LocalSaveController::DecodeSaveText(text, kPass);
        SaveManager::ValidateInfo(*record, true);
        benchmark::DoNotOptimize(record);
    }
    state.counters["file_bytes"] = static_cast<double>(text.size() + 1);
}
BENCHMARK(BM_LoadMainThread)->Unit(benchmark::kMillisecond);

// A save file far larger than any real one: a million line entries (about 150 MB of text).
const std::string& HugeSaveText() {
    static const std::string text = [] {
        auto info = FullRecord();
        const auto line = info->miners.front();
        info->miners.assign(1'000'000, line);
        return StringCipher::Encrypt(info->ToJson(), kPass);
    }();
    return text;
}

// What reading such a file cost the main thread when it was read and decoded like any other.
void BM_DecodeHugeSave(benchmark::State& state) {
    const std::string& text = HugeSaveText();
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(LocalSaveController::DecodeSaveText(text, kPass));
        } catch (const std::exception&) {
        }
    }
    state.counters["file_bytes"] = static_cast<double>(text.size() + 1);
}
BENCHMARK(BM_DecodeHugeSave)->Unit(benchmark::kMillisecond)->Iterations(1);

// LoadSaveFile of that file as the game runs it now, frame by frame until its callback: the file
// is refused by its size on the worker thread and kept aside; the longest frame is the figure that
// matters for the player.
void BM_LoadHugeSave(benchmark::State& state) {
    Log::SetStderrEnabled(false);
    Folder folder;
    MainLoop loop(std::make_shared<ManualClock>());
    NoHttp http;
    auto storage = std::make_shared<LocalStorageHelper>(
        http, "", [] { return false; }, folder.path);
    LocalSaveController local(loop, storage, kPass, folder.path);
    const auto file = local.SaveFilePath("default");
    { std::ofstream(file, std::ios::binary) << HugeSaveText() << '\n'; }
    double longestFrame = 0;
    for (auto _ : state) {
        bool done = false;
        local.LoadSaveFile(
            "default", [&](auto) { done = true; }, [&](const std::string&) { done = true; });
        while (!done) {
            const auto start = std::chrono::steady_clock::now();
            loop.StepFrame(1.0 / 60.0);
            longestFrame = std::max(
                longestFrame,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            std::this_thread::yield();
        }
        state.PauseTiming();
        std::filesystem::rename(std::filesystem::path(file.string() + ".unreadable"), file);
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = longestFrame;
}
BENCHMARK(BM_LoadHugeSave)->Unit(benchmark::kMillisecond);

// The parts of a save and a load.
void BM_ToJson(benchmark::State& state) {
    const auto record = FullRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(record->ToJson());
    state.counters["json_bytes"] = static_cast<double>(record->ToJson().size());
}
BENCHMARK(BM_ToJson)->Unit(benchmark::kMicrosecond);

void BM_FromJson(benchmark::State& state) {
    const std::string json = FullRecord()->ToJson();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerSaveInfo::FromJson(json));
}
BENCHMARK(BM_FromJson)->Unit(benchmark::kMicrosecond);

void BM_EncryptEmpty(benchmark::State& state) { // about the key derivation alone
    for (auto _ : state)
        benchmark::DoNotOptimize(StringCipher::Encrypt("", kPass));
}
BENCHMARK(BM_EncryptEmpty)->Unit(benchmark::kMicrosecond);

void BM_Encrypt(benchmark::State& state) {
    const std::string json = FullRecord()->ToJson();
    for (auto _ : state)
        benchmark::DoNotOptimize(StringCipher::Encrypt(json, kPass));
}
BENCHMARK(BM_Encrypt)->Unit(benchmark::kMicrosecond);

void BM_Decrypt(benchmark::State& state) {
    const std::string text = StringCipher::Encrypt(FullRecord()->ToJson(), kPass);
    for (auto _ : state)
        benchmark::DoNotOptimize(StringCipher::Decrypt(text, kPass));
}
BENCHMARK(BM_Decrypt)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace idlerig

BENCHMARK_MAIN();
