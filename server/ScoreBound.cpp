#include "server/ScoreBound.h"

#include <algorithm>
#include <cmath>

namespace idlerig::devserver {
namespace {

// A line's period halves at each of its five rig milestones and once more for each milestone that
// every line has reached: at least basePeriod / 32 / 32.
constexpr double PeriodDivisor = 32.0 * 32.0;
constexpr double Generosity = 10.0;

double FactorLog(double factor) {
    return std::log10(std::max(1.0, factor));
}

} // namespace

double LogSum(double a, double b) {
    if (a < b)
        std::swap(a, b);
    if (b <= ZeroLog / 2)
        return a;
    return a + std::log10(1.0 + std::pow(10.0, b - a));
}

double MaxMinedLog(const ServerConfig& config, const StateRecord& state, double seconds) {
    const MiningEconomy& mining = config.mining;
    double linesLog = ZeroLog;
    for (const auto& miner : state.miners) {
        const auto line = std::find_if(mining.lines.begin(), mining.lines.end(),
                                       [&](const MiningLine& l) { return l.name == miner.minerType; });
        if (line == mining.lines.end() || miner.rigCount <= 0 || !(line->initialRevenue > 0))
            continue;
        // BTC per second: revenue × rigs × upgradeBaseNumber^level per period.
        const double perSecond = std::log10(line->initialRevenue) +
                                 std::log10(static_cast<double>(miner.rigCount)) +
                                 static_cast<double>(miner.level) * std::log10(mining.upgradeBaseNumber) +
                                 std::log10(PeriodDivisor / line->basePeriod);
        linesLog = LogSum(linesLog, perSecond);
    }
    if (linesLog <= ZeroLog / 2)
        return ZeroLog;
    // Each investor adds prestigeCoef to every line's profit factor.
    double investorsLog = 0;
    if (mining.prestigeCoef > 0)
        investorsLog = LogSum(0, std::log10(mining.prestigeCoef) +
                                     AmountLog(state.investorsCoof, state.investorsMagnitude));
    double boostersLog = FactorLog(config.adMultiplier.coof) + FactorLog(config.clickBooster.multiplier) +
                         FactorLog(config.eventClickBooster.multiplier);
    for (const auto& kind : config.boosters)
        boostersLog += FactorLog(kind.coof);
    return linesLog + investorsLog + boostersLog + std::log10(std::max(1.0, seconds) * Generosity);
}

} // namespace idlerig::devserver
