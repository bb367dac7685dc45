// idlerig-economy-report: the designer's view of the mining curve. Plays the shipped (or a given)
// mining settings as a greedy player who always buys the cheapest next rig, and reports income per
// second and the time to each unlock and milestone as tables on stdout and as an SVG chart.

#include "EconomySimulation.h"
#include "IncomeChart.h"
#include "PngExport.h"
#include "engine/Log.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <array>
#include <fstream>
#include <iostream>
#include <map>

namespace {

using namespace idlerig;

std::string Duration(double seconds) {
    const auto s = static_cast<long long>(seconds + 0.5);
    if (s < 3600)
        return fmt::format("{}m {:02}s", s / 60, s % 60);
    if (s < 86400)
        return fmt::format("{}h {:02}m", s / 3600, s % 3600 / 60);
    return fmt::format("{}d {:02}h {:02}m", s / 86400, s % 86400 / 3600, s % 3600 / 60);
}

double IncomeAt(const EconomyRun& run, double time) {
    double income = run.samples.front().incomePerSecond;
    for (const auto& s : run.samples) {
        if (s.time > time)
            break;
        income = s.incomePerSecond;
    }
    return income;
}

std::int32_t PurchasesAt(const EconomyRun& run, double time) {
    std::int32_t purchases = 0;
    for (const auto& s : run.samples) {
        if (s.time > time)
            break;
        purchases = s.purchases;
    }
    return purchases;
}

void PrintReport(const EconomyRun& run, const std::string& settingsPath, double startBtc) {
    fmt::print("Economy report: greedy player buying the cheapest next rig, {} of play\n",
               Duration(run.seconds));
    fmt::print(
        "settings: {}\nstart: first line with one rig, {} BTC; every owned line mines without pause\n\n",
        settingsPath, startBtc);

    fmt::print("Income per second\n");
    fmt::print("| time played | income (BTC/s) | rigs bought |\n|---|---|---|\n");
    constexpr std::array<double, 16> checkpoints{
        60,        300,       900,       1800,      3600,      2 * 3600,  4 * 3600,   8 * 3600,
        12 * 3600, 24 * 3600, 36 * 3600, 48 * 3600, 72 * 3600, 96 * 3600, 120 * 3600, 168 * 3600};
    for (double t : checkpoints)
        if (t <= run.seconds)
            fmt::print("| {} | {:.4g} | {} |\n", Duration(t), IncomeAt(run, t), PurchasesAt(run, t));
    fmt::print("| {} (end) | {:.4g} | {} |\n\n", Duration(run.seconds), run.finalIncomePerSecond,
               run.samples.back().purchases);

    fmt::print("Time to each milestone (time played; - = not reached)\n");
    fmt::print("| line | bought | 25 rigs | 50 rigs | 100 rigs | 200 rigs | 400 rigs | rigs at end |\n");
    fmt::print("|---|---|---|---|---|---|---|---|\n");
    std::map<std::pair<MinerType, std::int32_t>, double> reached;
    for (const auto& e : run.events)
        if (e.kind != EconomyEvent::Kind::AllLinesMilestone)
            reached[{e.line, e.rigs}] = e.time;
    for (std::size_t i = 0; i < AllMinerTypes.size(); ++i) {
        const auto type = AllMinerTypes[i];
        fmt::print("| {} |", MinerTypeDisplayName(type));
        for (std::int32_t rigs : {1, 25, 50, 100, 200, 400}) {
            auto it = reached.find({type, rigs});
            fmt::print(" {} |", it == reached.end() ? std::string("-") : Duration(it->second));
        }
        fmt::print(" {} |\n", i < run.finalRigs.size() ? run.finalRigs[i] : 0);
    }
    fmt::print("\nAll lines at a milestone (every period halved once more)\n");
    bool any = false;
    for (const auto& e : run.events)
        if (e.kind == EconomyEvent::Kind::AllLinesMilestone) {
            fmt::print("- {} rigs on every line: {} (income {:.4g} BTC/s)\n", e.rigs, Duration(e.time),
                       e.incomePerSecond);
            any = true;
        }
    if (!any)
        fmt::print("- none within the run\n");
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Plays the mining settings as a greedy player and reports the income curve"};
    std::string settingsPath = SettingsSO::DefaultAssetPath().string();
    double days = 3;
    double startBtc = 0.0002;
    std::string svgPath = "economy-report.svg";
    std::string pngPath;
    app.add_option("--settings", settingsPath, "mining settings JSON")->capture_default_str();
    app.add_option("--days", days, "days of play to simulate")
        ->check(CLI::Range(0.01, 60.0))
        ->capture_default_str();
    app.add_option("--start-btc", startBtc, "BTC balance at the start")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--svg", svgPath, "where to write the chart as SVG (empty: none)")->capture_default_str();
    app.add_option("--png", pngPath, "where to write the chart as PNG (empty: none)");
    CLI11_PARSE(app, argc, argv);

    Log::SetStderrEnabled(false);
    try {
        const SettingsSO settings = SettingsSO::Load(settingsPath);
        const EconomyRun run = SimulateGreedyPlayer(settings, days * 86400, startBtc);
        PrintReport(run, settingsPath, startBtc);
        const std::string svg =
            IncomeChartSvg(run, fmt::format("Greedy player: income per second over {} days", days));
        if (!svgPath.empty()) {
            std::ofstream out(svgPath, std::ios::binary);
            out << svg;
            if (!out) {
                std::cerr << "cannot write " << svgPath << "\n";
                return 1;
            }
            fmt::print("\nchart: {}\n", svgPath);
        }
        if (!pngPath.empty()) {
            std::string error;
            if (!WriteSvgAsPng(svg, pngPath, error)) {
                std::cerr << "cannot write the PNG chart: " << error << "\n";
                return 1;
            }
            fmt::print("chart: {}\n", pngPath);
        }
    } catch (const SettingsError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
