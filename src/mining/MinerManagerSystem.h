#pragma once
// Drives all mining lines as one: mines the active lines each frame, halves every period when all
// lines reach a rig-count milestone, applies the server's timed boosters and expires them (checked
// every second), simulates offline time and time warps, and runs the per-frame countdowns of
// boosters and warp cooldowns. Made with each load of the main scene; the generators it drives
// live for the whole app run. Its timer, routines and subscriptions end with it. Main thread only.

#include "engine/Routine.h"
#include "mining/IMinerManager.h"
#include "mining/MinerGenerator.h"
#include "mining/SettingsSO.h"
#include "reactive/LNReactiveProperty.h"
#include "reactive/Subscription.h"

#include <map>

namespace idlerig {

class MainLoop;

class MinerManagerSystem final : public IMinerManager {
public:
    MinerManagerSystem(std::shared_ptr<const CoreProtoSettings> coreProtoSettings,
                       std::vector<std::shared_ptr<MinerGenerator>> generators, MainLoop& loop);
    MinerManagerSystem(const MinerManagerSystem&) = delete;
    MinerManagerSystem& operator=(const MinerManagerSystem&) = delete;
    ~MinerManagerSystem() override;

    // IMinerManager
    void MineAll(float deltaTime) override;
    void ActivateSelected(MinerType) override {}
    void SkipAll(std::shared_ptr<WarpTimeEffect> warpTimeEffect, RewardClaim rewardClaim) override;
    void BoostAll(std::string_view, double) override {}
    const std::vector<std::shared_ptr<MinerSaveInfo>>& GetMinersStateInfo() override;
    void FakeAutoMining(bool fakeAutoMining) override;
    void ApplyFiniteBooster(std::shared_ptr<FiniteBooster> booster) override;
    void MineIdleEarnings(std::int64_t secondsToSkip, std::int64_t lastSaveTime) override;
    const EventStream<LargeNumber>& GetOfflineMinedResult() const override {
        return offlineMinedResultSubject;
    }
    const EventStream<LargeNumber>& GetSkipMinedResult() const override { return skipMinedResultSubject; }
    LargeNumber ForecastSkipMining(float deltaTime) const override;
    const EventStream<std::shared_ptr<FiniteBooster>>& onBoosterAppliedSubject() const override {
        return _onBoosterAppliedSubject;
    }
    const EventStream<std::int32_t>& GetCooldownFinished() const override { return cooldownFinishedSubject; }
    const EventStream<std::shared_ptr<TimeLeftInfo>>& GetCooldownProcessing() const override {
        return cooldownProcessingSubject;
    }
    void StartWarpCooldown(std::shared_ptr<WarpTimeEffect> warpTimeEffect) override;
    void ResetGenerators() override;
    void EnableInvestors(bool enable) override;
    void AddAddNewExternalAPSCoef(std::int32_t id, double coef) override;
    void RemoveExternalBooster(std::int32_t key) override;

    // One offline step / one warp step: every active line mines deltaTime seconds.
    void MineOfflineAll(float deltaTime);
    void MineSkipAll(float deltaTime);

    const std::vector<std::shared_ptr<MinerGenerator>>& GetGenerators() const { return _generators; }
    // The running boosters by id.
    const std::map<std::int32_t, std::shared_ptr<FiniteBooster>>& GetActiveFiniteBoosters() const {
        return currentActiveFiniteBoosters;
    }

private:
    void CheckMilestonePeriodDenomination();
    void CheckBoosterForCompletion();
    void RemoveFiniteBooster(std::int32_t id);
    template <typename Step, typename Done>
    void SimulateMining(std::int64_t secondsToSkip, std::int64_t simulatedTimeStart, Step step, Done done);
    Routine ShowTimeToEnd(std::int32_t id, std::int64_t startTime, std::int64_t duration);

    std::vector<std::shared_ptr<MinerSaveInfo>> minerStateInfos;
    std::vector<std::shared_ptr<MinerGenerator>> _generators;
    std::shared_ptr<const CoreProtoSettings> _coreProtoSettings;
    std::map<std::int32_t, std::shared_ptr<FiniteBooster>> currentActiveFiniteBoosters;
    LNReactiveProperty offlineOnMined;
    LNReactiveProperty minedOnSkip;
    LargeNumber offlineEarningsResult;
    LargeNumber minedOnSkipResult;
    EventStream<LargeNumber> offlineMinedResultSubject;
    EventStream<LargeNumber> skipMinedResultSubject;
    EventStream<std::shared_ptr<FiniteBooster>> _onBoosterAppliedSubject;
    EventStream<std::int32_t> cooldownFinishedSubject;
    EventStream<std::shared_ptr<TimeLeftInfo>> cooldownProcessingSubject;

    std::vector<std::int32_t> _expiredBoosterIds;               // reused by every expiry tick
    std::vector<std::shared_ptr<FiniteBooster>> _boostersByEnd; // reused by every simulation
    CompositeSubscription _subscriptions;
    Subscription _expiryTimer;
    RoutineRunner _countdowns; // last: its routines end before the streams they push to
};

} // namespace idlerig
