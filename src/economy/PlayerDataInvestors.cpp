// Investors: the expected amount of a reset, and the prestige reset itself.

#include "economy/PlayerData.h"

#include "engine/Log.h"
#include "mining/MinerType.h"
#include "persistence/PlayerPrefsHelper.h"

#include <algorithm>

namespace idlerig {

LargeNumber PlayerData::CalculateExpectedInvestorsAmount() {
    const auto coefs = PlayerPrefsHelper::ReadInvestorsCoefs();
    const std::int32_t m = coefs.multiplier;
    const std::int32_t d = coefs.divider;
    const std::int32_t p = coefs.dividerPower;
    const std::int32_t k = -p / 3; // rounds toward zero: 15, 16 and 17 all give -5
    const LargeNumber scale(static_cast<double>(d), k);
    LargeNumber product = LargeNumber::MulNonAlloc(tempLargeNumber, {thisrunBtc, scale});
    LargeNumber root = LargeNumber::SQRT(tempLargeNumber, product);
    return LargeNumber::MulDoubleNonAlloc(tempLargeNumber, root, static_cast<double>(m));
}

// One entry per generator, in generator order: a line's entry is the first whose miner type
// names it; a line without one gets an entry of its own that is not owned. Blank entries (a line
// not yet bought, as older saves hold them), repeated and unknown names are dropped.
void PlayerData::CompleteMinerEntries() {
    auto& miners = currentSaveInfo->miners;
    std::vector<std::shared_ptr<MinerSaveInfo>> ordered;
    ordered.reserve(_generators.size());
    for (std::size_t i = 0; i < _generators.size(); ++i) {
        const MinerType type = _generators[i]->GetMinerType();
        std::shared_ptr<MinerSaveInfo> entry;
        for (auto& miner : miners) {
            auto minerType = miner ? miner->GetMinerType() : std::nullopt;
            if (minerType && *minerType == type) {
                entry = miner;
                break;
            }
        }
        if (!entry) {
            entry = std::make_shared<MinerSaveInfo>();
            entry->miner_type = std::string(MinerTypeName(type));
        }
        entry->position = static_cast<std::int32_t>(i);
        ordered.push_back(std::move(entry));
    }
    for (auto& miner : miners)
        if (miner && !miner->miner_type.empty() &&
            std::find(ordered.begin(), ordered.end(), miner) == ordered.end())
            Log::Warning("The save's line entry \"{}\" is left out (unknown or repeated)", miner->miner_type);
    miners = std::move(ordered);
}

void PlayerData::PerformPrestige(const LargeNumber& lastExpectedInvestors) {
    if (!currentSaveInfo)
        return;
    auto& r = *currentSaveInfo;
    const LargeNumber total = LargeNumber(r.investors_coof, r.investors_magnitude) + lastExpectedInvestors;
    r.investors_coof = static_cast<float>(total.coefficient);
    r.investors_magnitude = total.magnitude;
    r.leaderboard_btc_coof = 0;
    r.leaderboard_btc_magnitude = 0;
    r.btc_coof = 0;
    r.btc_magnitude = 0;
    r.usd_coof = 0;
    r.usd_magnitude = 0;

    CompleteMinerEntries();
    for (auto& miner : r.miners) {
        miner->is_active = false;
        miner->rig_count = 0;
        miner->level = 0;
        miner->is_auto = false;
        miner->started_at = 0;
        miner->lastSaveTime = 0;
    }
    if (!r.miners.empty()) {
        r.miners.front()->is_active = true;
        r.miners.front()->rig_count = 1;
    }

    SaveCurrentData(r.miners);
    SetNewMoneyValues();
    for (std::size_t i = 0; i < _generators.size() && i < r.miners.size(); ++i) {
        r.miners[i]->prestige = total;
        _generators[i]->SetState(r.miners[i]);
        _generators[i]->ClearExternalCoefs();
    }
    PresigePerfomed.Push(true);
}

} // namespace idlerig
