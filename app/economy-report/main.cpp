// idlerig-economy-report: the designer's view of the pacing. Plays the shipped (or given) mining
// settings with the development server's offers as the game's built-in player does, and reports
// the pacing checks, the runs between resets, when each line is first bought and the income curve,
// as tables on stdout and as a chart (SVG, and PNG on request).

#include "EconomySimulation.h"
#include "IncomeChart.h"
#include "PacingRules.h"
#include "PngExport.h"
#include "engine/AppPaths.h"
#include "engine/Log.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

using namespace idlerig;

// The last sample at or before `time`.
const IncomeSample* SampleAt(const EconomyRun& run, double time) {
    // Stays null until a sample qualifies, so a time before the first sample gives null and the
    // caller leaves its row out. The result points into run.samples and holds only while that
    // vector lives unchanged.
    const IncomeSample* found = nullptr;
    for (const auto& s : run.samples) {
        // Stopping here relies on the samples being in ascending time. With samples at 60, 120 and
        // 180 and a time of 150, the loop stops at 180 and the one at 120 is returned; a sample
        // exactly at the time still counts.
        if (s.time > time)
            break;
        found = &s;
    }
    return found;
}

// Writes the tables in Markdown form, one print per row, so the output can be pasted into a
// document as it is. It only reads the finished run; the simulation is over before the first line
// appears.
void PrintReport(const EconomyRun& run, const std::string& settingsPath, const std::string& offersPath,
                 const PlayerHabits& habits) {
    fmt::print("Economy report: the built-in player, {} of play\n", Duration(run.seconds));
    fmt::print("settings: {}\nserver offers: {}\n", settingsPath, offersPath);
    if (habits.fastForwarded)
        fmt::print("fast-forwarded: the server's clock stands still (boosters, cooldowns, contests and "
                   "offline time keep to real time)\n");
    // The phrase for ads tests both habits together first, then each alone, so "nothing" is left
    // for when both are off. The contest end and place are printed even when contests are off.
    fmt::print("habits: acts every {} s; exchange {}{}; buys rigs and lines{}; ads for {}; tap booster {}; "
               "resets {}; contests {} (first ends at {}, place {})\n\n",
               habits.actSeconds, habits.autoExchange ? "every 5 s" : "never automatically",
               habits.manualExchange ? " and by hand before a purchase" : "",
               habits.upgradesAndBots ? ", upgrades and bots" : "",
               habits.adBooster && habits.adTimeSkip ? "the booster and the time warp"
               : habits.adBooster                    ? "the booster"
               : habits.adTimeSkip                   ? "the time warp"
                                                     : "nothing",
               habits.clickBooster ? "on" : "off",
               habits.resets ? "when they double the profit factor" : "off",
               habits.contests ? "visited" : "off", Duration(habits.firstContestEnd), habits.contestPlace);

    // The checks use the default rules, whatever length of session was asked for. A failed check
    // shows as NO in its row and has no effect on the exit code.
    PacingRules rules;
    fmt::print("Pacing\n| rule | measured | wanted | |\n|---|---|---|---|\n");
    for (const auto& check : CheckPacing(run, rules))
        fmt::print("| {} | {} | {} | {} |\n", check.rule, check.measured, check.wanted,
                   check.ok ? "ok" : "NO");

    fmt::print("\nRuns (a reset for investors ends each but the last)\n");
    fmt::print("| run | start | length | investors | reset brings | lines owned | this-run BTC |\n");
    fmt::print("|---|---|---|---|---|---|---|\n");
    // Runs are stored from 0 and shown from 1. Only a run with another after it ended in a reset:
    // with three runs, the first two show the investors gained and the third, at index 2, shows a
    // dash.
    for (std::size_t i = 0; i < run.runs.size(); ++i) {
        const auto& r = run.runs[i];
        fmt::print("| {} | {} | {} | {:.0f} | {} | {} | {} |\n", i + 1, Duration(r.start),
                   Duration(r.end - r.start), r.investorsAtStart,
                   i + 1 < run.runs.size() ? fmt::format("{:.0f}", r.investorsGained) : "-", r.linesOwned,
                   r.thisRunBtc.ToString());
    }

    fmt::print("\nLines: first bought (time played and run), rigs and share of the income at the end\n");
    fmt::print("| line | first bought | run | rigs at end | share at end |\n|---|---|---|---|---|\n");
    // The debuts, final rigs and final shares are all indexed in the order of AllMinerTypes, so
    // one index serves all three. Entry 0 is the line owned from the start; its debut record is
    // not used, which is why it prints "owned" and run 1. The final rigs and shares are vectors
    // whose length is not fixed by their type, so an entry past their end prints as 0.
    for (std::size_t i = 0; i < AllMinerTypes.size(); ++i) {
        const auto& d = run.debuts[i];
        fmt::print("| {} | {} | {} | {} | {:.1f} % |\n", MinerTypeDisplayName(AllMinerTypes[i]),
                   i == 0 ? "owned" : Duration(d.time),
                   i == 0       ? "1"
                   : d.time < 0 ? "-"
                                : std::to_string(d.run + 1),
                   i < run.finalRigs.size() ? run.finalRigs[i] : 0,
                   i < run.finalIncomeShares.size() ? 100 * run.finalIncomeShares[i] : 0.0);
    }

    // The header and its rule are printed in pieces because the number of columns follows
    // AllMinerTypes. The heading, the rule and each row must end up with the same number of cells
    // or the table breaks.
    fmt::print("\nShares of the income when each line is first bought (%)\n| new line |");
    for (auto type : AllMinerTypes)
        fmt::print(" {} |", MinerTypeDisplayName(type));
    fmt::print("\n|---|");
    for (std::size_t i = 0; i < AllMinerTypes.size(); ++i)
        fmt::print("---|");
    fmt::print("\n");
    // Starts at 1 because the first line is owned from the beginning and has no purchase to show.
    for (std::size_t i = 1; i < AllMinerTypes.size(); ++i) {
        // A line never bought keeps its time of -1 and an empty list of shares. Skipping it here
        // is what keeps the indexing below inside the list.
        if (run.debuts[i].time < 0)
            continue;
        fmt::print("| {} |", MinerTypeDisplayName(AllMinerTypes[i]));
        // Only the lines that come earlier in the order get a figure; the new line's own cell and
        // the later ones stay blank. For the line at index 2, cells 0 and 1 are filled, and a
        // share of 0.25 reads 25.0. A bought line therefore needs at least as many shares recorded
        // as its index.
        for (std::size_t j = 0; j < AllMinerTypes.size(); ++j)
            fmt::print(" {} |", j < i ? fmt::format("{:.1f}", 100 * run.debuts[i].incomeShares[j]) : "");
        fmt::print("\n");
    }

    fmt::print("\nOver time: income of the lines (warps aside), run, investors owned, rigs of each line\n");
    fmt::print("| played | BTC per second | run | investors |");
    for (auto type : AllMinerTypes)
        fmt::print(" {} |", MinerTypeDisplayName(type));
    fmt::print("\n|---|---|---|---|");
    for (std::size_t i = 0; i < AllMinerTypes.size(); ++i)
        fmt::print("---|");
    fmt::print("\n");
    // Played times in seconds, from ten minutes to 384 hours (16 days), close together early on
    // and further apart later. The array's size is written out, so adding a time means raising the
    // 19 as well.
    constexpr std::array<double, 19> checkpoints{600,        1800,       3600,       2 * 3600,  3 * 3600,
                                                 4 * 3600,   5 * 3600,   6 * 3600,   8 * 3600,  12 * 3600,
                                                 18 * 3600,  24 * 3600,  36 * 3600,  48 * 3600, 72 * 3600,
                                                 120 * 3600, 168 * 3600, 240 * 3600, 384 * 3600};
    for (double t : checkpoints) {
        // Without the test against the session's length, every later checkpoint would find the
        // last sample again and repeat it as if play had gone on. For a session of 3 days, 259200
        // seconds, the 72-hour row is the last that can appear.
        const IncomeSample* s = t <= run.seconds ? SampleAt(run, t) : nullptr;
        if (!s)
            continue;
        // The first cell is the checkpoint, while the figures come from the latest sample whose
        // window had ended by then, so they can be somewhat older than the time shown.
        fmt::print("| {} | {:.4g} | {} | {} |", Duration(t), s->incomePerSecond, s->run + 1,
                   LargeNumber(s->investors).ToString());
        for (auto rigs : s->rigs)
            fmt::print(" {} |", rigs);
        fmt::print("\n");
    }

    fmt::print("\nPurchases: {} rigs, {} lines, {} upgrades, {} bots; exchanges: {} by hand, {} automatic\n",
               run.rigsBought, run.linesBought, run.upgradesBought, run.botsBought, run.manualExchanges,
               run.autoExchanges);
    fmt::print("Boosters: {} from ads, {} tap boosters, {} time warps, {} welcome-back ads; gems: {} earned, "
               "{} spent "
               "on {} boosters; {} kept items used\n",
               run.adBoosters, run.clickBoosters, run.timeWarps, run.welcomeBackAds, run.gemsEarned,
               run.gemsSpent, run.gemBoostersBought, run.keptItemsUsed);
    fmt::print("Investors at the end: {}\n", run.investors.ToString());
}

