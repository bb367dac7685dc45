/*
 * Simulates one mining line: elapsed time is gathered until a period is full, then the profit is
 * paid into the container the caller passes. CalculateAPS derives the period, the profit per
 * period and the profit per second from the rigs, upgrade level, prestige and external
 * coefficients, so a changed input takes effect once it has run. The save record in _currentState
 * is shared with whoever supplied it; the rig and level increments, Own and the bot switch write
 * into it. The price methods share one scratch number, so even asking a price changes the object.
 */
#include "mining/MinerGenerator.h"

#include "engine/Log.h"
#include "engine/ServerTime.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace idlerig {

MinerGenerator::MinerGenerator(MinerSettings minerSettings,
                               std::shared_ptr<const CoreProtoSettings> protoSettings)
    : _minerSettings(std::move(minerSettings)), _minerType(_minerSettings.name),
      _protoSettings(std::move(protoSettings)), rigBaseCost(_minerSettings.rigBaseCost),
      rigCostMultiplier(_minerSettings.rigCostMultiplier), _currentState(std::make_shared<MinerSaveInfo>()) {
    if (_protoSettings)
        upgradeCoef = LargeNumber(_protoSettings->upgradeBaseNumber);
    CalculateAPS();
}

// Halves the period for each milestone reached and leaves currentMilestone at the first one not
// reached, which relies on the list being in ascending order. With three reached, a base period of
// 8 s becomes 8 × 0.125 = 1 s before the external coefficients apply.
double MinerGenerator::CalculateMiningFrequency() {
    double factor = 1.0;
    const std::int32_t count = minerCount.Value();
    for (auto milestone : AllMinerCountMilestones) {
        if (count < static_cast<std::int32_t>(milestone)) {
            currentMilestone = milestone;
            break;
        }
        factor *= 0.5;
    }
    if (count >= static_cast<std::int32_t>(MinerCountMilestones::FourHundred))
        currentMilestone = MinerCountMilestones::FourHundred;

    double ext = 1.0;
    for (const auto& [key, coef] : externalPeriodCoefs)
        ext *= coef;
    P.Set(ext * (factor * _minerSettings.basePeriod));
    return 1.0 / P.Value();
}

// APS serves as the running product until the last line. With prestige 100 at 0.02 each, the bonus
// is 100 × 0.02 + 1 = 3; upgrade base 2 at level 3 gives 8; a revenue of 5 then makes 3 × 8 × 5 =
// 120 per period, and a 2 s period makes 60 per second. The added one keeps a line without
// prestige, or with investors off, at its plain profit.
void MinerGenerator::CalculateAPS() {
    const double frequency = CalculateMiningFrequency();
    double revenue = _minerSettings.initialRevenue * minerCount.Value();
    for (const auto& [key, coef] : externalAPSCoefs)
        revenue *= coef;

    APS = LargeNumber();
    // Without settings the profit per second stays zero, though the period has already been
    // updated above.
    if (!_protoSettings)
        return;
    if (_enableInvestor)
        LargeNumber::MulDoubleNonAlloc(APS, _prestige, _protoSettings->prestigeCoef);
    LargeNumber::AddNonAlloc(APS, APS, oneLN);
    LargeNumber::PowerNonAlloc(upgradeCoef, LargeNumber(_protoSettings->upgradeBaseNumber),
                               upgradeLevel.Value());
    LargeNumber::MulNonAlloc(APS, {APS, upgradeCoef});
    PPP.Set(APS * revenue);
    LargeNumber::MulDoubleNonAlloc(APS, PPP.Value(), frequency);
}

void MinerGenerator::Mine(float deltaTime, LNReactiveProperty& resultContainer) {
    if (!_isActiveMiner.Value())
        return;
    timeCapacitor += deltaTime;
    const double period = P.Value();
    if (timeCapacitor < period)
        return;
    if (isAutomaticMiner) {
        // Whole periods as a double: a long offline span with a short period can hold more
        // periods than a 32-bit count, and every one of them is paid.
        const double periods = std::trunc(timeCapacitor / period);
        // With a 2 s period, 7 gathered seconds pay 3 periods and leave 1 s towards the next. The
        // forced notification lets equal payouts in a row still reach the subscribers.
        resultContainer.SetAndForceNotify(PPP.Value() * periods);
        timeCapacitor = std::fmod(timeCapacitor, period);
        _currentState->started_at = ServerTime::UtcNowTotalSeconds;
    } else {
        resultContainer.SetAndForceNotify(PPP.Value());
        timeCapacitor = 0.0; // a tapped line mines one period; the rest of the time is dropped
        Deactivate();
    }
}

