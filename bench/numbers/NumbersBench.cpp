// LargeNumber's hot operations beside the same work on plain doubles (the floor), with the heap
// allocations per operation, followed by a table of the ratios (the median of the runs when
// repeated, --benchmark_repetitions=N). With --peer=FILE (lines of "operation ns_per_op", as
// written by peer_break_infinity.sh) the table also compares with the peer library. Each benchmark
// runs 1024 operations per iteration; times are per operation. Sums, differences and products are
// dependent chains (a running balance); comparisons are independent (price checks).

#include "numbers/LargeNumber.h"
#include "numbers/StringBuilderExtensions.h"
#include "numbers/Utils.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "AllocationCounter.h"

#include <unistd.h>

namespace idlerig {
namespace {

constexpr std::size_t kOps = 1024; // operations per benchmark iteration
constexpr std::size_t kMask = kOps - 1;

// Amounts as the game has them: coefficients 1 ... 1000 at magnitudes 0 ... 4, and growth factors
// in pairs f, 1/f so that products stay in range.
struct Data {
    std::vector<LargeNumber> numbers;
    std::vector<double> doubles; // the same amounts as doubles
    std::vector<double> factors;
    std::vector<LargeNumber> factorNumbers; // the same factors as LargeNumbers
    Data() {
        std::mt19937_64 random(20240601);
        std::uniform_real_distribution<double> coefficient(1, 1000), factor(0.5, 2);
        std::uniform_int_distribution<int> magnitude(0, 4);
        for (std::size_t i = 0; i < kOps; ++i) {
            numbers.emplace_back(coefficient(random), magnitude(random));
            doubles.push_back(numbers.back().Standard());
        }
        for (std::size_t i = 0; i < kOps; i += 2) {
            const double f = factor(random);
            factors.push_back(f);
            factors.push_back(1 / f);
        }
        for (const double f : factors)
            factorNumbers.emplace_back(f);
    }
};
const Data& data() {
    static const Data d;
    return d;
}

template <typename Body> void Run(benchmark::State& state, Body body) {
    const auto before = AllocationCount();
    for (auto _ : state)
        body();
    const auto ops = static_cast<double>(state.iterations()) * kOps;
    state.counters["allocs/op"] = static_cast<double>(AllocationCount() - before) / ops;
    state.SetItemsProcessed(static_cast<std::int64_t>(ops));
}

// A running balance: each operation depends on the previous one, as in the frame loop. The
// accumulator is a by-value parameter of a function that is not inlined, so nothing can take its
// address and it stays in registers on both sides. (An accumulator captured by reference, which
// the loaded operands might alias as far as the compiler knows, is stored and reloaded at every
// step: that measured the memory round trip rather than the arithmetic.)
template <typename T, typename Step> [[gnu::noinline]] T Chain(T acc, const Step& step) {
    for (std::size_t i = 0; i < kOps; ++i)
        acc = step(acc, i);
    return acc;
}
template <typename T, typename Step> void RunChain(benchmark::State& state, T start, Step step) {
    T acc = start;
    Run(state, [&] { acc = Chain(acc, step); });
    benchmark::DoNotOptimize(acc);
}
// Independent operations (price checks), each result kept.
template <typename Step> void RunEach(benchmark::State& state, Step step) {
    Run(state, [&] {
        for (std::size_t i = 0; i < kOps; ++i) {
            auto result = step(i);
            benchmark::DoNotOptimize(result);
        }
    });
}

void LargeNumberAdd(benchmark::State& state) {
    const auto& v = data().numbers;
    RunChain(state, LargeNumber(1, 3), [&](LargeNumber acc, std::size_t i) { return acc + v[i]; });
}
void DoubleAdd(benchmark::State& state) {
    const auto& v = data().doubles;
    RunChain(state, 1e9, [&](double acc, std::size_t i) { return acc + v[i]; });
}
void LargeNumberSubtract(benchmark::State& state) {
    const auto& v = data().numbers;
    RunChain(state, LargeNumber(1, 10), [&](LargeNumber acc, std::size_t i) { return acc - v[i]; });
}
void DoubleSubtract(benchmark::State& state) {
    const auto& v = data().doubles;
    RunChain(state, 1e30, [&](double acc, std::size_t i) { return acc - v[i]; });
}
void LargeNumberMulDouble(benchmark::State& state) {
    const auto& f = data().factors;
    RunChain(state, LargeNumber(1.5, 3), [&](LargeNumber acc, std::size_t i) { return acc * f[i]; });
}
void DoubleMul(benchmark::State& state) {
    const auto& f = data().factors;
    RunChain(state, 1.5e9, [&](double acc, std::size_t i) { return acc * f[i]; });
}
void LargeNumberMul(benchmark::State& state) {
    const auto& f = data().factorNumbers;
    RunChain(state, LargeNumber(1.5, 3), [&](LargeNumber acc, std::size_t i) { return acc * f[i]; });
}
void LargeNumberLess(benchmark::State& state) {
    const auto& v = data().numbers;
    RunEach(state, [&](std::size_t i) { return v[i] < v[(i + 7) & kMask]; });
}
void DoubleLess(benchmark::State& state) {
    const auto& v = data().doubles;
    RunEach(state, [&](std::size_t i) { return v[i] < v[(i + 7) & kMask]; });
}
void LargeNumberCompareTo(benchmark::State& state) {
    const auto& v = data().numbers;
    RunEach(state, [&](std::size_t i) { return v[i].CompareTo(v[(i + 7) & kMask]); });
}
void DoubleCompareTo(benchmark::State& state) {
    const auto& v = data().doubles;
    RunEach(state, [&](std::size_t i) {
        const double a = v[i], b = v[(i + 7) & kMask];
        return (a > b) - (a < b);
    });
}
void LargeNumberEqual(benchmark::State& state) {
    const auto& v = data().numbers;
    RunEach(state, [&](std::size_t i) { return v[i] == v[(i + 7) & kMask]; });
}
void DoubleEqual(benchmark::State& state) {
    const auto& v = data().doubles;
    RunEach(state, [&](std::size_t i) { return v[i] == v[(i + 7) & kMask]; });
}
void LargeNumberAddNonAlloc(benchmark::State& state) {
    const auto& v = data().numbers;
    RunChain(state, LargeNumber(1, 3),
             [&](LargeNumber acc, std::size_t i) { return LargeNumber::AddNonAlloc(acc, acc, v[i]); });
}
void LargeNumberDivNonAlloc(benchmark::State& state) {
    const auto& v = data().numbers;
    RunChain(state, LargeNumber(1, 10),
             [&](LargeNumber acc, std::size_t i) { return LargeNumber::DivNonAlloc(acc, acc, v[i]); });
}
void LargeNumberMulDoubleNonAlloc(benchmark::State& state) {
    const auto& f = data().factors;
    RunChain(state, LargeNumber(1.5, 3),
             [&](LargeNumber acc, std::size_t i) { return LargeNumber::MulDoubleNonAlloc(acc, acc, f[i]); });
}
// Text: a fresh std::string per value on both sides.
void LargeNumberToString(benchmark::State& state) {
    const auto& v = data().numbers;
    Run(state, [&] {
        for (std::size_t i = 0; i < kOps; ++i) {
            std::string text = v[i].ToString();
            benchmark::DoNotOptimize(text.data());
        }
    });
}
// The fixed-buffer text: nothing allocated.
void LargeNumberToText(benchmark::State& state) {
    const auto& v = data().numbers;
    Run(state, [&] {
        for (std::size_t i = 0; i < kOps; ++i) {
            const LargeNumberText text = v[i].ToText();
            benchmark::DoNotOptimize(text.data());
        }
    });
}
std::string DoubleText(double value, int decimals) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, end);
}
void DoubleToString(benchmark::State& state) {
    const auto& v = data().doubles;
    Run(state, [&] {
        for (std::size_t i = 0; i < kOps; ++i) {
            std::string text = DoubleText(v[i], 3);
            benchmark::DoNotOptimize(text.data());
        }
    });
}
void LargeNumberLNToString(benchmark::State& state) {
    const auto& v = data().numbers;
    Run(state, [&] {
        for (std::size_t i = 0; i < kOps; ++i) {
            std::string text = Utils::LNToString(v[i], 0);
            benchmark::DoNotOptimize(text.data());
        }
    });
}
// The same text into a reused buffer: nothing allocated.
void LargeNumberLNToStringInto(benchmark::State& state) {
    const auto& v = data().numbers;
    std::string text;
    text.reserve(64);
    Run(state, [&] {
        for (std::size_t i = 0; i < kOps; ++i) {
            Utils::LNToString(v[i], 0, text);
            benchmark::DoNotOptimize(text.data());
        }
    });
}
void DoubleLNToString(benchmark::State& state) {
    const auto& v = data().doubles;
    Run(state, [&] {
        for (std::size_t i = 0; i < kOps; ++i) {
            std::string text = DoubleText(v[i], 2);
            benchmark::DoNotOptimize(text.data());
        }
    });
}
// Writing into a reused buffer: no text is allocated on either side.
void LargeNumberConvertAndAppend(benchmark::State& state) {
    const auto& v = data().numbers;
    std::string sb;
    sb.reserve(64);
    Run(state, [&] {
        for (std::size_t i = 0; i < kOps; ++i) {
            sb.clear();
            StringBuilderExtensions::ConvertAndAppend(sb, v[i].coefficient, 3, false);
            benchmark::DoNotOptimize(sb.data());
        }
    });
}
void DoubleConvertAndAppend(benchmark::State& state) {
    const auto& v = data().numbers;
    std::string sb;
    sb.reserve(64);
    Run(state, [&] {
        for (std::size_t i = 0; i < kOps; ++i) {
            sb.clear();
            char buffer[32];
            auto [end, ec] =
                std::to_chars(buffer, buffer + sizeof buffer, v[i].coefficient, std::chars_format::fixed, 3);
            sb.append(buffer, end);
            benchmark::DoNotOptimize(sb.data());
        }
    });
}