// The labels are worded so that the value column completes them: "upgrade to level" is followed by
// the level, "ad booster x" by the coefficient. A new kind needs its label here and, if it belongs
// to one line, a place in the test in PrintEvents.
const char* EventName(EconomyEvent::Kind kind) {
    switch (kind) {
    case EconomyEvent::Kind::Unlock:
        return "line bought";
    case EconomyEvent::Kind::LineMilestone:
        return "rigs";
    case EconomyEvent::Kind::AllLinesMilestone:
        return "every line at";
    case EconomyEvent::Kind::Upgrade:
        return "upgrade to level";
    case EconomyEvent::Kind::Bot:
        return "bot";
    case EconomyEvent::Kind::Reset:
        return "reset, investors";
    case EconomyEvent::Kind::AdBooster:
        return "ad booster x";
    case EconomyEvent::Kind::TimeWarp:
        return "time warp, BTC";
    case EconomyEvent::Kind::GemBooster:
        return "booster for gems x";
    case EconomyEvent::Kind::ContestReward:
        return "contest reward, gems";
    }
    // Reached only for a value outside the listed kinds. With no default case, a compiler that
    // checks switches over enums can point out a kind left without a label.
    return "";
}

void PrintEvents(const EconomyRun& run) {
    fmt::print("\nEvents\n| time played | run | event | line | value |\n|---|---|---|---|---|\n");
    for (const auto& e : run.events) {
        // Events of the other kinds leave the line field at its default, Junkcoin, so printing the
        // name for them would credit that line with a reset or a booster. Their cell stays empty
        // instead.
        const bool ofLine = e.kind == EconomyEvent::Kind::Unlock ||
                            e.kind == EconomyEvent::Kind::LineMilestone ||
                            e.kind == EconomyEvent::Kind::Upgrade || e.kind == EconomyEvent::Kind::Bot;
        // Four significant digits suit both small levels and huge BTC amounts: 3 prints as 3, and
        // 12345.6 as 1.235e+04.
        fmt::print("| {} | {} | {} | {} | {:.4g} |\n", Duration(e.time), e.run + 1, EventName(e.kind),
                   ofLine ? MinerTypeDisplayName(e.line) : "", e.value);
    }
}

