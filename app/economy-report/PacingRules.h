#pragma once
// The pacing the mining settings are tuned for, checked on a session of the built-in player:
// the first reset for at least 10 investors pays within 2 to 4 hours and the second comes faster;
// every line is bought within about two days, each one while the lines before it still matter (the
// line before it and one more line each earn a real share of the income); and the player earns gems
// and spends them on a booster.

#include "EconomySimulation.h"

#include <string>
#include <vector>

namespace idlerig {

struct PacingCheck {
    std::string rule;
    std::string measured;
    std::string wanted;
    bool ok = false;
};

struct PacingRules {
    double firstResetEarliest = 2 * 3600.0;
    double firstResetLatest = 4 * 3600.0;
    double firstResetInvestors = 10;
    double lastLineEarliest = 1.5 * 86400; // every line bought: "about two days"
    double lastLineLatest = 2.5 * 86400;
    double lineShare = 0.10; // when a line is first bought, the line before and one more earn this much
    double sessionSeconds = 16 * 86400.0;
};

std::vector<PacingCheck> CheckPacing(const EconomyRun& run, const PacingRules& rules = {});

std::string Duration(double seconds); // "42m 05s", "3h 07m", "2d 04h 11m"

} // namespace idlerig