struct Operation {
    const char* name;
    void (*largeNumber)(benchmark::State&);
    const char* floorName;            // the double benchmark to compare with
    void (*floor)(benchmark::State&); // registered under floorName, or null when shared
    const char* peerName;             // the operation's name in the peer figures, if compared
    double target;                    // the largest accepted ratio to the floor, 0 when none
    double peerTarget;                // the smallest accepted speed-up over the peer, 0 when none
};
const Operation operations[] = {
    {"Add", LargeNumberAdd, "Add", DoubleAdd, "add", 4, 10},
    {"Subtract", LargeNumberSubtract, "Subtract", DoubleSubtract, "sub", 4, 10},
    {"MulDouble", LargeNumberMulDouble, "Mul", DoubleMul, "mul", 4, 10},
    {"Mul", LargeNumberMul, "Mul", nullptr, "mulDecimal", 3, 10},
    {"Less", LargeNumberLess, "Less", DoubleLess, "lt", 2, 0},
    {"CompareTo", LargeNumberCompareTo, "CompareTo", DoubleCompareTo, "cmp", 2, 0},
    {"Equal", LargeNumberEqual, "Equal", DoubleEqual, "eq", 4, 0},
    {"AddNonAlloc", LargeNumberAddNonAlloc, "Add", nullptr, nullptr, 0, 0},
    {"DivNonAlloc", LargeNumberDivNonAlloc, "Subtract", nullptr, nullptr, 0, 0},
    {"MulDoubleNonAlloc", LargeNumberMulDoubleNonAlloc, "Mul", nullptr, nullptr, 0, 0},
    {"ToString", LargeNumberToString, "ToString", DoubleToString, "toString", 0, 0},
    {"ToText", LargeNumberToText, "ToString", nullptr, "toString", 0, 2},
    {"LNToString", LargeNumberLNToString, "LNToString", DoubleLNToString, nullptr, 0, 0},
    {"LNToStringInto", LargeNumberLNToStringInto, "LNToString", nullptr, nullptr, 0, 0},
    {"ConvertAndAppend", LargeNumberConvertAndAppend, "ConvertAndAppend", DoubleConvertAndAppend, nullptr, 0,
     0},
};

