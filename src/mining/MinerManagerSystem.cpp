/*
 * Spreads time steps and coefficients over a shared list of mining lines and gathers what they
 * yield. Live mining leaves amounts in each generator's own property, while offline and warp steps
 * send them through two properties whose subscribers, set up in the constructor, add them to a
 * total; each run zeroes its total first and publishes it last. A running booster is held both in
 * the map here and as a coefficient under the same id in the generators, and ApplyFiniteBooster
 * and RemoveFiniteBooster keep the two in step. Countdown routines just report time; the expiry
 * timer and the offline simulation drop boosters.
 */
#include "mining/MinerManagerSystem.h"

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ServerTime.h"

#include <algorithm>

namespace idlerig {

namespace {
constexpr double kExpiryCheckSeconds = 1.0;
constexpr double kMilestonePeriodCoef = 0.5;
} // namespace

MinerManagerSystem::MinerManagerSystem(std::shared_ptr<const CoreProtoSettings> coreProtoSettings,
                                       std::vector<std::shared_ptr<MinerGenerator>> generators,
                                       MainLoop& loop)
    : _generators(std::move(generators)), _coreProtoSettings(std::move(coreProtoSettings)),
      _countdowns(loop) {
    // Reads the member, because the generators parameter has already been moved from.
    minerStateInfos.reserve(_generators.size());
    _expiryTimer = loop.GetTimers().Interval(kExpiryCheckSeconds, [this] { CheckBoosterForCompletion(); });
    _subscriptions += offlineOnMined.Subscribe([this](const LargeNumber& amount) {
        LargeNumber::AddNonAlloc(offlineEarningsResult, offlineEarningsResult, amount);
    });
    _subscriptions += minedOnSkip.Subscribe([this](const LargeNumber& amount) {
        LargeNumber::AddNonAlloc(minedOnSkipResult, minedOnSkipResult, amount);
    });
    for (const auto& generator : _generators)
        _subscriptions += generator->GetMinerCount().Subscribe(
            [this](std::int32_t) { CheckMilestonePeriodDenomination(); });
}

MinerManagerSystem::~MinerManagerSystem() = default;

void MinerManagerSystem::MineAll(float deltaTime) {
    for (const auto& generator : _generators)
        if (generator->IsActivated())
            generator->Mine(deltaTime);
}

void MinerManagerSystem::MineOfflineAll(float deltaTime) {
    for (const auto& generator : _generators)
        if (generator->IsActivated())
            generator->MineOffline(deltaTime, offlineOnMined);
}

void MinerManagerSystem::MineSkipAll(float deltaTime) {
    for (const auto& generator : _generators)
        if (generator->IsActivated())
            generator->MineOffline(deltaTime, minedOnSkip);
}

// Refills one reused vector, so the returned reference shows the latest call. The records are the
// generators' own and keep changing as they mine.
const std::vector<std::shared_ptr<MinerSaveInfo>>& MinerManagerSystem::GetMinersStateInfo() {
    minerStateInfos.clear();
    for (const auto& generator : _generators)
        minerStateInfos.push_back(generator->GetState());
    return minerStateInfos;
}

void MinerManagerSystem::FakeAutoMining(bool fakeAutoMining) {
    for (const auto& generator : _generators)
        if (generator->IsOwned().Value())
            generator->SetAutomaticMiner(fakeAutoMining);
}

void MinerManagerSystem::ResetGenerators() {
    for (const auto& generator : _generators)
        generator->Reset();
}

void MinerManagerSystem::EnableInvestors(bool enable) {
    for (const auto& generator : _generators)
        generator->EnableInvestor(enable);
}

void MinerManagerSystem::AddAddNewExternalAPSCoef(std::int32_t id, double coef) {
    for (const auto& generator : _generators)
        generator->AddNewExternalAPSCoef(id, coef);
}

void MinerManagerSystem::RemoveExternalBooster(std::int32_t key) {
    for (const auto& generator : _generators)
        generator->RemoveExternalAPSCoef(key);
}

void MinerManagerSystem::CheckMilestonePeriodDenomination() {
    if (_generators.empty())
        return;
    // The line with the fewest rigs decides. With counts 60, 50 and 30, TwentyFive is granted but
    // 30 stops Fifty, and since milestones ascend, no later one can be met either, hence the
    // return. The first generator's coefficients serve as the record of what was already granted.
    for (auto milestone : AllMinerCountMilestones) {
        const std::string_view name = MilestoneName(milestone);
        if (_generators.front()->CheckExternalPeriodCoefExists(name))
            continue;
        const auto rigs = static_cast<std::int32_t>(milestone);
        for (const auto& generator : _generators)
            if (generator->GetMinerCount().Value() < rigs)
                return;
        Log::Info("set all milestone {}", name);
        // A line may already hold this key, and adding it twice would throw.
        for (const auto& generator : _generators)
            if (!generator->CheckExternalPeriodCoefExists(name))
                generator->AddNewExternalPeriodCoef(name, kMilestonePeriodCoef);
    }
}

void MinerManagerSystem::ApplyFiniteBooster(std::shared_ptr<FiniteBooster> booster) {
    // An id that is still running is ignored, since the generators throw on a coefficient key they
    // already hold.
    if (!booster || currentActiveFiniteBoosters.contains(booster->id))
        return;
    currentActiveFiniteBoosters.emplace(booster->id, booster);
    AddAddNewExternalAPSCoef(booster->id, booster->coof);
    _onBoosterAppliedSubject.Push(booster);
    _countdowns.Start(ShowTimeToEnd(booster->id, booster->startTime, booster->duration));
}

// The id must belong to a running booster: erase accepts a missing key, but the generators throw
// on one.
void MinerManagerSystem::RemoveFiniteBooster(std::int32_t id) {
    currentActiveFiniteBoosters.erase(id);
    RemoveExternalBooster(id);
}

void MinerManagerSystem::CheckBoosterForCompletion() {
    if (currentActiveFiniteBoosters.empty())
        return;
    // Ids are collected first because RemoveFiniteBooster erases from the map, which would
    // invalidate the iterator of the loop below.
    _expiredBoosterIds.clear();
    const std::int64_t now = ServerTime::UtcNowTotalSeconds;
    // The end second itself still counts as running: with start 1000 and duration 60, the booster
    // stays at 1060 and goes at 1061.
    for (const auto& [id, booster] : currentActiveFiniteBoosters)
        if (now - booster->startTime > booster->duration)
            _expiredBoosterIds.push_back(id);
    for (auto id : _expiredBoosterIds)
        RemoveFiniteBooster(id);
}

// Splits a span at booster ends. From 1000 with 600 seconds to skip and ends at 1200 and 1500, it
// steps 200, 300 and then the last 100, dropping a booster after each of the first two steps. A
// booster ending beyond the span stays active. One that ended before the start, or shares an end
// just handled, has left <= 0 and goes without a step. done runs even when no time was mined.
template <typename Step, typename Done>
void MinerManagerSystem::SimulateMining(std::int64_t secondsToSkip, std::int64_t simulatedTimeStart,
                                        Step step, Done done) {
    _boostersByEnd.clear();
    // The copied pointers keep each booster alive while RemoveFiniteBooster erases it from the
    // map.
    for (const auto& [id, booster] : currentActiveFiniteBoosters)
        _boostersByEnd.push_back(booster);
    std::sort(_boostersByEnd.begin(), _boostersByEnd.end(),
              [](const auto& a, const auto& b) { return a->CompareTo(*b) < 0; });

    // Each booster's coefficient applies exactly up to its end: mine up to each end that falls
    // inside the span, then drop that booster.
    for (const auto& booster : _boostersByEnd) {
        const std::int64_t end = booster->startTime + booster->duration;
        const std::int64_t left = end - simulatedTimeStart;
        if (left <= 0) {
            RemoveFiniteBooster(booster->id);
        } else if (left <= secondsToSkip) {
            step(static_cast<float>(left));
            secondsToSkip -= left;
            RemoveFiniteBooster(booster->id);
            simulatedTimeStart = end;
        }
    }
    _boostersByEnd.clear();
    if (secondsToSkip > 0)
        step(static_cast<float>(secondsToSkip));
    done();
}

void MinerManagerSystem::MineIdleEarnings(std::int64_t secondsToSkip, std::int64_t lastSaveTime) {
    offlineEarningsResult = LargeNumber();
    SimulateMining(
        secondsToSkip, lastSaveTime, [this](float seconds) { MineOfflineAll(seconds); },
        [this] { offlineMinedResultSubject.Push(offlineEarningsResult); });
}

// A warp is a single step with the current coefficients, and unlike offline time it drops no
// boosters. A negative skipTime counts as 0. The total is published before the claim callback
// runs, and the cooldown starts last.
void MinerManagerSystem::SkipAll(std::shared_ptr<WarpTimeEffect> warpTimeEffect, RewardClaim rewardClaim) {
    if (!warpTimeEffect)
        return;
    minedOnSkipResult = LargeNumber();
    MineSkipAll(static_cast<float>(std::max<std::int64_t>(0, warpTimeEffect->skipTime)));
    skipMinedResultSubject.Push(minedOnSkipResult);
    if (rewardClaim)
        rewardClaim(minedOnSkipResult);
    StartWarpCooldown(std::move(warpTimeEffect));
}

// Estimates from rates without mining, so nothing changes: owned lines with bots at 0.002 and
// 0.003 BTC per second give 18 BTC for 3600 seconds.
LargeNumber MinerManagerSystem::ForecastSkipMining(float deltaTime) const {
    LargeNumber perSecond;
    for (const auto& generator : _generators)
        if (generator->IsOwned().Value() && generator->IsAutoMiner())
            LargeNumber::AddNonAlloc(perSecond, perSecond, generator->GetAps());
    return perSecond * static_cast<double>(deltaTime);
}

void MinerManagerSystem::StartWarpCooldown(std::shared_ptr<WarpTimeEffect> warpTimeEffect) {
    if (!warpTimeEffect)
        return;
    // cooldown is used as an end time, not a length: useTime 1000 and cooldown 4600 give a
    // duration of 3600.
    _countdowns.Start(ShowTimeToEnd(warpTimeEffect->id, warpTimeEffect->useTime,
                                    warpTimeEffect->cooldown - warpTimeEffect->useTime));
}

// Recomputes the time left from the server clock each frame, so uneven frames cause no drift.
// Reaching zero first reports 0, then signals the finish on the next frame; a duration of 0 or
// less finishes at once with no progress report. The same info object is pushed each time, so a
// listener that keeps the pointer sees it change.
Routine MinerManagerSystem::ShowTimeToEnd(std::int32_t id, std::int64_t startTime, std::int64_t duration) {
    std::int64_t timeLeft = duration;
    auto info = std::make_shared<TimeLeftInfo>();
    info->id = id;
    const std::int64_t end = startTime + duration;
    while (true) {
        if (timeLeft <= 0) {
            cooldownFinishedSubject.Push(id);
            co_return;
        }
        timeLeft = std::max<std::int64_t>(0, end - ServerTime::UtcNowTotalSeconds);
        info->timeLeft = static_cast<std::int32_t>(std::min<std::int64_t>(timeLeft, INT32_MAX));
        cooldownProcessingSubject.Push(info);
        co_await NextFrame();
    }
}

} // namespace idlerig
