#pragma once
// What the game controller and screens see of the miner manager: mine all lines each frame, apply
// timed boosters and time warps, simulate offline time, forecast warps, collect the lines' save
// records, and the streams of results and countdowns. Main thread only.

#include "mining/FiniteBooster.h"
#include "mining/MinerSaveInfo.h"
#include "mining/MinerType.h"
#include "mining/TimeLeftInfo.h"
#include "mining/WarpTimeEffect.h"
#include "numbers/LargeNumber.h"
#include "reactive/EventStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace idlerig {

class IMinerManager {
public:
    using RewardClaim = std::function<void(const LargeNumber& reward)>;

    virtual ~IMinerManager() = default;

    virtual void MineAll(float deltaTime) = 0;         // seconds of this frame
    virtual void ActivateSelected(MinerType type) = 0; // does nothing
    // Credits skipTime seconds of mining at once: pushes the total on GetSkipMinedResult, hands it
    // to rewardClaim (which only presents it) and starts the warp's cooldown countdown.
    virtual void SkipAll(std::shared_ptr<WarpTimeEffect> warpTimeEffect, RewardClaim rewardClaim) = 0;
    virtual void BoostAll(std::string_view boostName, double boostCoef) = 0; // does nothing
    // Every line's save record in line order. The same list object each time, refilled: do not
    // hold on to it across calls.
    virtual const std::vector<std::shared_ptr<MinerSaveInfo>>& GetMinersStateInfo() = 0;
    virtual void FakeAutoMining(bool fakeAutoMining) = 0; // bots on/off for owned lines
    virtual void ApplyFiniteBooster(std::shared_ptr<FiniteBooster> booster) = 0; // once per id
    // Mines secondsToSkip seconds that began at server time lastSaveTime, cut at the ends of the
    // running boosters; pushes the total once on GetOfflineMinedResult.
    virtual void MineIdleEarnings(std::int64_t secondsToSkip, std::int64_t lastSaveTime) = 0;
    virtual const EventStream<LargeNumber>& GetOfflineMinedResult() const = 0;
    virtual const EventStream<LargeNumber>& GetSkipMinedResult() const = 0;
    // What a warp of deltaTime seconds is shown to yield: bot lines' BTC per second × seconds.
    virtual LargeNumber ForecastSkipMining(float deltaTime) const = 0;
    virtual const EventStream<std::shared_ptr<FiniteBooster>>& onBoosterAppliedSubject() const = 0;
    virtual const EventStream<std::int32_t>& GetCooldownFinished() const = 0; // countdown ids
    virtual const EventStream<std::shared_ptr<TimeLeftInfo>>&
    GetCooldownProcessing() const = 0; // every frame
    virtual void StartWarpCooldown(std::shared_ptr<WarpTimeEffect> warpTimeEffect) = 0;
    virtual void ResetGenerators() = 0;
    virtual void EnableInvestors(bool enable) = 0;
    virtual void AddAddNewExternalAPSCoef(std::int32_t id, double coef) = 0; // on every line
    virtual void RemoveExternalBooster(std::int32_t key) = 0;                // on every line
};

} // namespace idlerig
