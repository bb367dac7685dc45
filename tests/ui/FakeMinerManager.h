/*
 * Stands in for the game's miner manager by handing out event streams that a test fills itself.
 * Subscribers reach those streams through the interface's getters, and Report or Apply pushes into
 * the same objects, so they hear each push. The commands do nothing, and the queries answer with
 * an empty list or a default amount.
 */
#pragma once
// A miner manager that only reports countdowns, pushed by the test.

#include "mining/IMinerManager.h"

namespace idlerig {

class FakeMinerManager : public IMinerManager {
public:
    EventStream<std::shared_ptr<TimeLeftInfo>> cooldown;
    void Report(std::int32_t id, std::int32_t timeLeft) {
        cooldown.Push(std::make_shared<TimeLeftInfo>(TimeLeftInfo{id, timeLeft}));
    }
    // Announces a booster as applied. ApplyFiniteBooster below stays empty, so code that applies a
    // booster through the interface causes no event here; a test that needs one calls this.
    void Apply(std::shared_ptr<FiniteBooster> booster) { _boosters.Push(booster); }

    void MineAll(float) override {}
    void ActivateSelected(MinerType) override {}
    void SkipAll(std::shared_ptr<WarpTimeEffect>, RewardClaim) override {}
    void BoostAll(std::string_view, double) override {}
    const std::vector<std::shared_ptr<MinerSaveInfo>>& GetMinersStateInfo() override { return _states; }
    void FakeAutoMining(bool) override {}
    void ApplyFiniteBooster(std::shared_ptr<FiniteBooster>) override {}
    void MineIdleEarnings(std::int64_t, std::int64_t) override {}
    // Offline and skip results share one stream, which nothing in this class pushes to.
    const EventStream<LargeNumber>& GetOfflineMinedResult() const override { return _amounts; }
    const EventStream<LargeNumber>& GetSkipMinedResult() const override { return _amounts; }
    LargeNumber ForecastSkipMining(float) const override { return {}; }
    const EventStream<std::shared_ptr<FiniteBooster>>& onBoosterAppliedSubject() const override {
        return _boosters;
    }
    const EventStream<std::int32_t>& GetCooldownFinished() const override { return _finished; }
    const EventStream<std::shared_ptr<TimeLeftInfo>>& GetCooldownProcessing() const override {
        return cooldown;
    }
    void StartWarpCooldown(std::shared_ptr<WarpTimeEffect>) override {}
    void ResetGenerators() override {}
    void EnableInvestors(bool) override {}
    void AddAddNewExternalAPSCoef(std::int32_t, double) override {}
    void RemoveExternalBooster(std::int32_t) override {}

private:
    std::vector<std::shared_ptr<MinerSaveInfo>> _states;
    EventStream<LargeNumber> _amounts;
    EventStream<std::shared_ptr<FiniteBooster>> _boosters;
    EventStream<std::int32_t> _finished;
};

} // namespace idlerig
