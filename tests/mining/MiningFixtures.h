/*
 * Builds a mining line in a single call, so that a test names only the values it cares about. Line
 * creates a generator from settings and core values, then loads a saved state made from a
 * StateSpec. AmountIs compares the results with a tolerance, since amounts are held as coefficient
 * and magnitude and may not match a double exactly.
 */
#pragma once
// Small builders shared by the mining tests: a line's settings, a saved state, amount checks.

#include "mining/MinerGenerator.h"
#include "mining/SettingsSO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace idlerig::testing {

inline MinerSettings LineSettings(MinerType type = MinerType::Junkcoin, double initialRevenue = 0.001,
                                  double basePeriod = 4.0) {
    MinerSettings settings;
    settings.name = type;
    settings.initialRevenue = initialRevenue;
    settings.basePeriod = basePeriod;
    settings.rigCostMultiplier = 1.15;
    settings.rigBaseCost = 0.01;
    settings.currencyIcon = "icon";
    settings.upgradeBaseCost = 0.5;
    settings.botCostBtc = 0.25;
    return settings;
}

inline std::shared_ptr<const CoreProtoSettings> Core(double prestigeCoef = 0.02,
                                                     double upgradeBaseNumber = 2.0) {
    // The values are positional, so they must follow the member order of CoreProtoSettings.
    return std::make_shared<const CoreProtoSettings>(CoreProtoSettings{0, prestigeCoef, upgradeBaseNumber});
}

// Tests fill this with designated initialisers, which must keep the order of declaration; a field
// left out keeps its default.
struct StateSpec {
    std::int32_t rigs = 1;
    bool owned = true;
    bool bot = false;
    std::int32_t level = 0;
    std::int32_t startedAt = 0;
    std::int64_t lastSaveTime = 0;
    double investors = 0;
};

inline std::shared_ptr<MinerSaveInfo> State(const StateSpec& shape) {
    auto state = std::make_shared<MinerSaveInfo>();
    state->is_active = shape.owned;
    state->rig_count = shape.rigs;
    state->level = shape.level;
    state->is_auto = shape.bot;
    state->started_at = shape.startedAt;
    state->lastSaveTime = shape.lastSaveTime;
    state->prestige = LargeNumber(shape.investors);
    return state;
}

inline std::shared_ptr<MinerGenerator> Line(const StateSpec& shape, MinerSettings settings = LineSettings(),
                                            std::shared_ptr<const CoreProtoSettings> core = Core()) {
    auto generator = std::make_shared<MinerGenerator>(std::move(settings), std::move(core));
    generator->SetState(State(shape));
    return generator;
}

// An amount equal to `expected` to ten significant digits.
inline ::testing::AssertionResult AmountIs(const LargeNumber& actual, double expected) {
    const double value = actual.Standard();
    // The tolerance scales with the expected value, for example 2e-12 for 0.02. The tiny constant
    // matters when 0 is expected, as the relative part then vanishes.
    if (std::fabs(value - expected) <= 1e-10 * std::fabs(expected) + 1e-300)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "amount " << value << " (" << actual.coefficient << ", "
                                         << actual.magnitude << ") is not " << expected;
}

} // namespace idlerig::testing