void MinerGenerator::IncrementMinerCount(std::int32_t delta) {
    minerCount.Set(minerCount.Value() + delta);
    _currentState->rig_count = minerCount.Value();
    CalculateAPS();
}

void MinerGenerator::IncrementUpgradeLevel(std::int32_t delta) {
    upgradeLevel.Set(upgradeLevel.Value() + delta);
    _currentState->level = upgradeLevel.Value();
    CalculateAPS();
}

void MinerGenerator::IncrementPrestigeLevel(const LargeNumber& delta) {
    LargeNumber::AddNonAlloc(_prestige, _prestige, delta);
    CalculateAPS();
}

void MinerGenerator::EnableInvestor(bool enable) {
    _enableInvestor = enable;
    CalculateAPS();
}

void MinerGenerator::AddNewExternalPeriodCoef(std::string_view key, double coef) {
    if (externalPeriodCoefs.contains(key))
        throw std::invalid_argument("such external period coef already exists");
    // The period is a divisor in the frequency, so a zero coefficient would break it. The negated
    // comparison also turns away NaN.
    if (!(coef > 0.0) || !std::isfinite(coef))
        throw std::invalid_argument("external period coef must be above 0");
    externalPeriodCoefs.emplace(std::string(key), coef);
    CalculateAPS();
}

// The period is rebuilt from the coefficients that remain rather than divided back, so adding and
// removing leaves no rounding drift. An unknown key throws; CheckExternalPeriodCoefExists tells
// beforehand.
void MinerGenerator::RemoveExternalPeriodCoef(std::string_view key) {
    auto it = externalPeriodCoefs.find(key);
    if (it == externalPeriodCoefs.end())
        throw std::invalid_argument("such external period coef doesn't exist");
    externalPeriodCoefs.erase(it);
    CalculateAPS();
}

// A key already present throws before anything changes, so one booster cannot multiply the profit
// twice.
void MinerGenerator::AddNewExternalAPSCoef(std::int32_t key, double coef) {
    if (externalAPSCoefs.contains(key))
        throw std::invalid_argument("such external APS coef already exists");
    externalAPSCoefs.emplace(key, coef);
    Log::Info("GAME STATE: ADD TO {} EXT COOF {}", MinerTypeName(_minerType), key);
    CalculateAPS();
}

void MinerGenerator::RemoveExternalAPSCoef(std::int32_t key) {
    auto it = externalAPSCoefs.find(key);
    if (it == externalAPSCoefs.end())
        throw std::invalid_argument("such external APS coef doesn't exist");
    externalAPSCoefs.erase(it);
    CalculateAPS();
}

bool MinerGenerator::CheckExternalPeriodCoefExists(std::string_view key) const {
    return externalPeriodCoefs.contains(key);
}

void MinerGenerator::ClearExternalCoefs() {
    externalPeriodCoefs.clear();
    externalAPSCoefs.clear();
    CalculateAPS();
}

// Adopts the record itself, not a copy, so later changes to the line are written into the caller's
// object. A bot line that is owned starts active at once; a tapped line becomes active only if its
// saved period was still running.
void MinerGenerator::SetState(std::shared_ptr<MinerSaveInfo> state) {
    if (!state)
        return;
    _currentState = std::move(state);
    MinerSaveInfo& saved = *_currentState;
    minerCount.Set(saved.rig_count);
    upgradeLevel.Set(saved.level);
    _isOwned.Set(saved.is_active);
    isAutomaticMiner = saved.is_auto;
    saved.is_auto = isAutomaticMiner;
    _prestige = saved.prestige;

    _isActiveMiner.Set(saved.is_auto && _isOwned.Value());
    timeCapacitor = 0.0;
    // Must come before the resume below, which needs the period that belongs to the restored rig
    // count.
    CalculateAPS();

    if (saved.started_at == 0)
        return;
    // Resume the running period where it stood at the save; the time since the save is mined by
    // the offline simulation.
    const auto sinceStart = static_cast<double>(saved.lastSaveTime - saved.started_at);
    const double period = P.Value();
    // A bot line saved 25 s after its start with a 10 s period resumes 5 s into a period. A tapped
    // line saved after 4 s resumes with 6 s to go, but after 25 s it stays idle until the next
    // tap.
    if (isAutomaticMiner)
        timeCapacitor = std::fmod(sinceStart, period);
    if (sinceStart < period) {
        _isActiveMiner.Set(true);
        timeCapacitor = std::fmod(sinceStart, period);
    }
}

