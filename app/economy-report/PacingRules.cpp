/*
 * Measures one finished session against the pacing limits and words the results for a table.
 * CheckPacing only reads the run and returns one entry per rule in a fixed order, each with the
 * measured value, the wanted one and the verdict. A negative time stands for something that did
 * not happen; Duration prints it as a dash, and the checks word it separately.
 */
#include "PacingRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace idlerig {

std::string Duration(double seconds) {
    if (seconds < 0)
        return "-";
    // Rounds before the unit is chosen, so 3599.6 becomes 3600 and prints as "1h 00m" rather than
    // "59m 60s". Above an hour the leftover seconds are cut off.
    const auto s = static_cast<long long>(seconds + 0.5);
    if (s < 3600)
        return fmt::format("{}m {:02}s", s / 60, s % 60);
    if (s < 86400)
        return fmt::format("{}h {:02}m", s / 3600, s % 3600 / 60);
    return fmt::format("{}d {:02}h {:02}m", s / 86400, s % 86400 / 3600, s % 3600 / 60);
}

std::vector<PacingCheck> CheckPacing(const EconomyRun& run, const PacingRules& rules) {
    std::vector<PacingCheck> checks;

    // Without a reset the time is negative and fails the lower limit below, and runs[0] is not
    // asked for a gain.
    const double first = run.ResetTime(0);
    const double firstGain = run.Resets() > 0 ? run.runs[0].investorsGained : 0;
    checks.push_back({"first reset",
                      first < 0 ? "none" : fmt::format("{}, {:.0f} investors", Duration(first), firstGain),
                      fmt::format("{} to {}, at least {:.0f} investors", Duration(rules.firstResetEarliest),
                                  Duration(rules.firstResetLatest), rules.firstResetInvestors),
                      first >= rules.firstResetEarliest && first <= rules.firstResetLatest &&
                          firstGain >= rules.firstResetInvestors});

    const double second = run.ResetTime(1);
    // Compares the length of the second run with that of the first: resets at 3 h and 5 h pass,
    // because 2 h is less than 3 h.
    checks.push_back({"second reset comes faster",
                      second < 0 ? "none" : fmt::format("{} after the first", Duration(second - first)),
                      first < 0 ? "a first reset" : fmt::format("within {} of the first", Duration(first)),
                      first >= 0 && second >= 0 && second - first < first});

    // Judged by the final entry of debuts alone, so the list must not be empty.
    const auto& last = run.debuts.back();
    checks.push_back(
        {"every line bought", last.time < 0 ? "not all" : fmt::format("the last at {}", Duration(last.time)),
         fmt::format("{} to {}", Duration(rules.lastLineEarliest), Duration(rules.lastLineLatest)),
         last.time >= rules.lastLineEarliest && last.time <= rules.lastLineLatest});

    // When a line is first bought, the line before it and one more line each earn a real share of
    // the income: neither has the newest line dwarfed the others, nor has it come before the line
    // before it had grown.
    double least = 1;
    std::size_t leastLine = 0;
    // Begins with the third line, the first to have two lines before it.
    for (std::size_t i = 2; i < run.debuts.size(); ++i) {
        if (run.debuts[i].time < 0)
            continue;
        // Works on a copy, because the sort loses which line a share belongs to; the share of the
        // line before is therefore read first.
        auto shares = run.debuts[i].incomeShares;
        const double before = shares[i - 1];
        std::sort(shares.begin(), shares.end(), std::greater<>());
        // With the line before at 65 % and others at 30 % and 5 %, the second largest, 30 %, is
        // the limit. With the line before at 10 % and others at 70 % and 20 %, its own 10 % is.
        const double share = std::min(before, shares[1]);
        if (share < least) {
            least = share;
            leastLine = i;
        }
    }
    checks.push_back({"each new line while the ones before still matter",
                      fmt::format("the line before and one more earn {:.0f} % or more (least when {} came)",
                                  100 * least, MinerTypeDisplayName(AllMinerTypes[leastLine])),
                      fmt::format("at least {:.0f} % of the income each", 100 * rules.lineShare),
                      least >= rules.lineShare});

    checks.push_back({"gems earned and spent on a booster",
                      fmt::format("{} earned, {} boosters bought", run.gemsEarned, run.gemBoostersBought),
                      "some of each", run.gemsEarned > 0 && run.gemBoostersBought > 0});
    return checks;
}

} // namespace idlerig
