#pragma once
// Draws a session of the built-in player as an SVG picture: the lines' income per second over time
// played (log scales; time on a linear scale on request), a square where each line is first bought (coloured
// by line), a dashed rule at each reset for investors, and marks along the foot for time warps and contest
// rewards.

#include "EconomySimulation.h"

#include <string>

namespace idlerig {

std::string IncomeChartSvg(const EconomyRun& run, const std::string& title, bool logTime = true);

} // namespace idlerig
