#pragma once
// Plays the mining economy as a simple greedy player: start with the first line, one rig and the
// fresh-save balance, keep every owned line mining without pause (as a bot, or a player who taps
// each line the moment its period ends), and always buy the cheapest next rig: one more rig of an
// owned line, or the first rig of a line not yet owned. Runs the game's own generators and miner
// manager, so periods, milestones and the all-lines halving follow the game's rules exactly.

#include "mining/MinerType.h"
#include "mining/SettingsSO.h"

#include <cstdint>
#include <string>
#include <vector>

namespace idlerig {

struct IncomeSample {
    double time = 0;            // seconds since the start
    double incomePerSecond = 0; // BTC per second after the purchase at `time`
    std::int32_t purchases = 0;
};

struct EconomyEvent {
    enum class Kind { Unlock, LineMilestone, AllLinesMilestone };
    Kind kind = Kind::Unlock;
    double time = 0;                      // seconds since the start
    MinerType line = MinerType::Junkcoin; // the line (not used for the all-lines milestone)
    std::int32_t rigs = 0;                // the milestone's rig count (1 for an unlock)
    double incomePerSecond = 0;           // BTC per second right after it
};

struct EconomyRun {
    double seconds = 0;
    std::vector<IncomeSample> samples;   // one per purchase, in time order
    std::vector<EconomyEvent> events;    // unlocks and milestones, in time order
    std::vector<std::int32_t> finalRigs; // per line, at the end
    double finalIncomePerSecond = 0;
};

EconomyRun SimulateGreedyPlayer(const SettingsSO& settings, double seconds, double startBalanceBtc);

} // namespace idlerig