void MakeParentFolder(const std::filesystem::path& file) {
    std::error_code error;
    // A bare name such as "chart.svg" has no parent, and there is nothing to create for it. The
    // error_code form matters because main catches only settings and offers errors; a filesystem
    // exception from here would end the program.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), error); // a failure shows when writing
}

} // namespace

// Parses the options into defaults set beforehand, plays one session, prints the tables and then
// writes the charts. Returns 0 on success and 1 when loading or writing a chart fails.
int main(int argc, char** argv) {
    CLI::App app{"Plays the mining settings as the built-in player and reports the pacing"};
    std::string settingsPath = SettingsSO::DefaultAssetPath().string();
    std::string offersPath = ServerOffers::DefaultPath().string();
    double days = 3;
    PlayerHabits habits;
    // The option is given in days while the habits count seconds, so the default is converted
    // here, 302400 seconds to 3.5 days, and the parsed value is converted back after parsing.
    double firstContestEndDays = habits.firstContestEnd / 86400;
    // These flags mostly switch something off, while the habits are stored as what is on. They get
    // variables of their own and are inverted once parsing is done.
    bool noAds = false, noResets = false, rigsOnly = false, noContests = false, noTapBooster = false;
    bool fastForwarded = false;
    bool listEvents = false;
    bool linearTime = false;
    // Not the current folder, which may be the source tree: the game's data folder unless told.
    std::string svgPath = (AppPaths::DefaultDataFolder() / "economy-report.svg").string();
    std::string pngPath;
    app.add_option("--settings", settingsPath, "mining settings JSON")->capture_default_str();
    app.add_option("--server-config", offersPath, "the development server's configuration (its offers)")
        ->capture_default_str();
    app.add_option("--days", days, "days of play to simulate")
        ->check(CLI::Range(0.01, 60.0))
        ->capture_default_str();
    app.add_option("--act-seconds", habits.actSeconds, "game seconds between the player's acts")
        ->check(CLI::Range(0.05, 60.0))
        ->capture_default_str();
    app.add_option("--rate", habits.exchangeRate, "the stored BTC/USD rate")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--contest-end-days", firstContestEndDays, "days until the running contest ends")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--contest-place", habits.contestPlace, "the place the player reaches in each contest")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_flag("--no-ads", noAds, "watch no rewarded ads");
    app.add_flag("--no-resets", noResets, "never reset for investors");
    app.add_flag("--rigs-only", rigsOnly, "buy rigs and lines only (no upgrades, no bots)");
    app.add_flag("--no-contests", noContests, "never visit a contest");
    app.add_flag("--no-tap-booster", noTapBooster, "never start the tap booster");
    app.add_flag("--fast-forwarded", fastForwarded,
                 "as a fast-forwarded game against a server on the real clock plays: the server's clock "
                 "stands still (one ad booster that never ends, one time warp, one tap booster, no contest "
                 "ends, no offline time)");
    app.add_flag("--events", listEvents,
                 "also list every event of the session (purchases of lines and bots, upgrades, "
                 "milestones, resets, boosters, warps, contest rewards)");
    app.add_flag("--linear-time", linearTime, "draw time on a linear scale (else a log scale)");
    app.add_option("--svg", svgPath,
                   "where to write the chart as SVG (empty: none; default: in the game's data folder)")
        ->capture_default_str();
    app.add_option("--png", pngPath, "where to write the chart as PNG (empty: none)");
    // The macro returns from main by itself for a bad option and for --help, so nothing below runs
    // with half-parsed values.
    CLI11_PARSE(app, argc, argv);

    // One flag governs all three habits that involve an ad. The exchange and gem habits have no
    // option and keep the defaults of PlayerHabits.
    habits.adBooster = habits.adTimeSkip = habits.welcomeBackAd = !noAds;
    habits.resets = !noResets;
    habits.upgradesAndBots = !rigsOnly;
    habits.contests = !noContests;
    habits.clickBooster = !noTapBooster;
    habits.fastForwarded = fastForwarded;
    habits.firstContestEnd = firstContestEndDays * 86400;

    Log::SetStderrEnabled(false);
    try {
        // Both inputs are loaded before anything is printed, so a bad file gives an error message
        // without a partial report.
        const SettingsSO settings = SettingsSO::Load(settingsPath);
        const ServerOffers offers = ServerOffers::Load(offersPath);
        const EconomyRun run = SimulateBuiltInPlayer(settings, offers, habits, days * 86400);
        // The tables come before the charts, so they are already out if writing a picture fails.
        PrintReport(run, settingsPath, offersPath, habits);
        if (listEvents)
            PrintEvents(run);
        // The SVG text is built even when no SVG file is wanted, because the PNG is drawn from the
        // same text.
        const std::string svg = IncomeChartSvg(
            run,
            fmt::format("The built-in player over {} days: income, first purchase of each line, resets",
                        days),
            !linearTime);
        if (!svgPath.empty()) {
            MakeParentFolder(svgPath);
            // Binary mode keeps the line ends as they are in the text on platforms that would
            // otherwise translate them.
            std::ofstream out(svgPath, std::ios::binary);
            out << svg;
            // A stream that could not be opened stays in its failed state through the write, so
            // this test also catches a folder that could not be created. Returning here means the
            // PNG is not attempted either.
            if (!out) {
                std::cerr << "cannot write " << svgPath << "\n";
                return 1;
            }
            fmt::print("\nchart: {}\n", svgPath);
        }
        if (!pngPath.empty()) {
            MakeParentFolder(pngPath);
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
    } catch (const OffersError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