// Writes the purchase into the record first and lets SetState derive the live values from it, so
// buying and loading share one path. It expects a line not yet owned, because the count is set to
// 1.
void MinerGenerator::Own() {
    _isOwned.Set(true);
    _currentState->miner_type = std::string(MinerTypeName(_minerType));
    _currentState->is_active = true;
    _currentState->rig_count = 1;
    SetState(_currentState);
}

// The start time goes into the record so that SetState can work out how far the period had run.
void MinerGenerator::Activate() {
    _isActiveMiner.Set(true);
    _currentState->started_at = ServerTime::UtcNowTotalSeconds;
}

void MinerGenerator::Deactivate() {
    _isActiveMiner.Set(false);
}

// On a line not yet owned the flag is only remembered, and Own starts the mining through SetState.
// Switching the bot off lets the running period finish: Mine pays it once and then deactivates the
// line.
void MinerGenerator::SetAutomaticMiner(bool enable) {
    isAutomaticMiner = enable;
    if (enable && _isOwned.Value())
        Activate();
    _currentState->is_auto = enable;
}

void MinerGenerator::Reset() {
    minerCount.Set(0);
    onMined.Set(LargeNumber());
}

LargeNumber MinerGenerator::RigCostPower(LargeNumber& result, std::int32_t count) const {
    LargeNumber::PowerNonAlloc(result, rigCostMultiplier, count);
    if (count < 1 || result.coefficient != 0.0)
        return result;
    // The plain power overflowed a double (thousands of rigs): square and multiply with the
    // amount normalised at every step instead, so prices keep growing rather than dropping to 0.
    LargeNumber base = rigCostMultiplier;
    LargeNumber power(1.0);
    // Each set bit of the count multiplies in the matching square: 5 is binary 101, so the power
    // is base × base⁴.
    for (std::int32_t e = count; e > 0; e >>= 1) {
        if (e & 1)
            power = power * base;
        base = base * base;
    }
    return result = power;
}

LargeNumber MinerGenerator::GetPriceForRigCount(LargeNumber& result, std::int32_t newCount) {
    RigCostPower(result, newCount);
    RigCostPower(tempLargeNumber, minerCount.Value());
    const double factor = _minerSettings.rigBaseCost / (_minerSettings.rigCostMultiplier - 1.0);
    LargeNumber::DivNonAlloc(result, result, tempLargeNumber);
    return LargeNumber::MulDoubleNonAlloc(result, result, factor);
}

// Buying k rigs from count c costs rigBaseCost × (m^(c+k) − m^c) / (m − 1), so the price is turned
// into the highest power it can reach and the loop counts the steps up to it. With m = 2, base
// cost 1, no rigs and a price of 3, the target is 4; t goes 1, 2, 4 and the answer is 2 rigs,
// costing 1 + 2. A price of zero gives 0.
std::int32_t MinerGenerator::GetRigCountForPrice(const LargeNumber& price) {
    const double m = _minerSettings.rigCostMultiplier;
    RigCostPower(tempLargeNumber, minerCount.Value());
    const LargeNumber target = price * ((m - 1.0) / _minerSettings.rigBaseCost) + tempLargeNumber;
    LargeNumber t = tempLargeNumber;
    std::int32_t n = 0;
    while (t < target && n < std::numeric_limits<std::int32_t>::max()) {
        t = t * rigCostMultiplier;
        if (t <= target)
            ++n;
    }
    return n;
}

// The price grows by a fixed factor per level: with a factor of 10 and a base cost of 0.5, level 2
// gives 100 × 0.5 = 50.
LargeNumber MinerGenerator::GetNextUpgradePrice() {
    LargeNumber::PowerNonAlloc(tempLargeNumber, upgradeCostCoof, upgradeLevel.Value());
    return LargeNumber::MulDoubleNonAlloc(tempLargeNumber, tempLargeNumber, _minerSettings.upgradeBaseCost);
}

LargeNumber MinerGenerator::GetBotPrice() {
    tempLargeNumber = LargeNumber(_minerSettings.botCostBtc);
    return tempLargeNumber;
}

} // namespace idlerig
