// Frame cost of the main loop (empty, and with 1,000 timers, routines and tweens), with heap
// allocations per frame counted by a replaced operator new; and the HTTP transport against a
// loopback server: time per request for sequential and concurrent GETs and the frame time while
// they run; and preference lookups by literal keys, allocations counted.

#include "engine/HttpTransport.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/PreferencesStore.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "AllocationCounter.h"
#include "TestSupport.h"

namespace idlerig {
namespace {

Routine WaitFrames() {
    for (;;)
        co_await NextFrame();
}

// Runs `state` frames of the loop and reports the heap allocations per frame.
void MeasureFrames(benchmark::State& state, MainLoop& loop) {
    loop.StepFrames(10, 0.016); // warm up: first frames settle the lists
    const auto before = AllocationCount();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        loop.StepFrame(0.016);
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(AllocationCount() - before) /
                                         static_cast<double>(std::max<std::uint64_t>(frames, 1));
}

void BM_EmptyFrame(benchmark::State& state) {
    MainLoop loop;
    MeasureFrames(state, loop);
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWith1000TimersRoutinesTweens(benchmark::State& state) {
    MainLoop loop;
    std::vector<Subscription> timers;
    int ticks = 0;
    for (int i = 0; i < 1000; ++i)
        timers.push_back(loop.GetTimers().Interval(0.5 + i * 0.001, [&ticks] { ++ticks; }));
    for (int i = 0; i < 1000; ++i)
        loop.Routines().Start(WaitFrames());
    std::vector<float> values(1000);
    for (int i = 0; i < 1000; ++i)
        loop.GetTweens()
            .FromTo<float>([&values, i](float v) { values[i] = v; }, 0.f, 1.f, 1.0 + i * 0.001)
            .SetLoops(-1, LoopType::Yoyo)
            .SetEase(Ease::InOutCubic);
    MeasureFrames(state, loop);
    benchmark::DoNotOptimize(ticks);
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_FrameWith1000TimersRoutinesTweens);

// The stored exchange rate is read on every USD change: a lookup by a literal key must not build
// a string (the key is longer than the small-string buffer).
void BM_PreferenceLookupByLiteralKey(benchmark::State& state) {
    auto folder = std::filesystem::temp_directory_path() / "idlerig-bench-prefs";
    std::filesystem::create_directories(folder);
    {
        PreferencesStore store(folder / "prefs.json");
        store.SetFloat("key_last_exchange_rate", 43123.5f);
        store.SetInt("investors_divider_power", 15);
        store.Flush();
        const auto before = AllocationCount();
        std::uint64_t lookups = 0;
        float sum = 0;
        for (auto _ : state) {
            sum += store.GetFloat("key_last_exchange_rate", 10000);
            sum += static_cast<float>(store.GetInt("investors_divider_power", 15));
            lookups += 2;
        }
        benchmark::DoNotOptimize(sum);
        state.counters["allocs_per_lookup"] = static_cast<double>(AllocationCount() - before) /
                                              static_cast<double>(std::max<std::uint64_t>(lookups, 1));
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_PreferenceLookupByLiteralKey);

// Main-thread time of a preference change: handed to the store's writer thread (Set), against
// waiting for the atomic write with its two fsyncs as every change did before (Set + Flush).
void PreferenceChanges(benchmark::State& state, bool wait) {
    auto folder = std::filesystem::temp_directory_path() / "idlerig-bench-prefs-set";
    std::filesystem::create_directories(folder);
    {
        PreferencesStore store(folder / "prefs.json");
        for (int i = 0; i < 12; ++i)
            store.SetInt("key_" + std::to_string(i), i);
        store.Flush();
        float rate = 40000;
        for (auto _ : state) {
            store.SetFloat("key_last_exchange_rate", rate += 0.5f);
            if (wait)
                store.Flush();
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
void BM_PreferenceSet(benchmark::State& state) {
    PreferenceChanges(state, false);
}
void BM_PreferenceSetAndWaitForTheDisk(benchmark::State& state) {
    PreferenceChanges(state, true);
}
BENCHMARK(BM_PreferenceSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreferenceSetAndWaitForTheDisk)->Unit(benchmark::kMicrosecond);

class BenchServer {
public:
    explicit BenchServer(const test::SelfSignedCertificate* tls = nullptr)
        : _server(tls ? std::unique_ptr<httplib::Server>(std::make_unique<httplib::SSLServer>(
                            tls->CertFile().c_str(), tls->KeyFile().c_str()))
                      : std::make_unique<httplib::Server>()),
          _tls(tls != nullptr) {
        _server->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        // As a production server does: no Nagle delay on kept connections, many requests on one.
        _server->set_tcp_nodelay(true);
        _server->set_keep_alive_max_count(1000);
        _port = _server->bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server->listen_after_bind(); });
        while (!_server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        WidenListenQueue();
    }
    // The packaged cpp-httplib listens with a queue of 5: a burst of 100 connects then loses SYNs
    // and waits on retransmits, which measures the server, not the transport. Listening again on
    // the same socket with a longer queue fixes that for this benchmark.
    void WidenListenQueue() const {
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            int fd = std::atoi(entry.path().filename().c_str());
            sockaddr_in addr{};
            socklen_t len = sizeof addr;
            int listening = 0;
            socklen_t optLen = sizeof listening;
            if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0 &&
                addr.sin_family == AF_INET && ntohs(addr.sin_port) == _port &&
                getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optLen) == 0 && listening)
                listen(fd, 1024);
        }
    }
    ~BenchServer() {
        _server->stop();
        _thread.join();
    }
    // IDLERIG_BENCH_URL points the plain HTTP benchmarks at another server instead.
    std::string Url() const {
        if (const char* url = std::getenv("IDLERIG_BENCH_URL"); url && *url && !_tls)
            return url;
        return std::string(_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(_port) + "/hello";
    }

private:
    std::unique_ptr<httplib::Server> _server;
    bool _tls;
    int _port = 0;
    std::thread _thread;
};

// Sends `total` GETs, `concurrent` at a time, running real frames until all have ended.
void RunRequests(benchmark::State& state, int total, int concurrent, bool tls = false) {
    std::optional<test::SelfSignedCertificate> certificate;
    if (tls)
        certificate.emplace();
    BenchServer server(certificate ? &*certificate : nullptr);
    MainLoop loop;
    CurlHttpTransport::Settings settings{5.0, 30.0, concurrent};
    if (certificate)
        settings.caFile = certificate->CertFile().string();
    CurlHttpTransport transport(loop, settings);
    double maxFrame = 0, frameSum = 0;
    std::uint64_t frames = 0, requests = 0, failures = 0;
    std::vector<double> frameTimes;
    double wall = 0;
    for (auto _ : state) {
        auto began = std::chrono::steady_clock::now();
        int done = 0, sent = 0;
        auto sendOne = [&] {
            ++sent;
            transport.Send({HttpMethod::Get, server.Url(), {}, {}, 0, 0}, [&](const HttpResult& r) {
                ++done;
                if (!r.IsSuccessStatus() && failures++ < 3)
                    Log::Warning("request failed: {} {}", ToString(r.state), r.error);
            });
        };
        while (sent < std::min(concurrent, total))
            sendOne();
        while (done < total) {
            auto start = std::chrono::steady_clock::now();
            loop.RunFrame();
            auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            maxFrame = std::max(maxFrame, seconds);
            frameSum += seconds;
            frameTimes.push_back(seconds);
            ++frames;
            while (sent < total && sent - done < concurrent)
                sendOne();
        }
        requests += static_cast<std::uint64_t>(total);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    std::sort(frameTimes.begin(), frameTimes.end());
    if (!frameTimes.empty()) {
        state.counters["frame_p50_us"] = frameTimes[frameTimes.size() / 2] * 1e6;
        state.counters["frame_p99_us"] = frameTimes[frameTimes.size() * 99 / 100] * 1e6;
    }
    state.counters["us_per_request"] = wall / static_cast<double>(std::max<std::uint64_t>(requests, 1)) * 1e6;
    state.counters["frame_mean_us"] =
        frameSum / static_cast<double>(std::max<std::uint64_t>(frames, 1)) * 1e6;
    state.counters["frame_max_us"] = maxFrame * 1e6;
    state.counters["failures"] = static_cast<double>(failures);
}

void BM_Http1000SequentialGets(benchmark::State& state) {
    RunRequests(state, 1000, 1);
}
void BM_Http100ConcurrentGets(benchmark::State& state) {
    RunRequests(state, 100, 100);
}
// The game's servers speak HTTPS: 100 requests at once over TLS, the frame time while they run
// (the handshakes' work is done in the frame's poll).
void BM_Https100ConcurrentGets(benchmark::State& state) {
    RunRequests(state, 100, 100, true);
}
BENCHMARK(BM_Http1000SequentialGets)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Http100ConcurrentGets)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_Https100ConcurrentGets)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace
} // namespace idlerig

BENCHMARK_MAIN();
