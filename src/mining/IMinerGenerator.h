#pragma once
// What screens see of one mining line: its observable counts, period and profit, its prices, and
// the few actions a player takes on it (buy the line, tap to mine, buy rigs or the bot).
// Observables are handed out as const references (read-only views). Main thread only.

#include "mining/MinerSaveInfo.h"
#include "mining/MinerType.h"
#include "numbers/LargeNumber.h"
#include "reactive/LNReactiveProperty.h"
#include "reactive/ObservableValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace idlerig {

class IMinerGenerator {
public:
    virtual ~IMinerGenerator() = default;

    // Pool hooks: generators are made directly and never pooled; the hooks only keep a reference.
    virtual void OnSpawned(const void* pool) = 0;
    virtual void OnDespawned() = 0;

    virtual const LNReactiveProperty& GetMinedAmount() const = 0;           // each amount mined live (BTC)
    virtual const ObservableValue<double>& GetCurrentPeriod() const = 0;    // period length, seconds
    virtual const LNReactiveProperty& GetProfitPerPeriod() const = 0;       // BTC per period
    virtual const ObservableValue<std::int32_t>& GetMinerCount() const = 0; // rigs
    virtual void SetState(std::shared_ptr<MinerSaveInfo> state) = 0;        // null is ignored
    virtual MinerType GetMinerType() const = 0;
    virtual std::string GetMinerName() const = 0;                 // "Bitcoin Cash"
    virtual MinerCountMilestones GetCurrentMilestone() const = 0; // next milestone to reach
    virtual bool IsActivated() const = 0;                         // a period is running
    virtual LargeNumber GetBasePrice() const = 0;                 // BTC price of the line (first rig)
    virtual const std::string& getIcon() const = 0;               // currency icon name
    virtual const ObservableValue<bool>& IsOwned() const = 0;
    virtual void Activate() = 0;                         // start a period (a tap)
    virtual double GetCurrentMiningProgress() const = 0; // 0..1 of the running period
    virtual void SetAutomaticMiner(bool enable) = 0;     // give or take the bot
    virtual void Own() = 0;                              // buy the line: one rig
    virtual bool IsAutoMiner() const = 0;
    virtual std::int32_t GetRigCountForPrice(const LargeNumber& price) = 0; // rigs the BTC amount buys
    // BTC price of the rigs from the current count up to newCount; written to result and returned.
    virtual LargeNumber GetPriceForRigCount(LargeNumber& result, std::int32_t newCount) = 0;
    virtual void IncrementMinerCount(std::int32_t delta) = 0;
    virtual const ObservableValue<bool>& OnChangeActiveState() const = 0; // a period is running
    virtual const ObservableValue<std::int32_t>& GetUpgradeLevel() const = 0;
    virtual LargeNumber GetNextUpgradePrice() = 0; // BTC
    virtual LargeNumber GetBotPrice() = 0;         // BTC
    virtual bool CheckExternalPeriodCoefExists(std::string_view key) const = 0;
    virtual void ClearExternalCoefs() = 0;
    virtual void Reset() = 0; // rigs and mined value to zero
};

} // namespace idlerig
