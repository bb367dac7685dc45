// The development server's work for one request without the network, as its routes do it: the
// ten-line state upload (form parse, checks, the write transaction, the reply) and the user
// record, on a real database file, or on the PostgreSQL database that $IDLERIG_BENCH_DATABASE
// names (a postgresql:// address; the round trips to it are then part of the work).
// The load tests of run.sh add the connection and HTTP costs on top.

#include "TestPaths.h"
#include "server/GameStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace idlerig::devserver;

struct Fixture {
    Fixture() {
        folder =
            std::filesystem::temp_directory_path() / ("idlerig-store-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        ServerConfig config =
            ServerConfig::Load(std::filesystem::path(idlerig::SourceDir()) / "server/devserver.json");
        const char* address = std::getenv("IDLERIG_BENCH_DATABASE");
        store = std::make_unique<GameStore>(
            config, address && *address ? std::string(address) : (folder / "bench.sqlite3").string(),
            std::make_shared<SystemServerClock>());
        store->database.UseBackgroundCheckpoints(); // as the server does: commits never checkpoint
        auto connection = store->database.Acquire();
        const auto& client = store->Config().clients.front();
        const auto result = store->accounts.SignIn(
            *connection, {"bench-device", client.clientId, client.clientSecret, "android", "", ""});
        header = "Bearer " + result.accessToken;
        std::ifstream in(std::filesystem::path(idlerig::SourceDir()) / "bench/server/ten_lines.form");
        std::getline(in, form);
    }
    ~Fixture() {
        store.reset();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    std::unique_ptr<GameStore> store;
    std::string header, form;
    long saves = 0;
};

void BM_SaveTenLineState(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        auto connection = f.store->database.Acquire();
        const UserRecord user = f.store->accounts.Authenticate(*connection, f.header);
        auto saved = f.store->states.Save(*connection, user.id, "default",
                                          SaveStates::FromForm(Form::Parse(f.form), f.store->Clock().Now()));
        const auto reply =
            messages::Json{{"status", "ok"}, {"file_updated_time", saved.fileUpdatedTime}}.dump();
        benchmark::DoNotOptimize(reply);
        if (++f.saves % 1000 == 0) // the server checkpoints once a second
            f.store->database.Checkpoint();
    }
}
BENCHMARK(BM_SaveTenLineState);

// The part of an upload that holds the write lock: the write transaction alone.
void BM_StoreTenLineState(benchmark::State& state) {
    Fixture f;
    auto connection = f.store->database.Acquire();
    const UserRecord user = f.store->accounts.Authenticate(*connection, f.header);
    const StateRecord record = SaveStates::FromForm(Form::Parse(f.form), f.store->Clock().Now());
    for (auto _ : state) {
        auto saved = f.store->states.Save(*connection, user.id, "default", record);
        benchmark::DoNotOptimize(saved);
        if (++f.saves % 1000 == 0) // the server checkpoints once a second
            f.store->database.Checkpoint();
    }
}
BENCHMARK(BM_StoreTenLineState);

void BM_UserResponse(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        auto connection = f.store->database.Acquire();
        const UserRecord user = f.store->accounts.Authenticate(*connection, f.header);
        f.store->contests.Refresh(*connection);
        const auto reply = f.store->UserResponse(*connection, user.id).dump();
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_UserResponse);

} // namespace

BENCHMARK_MAIN();
