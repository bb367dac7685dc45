#pragma once
// Draws a greedy run as an SVG picture: income per second over time played (both on log scales), with a dot
// for every unlock and rig milestone (coloured by line) and a dashed rule at each all-lines milestone.

#include "EconomySimulation.h"

#include <string>

namespace idlerig {

std::string IncomeChartSvg(const EconomyRun& run, const std::string& title);

} // namespace idlerig
