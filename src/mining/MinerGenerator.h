#pragma once
// One currency line: rigs, upgrade level, bot, investors and the multipliers that boosters and
// milestones put on it. Elapsed time fills the running period (timeCapacitor); each completed
// period yields the profit per period PPP. A line without a bot mines one period per tap and stops;
// a line with a bot mines period after period. Also prices the line's rigs, next upgrade and bot.
// Amounts in BTC, times in seconds. Made once per line at start-up and shared (std::shared_ptr) by
// the miner manager, the player data and the screens. Main thread only.

#include "mining/IMinerGenerator.h"
#include "mining/SettingsSO.h"

#include <map>

namespace idlerig {

class MinerGenerator final : public IMinerGenerator {
public:
    MinerGenerator(MinerSettings minerSettings, std::shared_ptr<const CoreProtoSettings> protoSettings);
    MinerGenerator(const MinerGenerator&) = delete;
    MinerGenerator& operator=(const MinerGenerator&) = delete;

    // IMinerGenerator
    void OnSpawned(const void* pool) override { _pool = pool; }
    void OnDespawned() override { _pool = nullptr; }
    const LNReactiveProperty& GetMinedAmount() const override { return onMined; }
    const ObservableValue<double>& GetCurrentPeriod() const override { return P; }
    const LNReactiveProperty& GetProfitPerPeriod() const override { return PPP; }
    const ObservableValue<std::int32_t>& GetMinerCount() const override { return minerCount; }
    void SetState(std::shared_ptr<MinerSaveInfo> state) override;
    MinerType GetMinerType() const override { return _minerType; }
    std::string GetMinerName() const override { return MinerTypeDisplayName(_minerType); }
    MinerCountMilestones GetCurrentMilestone() const override { return currentMilestone; }
    bool IsActivated() const override { return _isActiveMiner.Value(); }
    LargeNumber GetBasePrice() const override { return rigBaseCost; }
    const std::string& getIcon() const override { return _minerSettings.currencyIcon; }
    const ObservableValue<bool>& IsOwned() const override { return _isOwned; }
    void Activate() override;
    double GetCurrentMiningProgress() const override { return timeCapacitor / P.Value(); }
    void SetAutomaticMiner(bool enable) override;
    void Own() override;
    bool IsAutoMiner() const override { return isAutomaticMiner; }
    std::int32_t GetRigCountForPrice(const LargeNumber& price) override;
    LargeNumber GetPriceForRigCount(LargeNumber& result, std::int32_t newCount) override;
    void IncrementMinerCount(std::int32_t delta) override;
    const ObservableValue<bool>& OnChangeActiveState() const override { return _isActiveMiner; }
    const ObservableValue<std::int32_t>& GetUpgradeLevel() const override { return upgradeLevel; }
    LargeNumber GetNextUpgradePrice() override;
    LargeNumber GetBotPrice() override;
    bool CheckExternalPeriodCoefExists(std::string_view key) const override;
    void ClearExternalCoefs() override;
    void Reset() override;

    // Readers beyond the interface.
    const LargeNumber& GetAps() const { return APS; } // BTC per second
    const std::shared_ptr<MinerSaveInfo>& GetState() const { return _currentState; }
    const MinerSettings& GetSettings() const { return _minerSettings; }
    double GetTimeCapacitor() const { return timeCapacitor; } // seconds in the running period

    void IncrementUpgradeLevel(std::int32_t delta);
    void IncrementPrestigeLevel(const LargeNumber& delta);
    void EnableInvestor(bool enable);
    void Deactivate();

    // Period multipliers keyed by name (milestones) and profit multipliers keyed by id (boosters).
    // Adding an existing key or removing a missing one throws std::invalid_argument and changes
    // nothing. A period multiplier must be above 0 (a zero period would mine without end).
    void AddNewExternalPeriodCoef(std::string_view key, double coef);
    void RemoveExternalPeriodCoef(std::string_view key);
    void AddNewExternalAPSCoef(std::int32_t key, double coef);
    void RemoveExternalAPSCoef(std::int32_t key);

    // Adds deltaTime seconds to the running period and, when periods complete, sets the mined
    // amount of this step (notified even when equal to the last one) into onMined or result.
    void Mine(float deltaTime) { Mine(deltaTime, onMined); }
    void MineOffline(float deltaTime, LNReactiveProperty& result) { Mine(deltaTime, result); }

private:
    void Mine(float deltaTime, LNReactiveProperty& resultContainer);
    LargeNumber RigCostPower(LargeNumber& result, std::int32_t count) const; // rigCostMultiplier^count
    double CalculateMiningFrequency();
    void CalculateAPS();

    LargeNumber APS;
    ObservableValue<double> P{0.0};
    MinerSettings _minerSettings;
    MinerType _minerType;
    ObservableValue<std::int32_t> minerCount{0};
    ObservableValue<std::int32_t> upgradeLevel{0};
    bool isAutomaticMiner = false;
    LargeNumber _prestige;
    LargeNumber upgradeCoef;
    std::map<std::string, double, std::less<>> externalPeriodCoefs;
    std::map<std::int32_t, double> externalAPSCoefs;
    std::shared_ptr<const CoreProtoSettings> _protoSettings;
    LNReactiveProperty onMined;
    LNReactiveProperty PPP;
    double timeCapacitor = 0.0;
    const void* _pool = nullptr;
    LargeNumber rigBaseCost;
    LargeNumber rigCostMultiplier;
    LargeNumber tempLargeNumber;
    LargeNumber upgradeCostCoof{1.048576, 2}; // 2^20 per level
    MinerCountMilestones currentMilestone = MinerCountMilestones::TwentyFive;
    ObservableValue<bool> _isOwned{false};
    std::shared_ptr<MinerSaveInfo> _currentState;
    ObservableValue<bool> _isActiveMiner{false};
    LargeNumber oneLN{1.0};
    bool _enableInvestor = true;
};

} // namespace idlerig
