// The game server as a cluster, started by server/cluster/run on free ports: three processes behind
// HAProxy, PostgreSQL through PgBouncer in transaction mode. Players upload their state all along
// (a new connection per request, as the game does) while every process is restarted in turn and
// then PostgreSQL is restarted. No acknowledged upload may be lost, no request may fail during the
// rolling restart, at most the requests in flight may fail at the database restart, every request
// after it must succeed, and stopping the cluster leaves nothing running.

#include "TestPaths.h"
#include "server/ServerProgram.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace idlerig::cluster::test {
namespace {

namespace fs = std::filesystem;
using devserver::test::Program;
using namespace std::chrono_literals;

constexpr int Servers = 3;
constexpr int Players = 16;

bool PortIsFree(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

// A first port of `count` free ones in a row, below the range the system hands out to outgoing
// connections (so that a restarted process finds its port free under load).
int FreePorts(int count) {
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pick(20000, 32000);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int first = pick(random);
        bool free = true;
        for (int port = first; free && port < first + count; ++port)
            free = PortIsFree(port);
        if (free)
            return first;
    }
    throw std::runtime_error("no free ports");
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game's ten-line state upload with the first line's rig count set to `rigs`.
std::string StateForm(const std::string& form, std::int64_t rigs) {
    const std::string key = "rig_count%5D=";
    const auto at = form.find(key) + key.size();
    const auto end = form.find('&', at);
    return form.substr(0, at) + std::to_string(rigs) + form.substr(end);
}

httplib::Client Client(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(false);
    client.set_connection_timeout(5);
    client.set_read_timeout(30);
    return client;
}

class ClusterTest : public ::testing::Test {
protected:
    void SetUp() override {
        state =
            fs::temp_directory_path() / ("idlerig-cluster-test-" + std::to_string(std::random_device{}()));
        port = FreePorts(Servers + 1);
    }
    void TearDown() override {
        if (fs::exists(state))
            Run({"--stop"});
    }

    // Runs server/cluster/run with the test's state folder; returns its exit status.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"/bin/sh", std::string(SourceDir()) + "/server/cluster/run"});
        args.insert(args.end(), {"--state", state.string()});
        Program run(args);
        const int status = run.Wait();
        output += run.Output();
        return status;
    }

    // The process ids of everything the cluster runs: the servers, HAProxy, PgBouncer, PostgreSQL.
    std::vector<pid_t> ClusterProcesses() {
        std::vector<pid_t> pids;
        auto add = [&](const fs::path& file) {
            if (const std::string text = ReadFile(file); !text.empty())
                pids.push_back(std::stoi(text));
        };
        for (int i = 1; i <= Servers; ++i)
            add(state / ("server-" + std::to_string(i) + ".pid"));
        add(state / "haproxy.pid");
        std::string folder = ReadFile(state / "postgres" / "folder");
        while (!folder.empty() && folder.back() == '\n')
            folder.pop_back();
        add(fs::path(folder) / "pgbouncer" / "pgbouncer.pid");
        add(fs::path(folder) / "data" / "postmaster.pid");
        return pids;
    }

    std::string SignIn(const std::string& device) {
        const auto config =
            nlohmann::json::parse(std::ifstream(fs::path(SourceDir()) / "config" / "idlerig.json"));
        const auto& local = config["environments"]["LocalHost"];
        const httplib::Params form = {{"device_uuid", device},
                                      {"client_id", local["client_id"].get<std::string>()},
                                      {"client_secret", local["client_secret"].get<std::string>()},
                                      {"platform", "android"}};
        auto client = Client(port);
        const auto reply = client.Post("/api/v2/users/sign_in", form);
        if (!reply || reply->status != 200)
            return "";
        return nlohmann::json::parse(reply->body)["access_token"].get<std::string>();
    }

    fs::path state;
    int port = 0;
    std::string output; // what the run script printed
};

TEST_F(ClusterTest, RollingRestartsAndADatabaseRestartUnderLoadLoseNoAcknowledgedUpload) {
    ASSERT_EQ(Run({"--servers", std::to_string(Servers), "--port", std::to_string(port), "--pgbouncer",
                   "--server", DevServerProgram(), "--threads", "8"}),
              0)
        << output;

    struct Player {
        std::string token;
        std::int64_t sent = 0;  // the rig count of the last upload sent
        std::int64_t acked = 0; // ... of the last one answered 200
    };
    std::vector<Player> players(Players);
    for (int i = 0; i < Players; ++i) {
        players[i].token = SignIn("cluster-player-" + std::to_string(i));
        ASSERT_FALSE(players[i].token.empty()) << "sign-in " << i << " failed";
    }

    // Phases of the run; a request counts in the phase it started in.
    enum Phase { Steady, Rolling, Gap, Database, After, PhaseCount };
    std::atomic<int> phase = Steady;
    std::atomic<bool> stop = false;
    std::array<std::atomic<int>, PhaseCount> answered{}, failed{};
    std::mutex mutex;
    std::vector<std::string> failures; // guarded by mutex
    std::string form = ReadFile(fs::path(SourceDir()) / "bench" / "server" / "ten_lines.form");
    while (!form.empty() && std::isspace(static_cast<unsigned char>(form.back())))
        form.pop_back();
    ASSERT_NE(form.find("rig_count%5D="), std::string::npos);

    std::vector<std::thread> clients;
    for (auto& player : players)
        clients.emplace_back([&, &player = player] {
            while (!stop) {
                const int started = phase;
                const std::int64_t rigs = ++player.sent;
                auto client = Client(port);
                const auto reply =
                    client.Put("/api/v2/users/default/state", {{"Authorization", "Bearer " + player.token}},
                               StateForm(form, rigs), "application/x-www-form-urlencoded");
                if (reply && reply->status == 200) {
                    player.acked = rigs;
                    ++answered[started];
                } else {
                    ++failed[started];
                    std::lock_guard lock(mutex);
                    failures.push_back("phase " + std::to_string(started) + ": " +
                                       (reply ? std::to_string(reply->status) + " " + reply->body
                                              : httplib::to_string(reply.error())));
                }
                std::this_thread::sleep_for(5ms); // a bounded load
            }
        });

    std::this_thread::sleep_for(1500ms);
    std::vector<pid_t> before = ClusterProcesses();
    phase = Rolling;
    EXPECT_EQ(Run({"--rolling-restart"}), 0) << output;
    phase = Gap; // what started before the rolling restart ended finishes here
    std::this_thread::sleep_for(1s);
    phase = Database;
    EXPECT_EQ(Run({"--restart-database"}), 0) << output;
    std::this_thread::sleep_for(1s);
    phase = After;
    std::this_thread::sleep_for(2s);
    stop = true;
    for (auto& client : clients)
        client.join();

    std::printf("answered/failed by phase: steady %d/%d, rolling restart %d/%d, gap %d/%d, database restart "
                "%d/%d, after %d/%d\n",
                answered[Steady].load(), failed[Steady].load(), answered[Rolling].load(),
                failed[Rolling].load(), answered[Gap].load(), failed[Gap].load(), answered[Database].load(),
                failed[Database].load(), answered[After].load(), failed[After].load());
    std::string failureList;
    for (const auto& failure : failures)
        failureList += failure + "\n";
    EXPECT_GT(answered[Rolling], 0);
    EXPECT_GT(answered[After], 0);
    EXPECT_EQ(failed[Steady], 0) << failureList;
    EXPECT_EQ(failed[Rolling], 0) << failureList;
    EXPECT_EQ(failed[Gap], 0) << failureList;
    EXPECT_LE(failed[Database], Players) << failureList; // each player has one request in flight at most
    EXPECT_EQ(failed[After], 0) << failureList;

    // Every process was replaced.
    const std::vector<pid_t> after = ClusterProcesses();
    for (int i = 0; i < Servers; ++i)
        EXPECT_NE(before[static_cast<std::size_t>(i)], after[static_cast<std::size_t>(i)])
            << "server " << i + 1;

    // What each player reads back is its last acknowledged upload, or a later one whose answer failed.
    for (const auto& player : players) {
        auto client = Client(port);
        const auto reply =
            client.Get("/api/v2/users/default/state", {{"Authorization", "Bearer " + player.token}});
        ASSERT_TRUE(reply && reply->status == 200);
        const std::int64_t stored = nlohmann::json::parse(reply->body)["miners"][0]["rig_count"];
        EXPECT_GE(stored, player.acked);
        EXPECT_LE(stored, player.sent);
    }

    ASSERT_EQ(Run({"--stop"}), 0) << output;
    EXPECT_FALSE(fs::exists(state));
    for (const pid_t pid : after) {
        errno = 0;
        EXPECT_TRUE(kill(pid, 0) != 0 && errno == ESRCH) << "process " << pid << " still runs";
    }
}

} // namespace
} // namespace idlerig::cluster::test