// Keeps the time per operation of every run besides printing it; with repetitions the table
// uses the median of the runs.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    CollectingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    std::map<std::string, std::vector<double>> nsPerOpRuns;
    std::map<std::string, double> allocsPerOp;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            nsPerOpRuns[run.benchmark_name()].push_back(run.GetAdjustedCPUTime() / kOps);
            if (auto it = run.counters.find("allocs/op"); it != run.counters.end())
                allocsPerOp[run.benchmark_name()] =
                    std::max(allocsPerOp[run.benchmark_name()], it->second.value);
        }
    }
    std::optional<double> NsPerOp(const std::string& name) const {
        const auto it = nsPerOpRuns.find(name);
        if (it == nsPerOpRuns.end() || it->second.empty())
            return std::nullopt;
        auto runs = it->second;
        std::sort(runs.begin(), runs.end());
        const std::size_t n = runs.size();
        return n % 2 == 1 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
    }
};

std::map<std::string, double> ReadPeer(const std::string& path) {
    std::map<std::string, double> figures;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read the peer figures in %s\n", path.c_str());
        return figures;
    }
    std::string name;
    double ns = 0;
    while (in >> name >> ns)
        figures[name] = ns;
    return figures;
}

void PrintRatios(const CollectingReporter& reporter, const std::map<std::string, double>& peer) {
    std::printf("\nTimes in ns per operation; floor = the same work on double.\n");
    std::printf("%-18s %12s %10s %8s %8s %10s", "operation", "LargeNumber", "double", "ratio", "target",
                "allocs/op");
    if (!peer.empty())
        std::printf(" %16s %10s %8s", "break_infinity", "speedup", "target");
    std::printf("\n");
    for (const auto& op : operations) {
        const std::string ln = std::string("LargeNumber/") + op.name;
        const std::string floor = std::string("double/") + op.floorName;
        const auto lnNs = reporter.NsPerOp(ln);
        const auto floorNs = reporter.NsPerOp(floor);
        if (!lnNs || !floorNs)
            continue; // filtered out
        const double ratio = *lnNs / *floorNs;
        char target[16] = "-";
        if (op.target > 0)
            std::snprintf(target, sizeof target, "%s%.0fx", ratio <= op.target ? "<=" : "FAIL>", op.target);
        const auto allocs = reporter.allocsPerOp.count(ln) ? reporter.allocsPerOp.at(ln) : 0.0;
        std::printf("%-18s %12.2f %10.2f %7.2fx %8s %10.3f", op.name, *lnNs, *floorNs, ratio, target, allocs);
        if (!peer.empty() && op.peerName != nullptr && peer.count(op.peerName)) {
            const double speedup = peer.at(op.peerName) / *lnNs;
            char peerTarget[16] = "-";
            if (op.peerTarget > 0)
                std::snprintf(peerTarget, sizeof peerTarget, "%s%.0fx",
                              speedup >= op.peerTarget ? ">=" : "FAIL<", op.peerTarget);
            std::printf(" %16.2f %9.1fx %8s", peer.at(op.peerName), speedup, peerTarget);
        }
        std::printf("\n");
    }
}

} // namespace
} // namespace idlerig

int main(int argc, char** argv) {
    using namespace idlerig;
    std::string peerPath;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--peer=", 0) == 0)
            peerPath = arg.substr(7);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (const auto& op : operations) {
        benchmark::RegisterBenchmark((std::string("LargeNumber/") + op.name).c_str(), op.largeNumber);
        if (op.floor != nullptr)
            benchmark::RegisterBenchmark((std::string("double/") + op.floorName).c_str(), op.floor);
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter, peerPath.empty() ? std::map<std::string, double>{} : ReadPeer(peerPath));
    benchmark::Shutdown();
    return 0;
}
