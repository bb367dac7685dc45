/*
 * Plays one session as a loop of jumps in time and returns its record. NextStep picks how far time
 * may move, Advance carries the game clock, the server clock and the miners that far, and Act then
 * lets the simulated player decide. Mined BTC comes back through subscriptions made in the Session
 * constructor, which feed the wallet and the income window. Purchases change the lines and drop
 * the cached cheapest step; a reset closes the run and builds a new miner manager over the same
 * lines. A Session is good for one Play, which moves the record out.
 */
#include "EconomySimulation.h"

#include "engine/Clock.h"
#include "engine/MainLoop.h"
#include "engine/ServerTime.h"
#include "mining/FiniteBooster.h"
#include "mining/MinerManagerSystem.h"
#include "mining/WarpTimeEffect.h"
#include "reactive/LNReactiveProperty.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>

namespace idlerig {

namespace {

constexpr std::int64_t kSessionStart = 1'704'067'200; // server seconds of the first act
constexpr double kAutoExchangeSeconds = 5.0;          // the header's exchange countdown
// Also bounds how stale a decision can get: a step chosen from the current income is recomputed
// after a minute at the latest.
constexpr double kLongestStep = 60.0;                 // bot lines alone: the longest step of time
// The lowest possible key stays apart from the booster and warp ids, which count up from
// _nextItemId.
constexpr std::int32_t kClickBoosterKey = std::numeric_limits<std::int32_t>::min();
constexpr std::size_t kSamples = 720; // income samples, spaced evenly on a log scale of time

// The balances as the player data keeps them: a credit is kept only when the balance shows it.
class Wallet {
public:
    void AddMinedAmount(const LargeNumber& btc) {
        // Counts everything mined, apart from the reactive balances: exchanges and purchases do
        // not lower it, and the investors of a reset are worked out from it.
        thisRunBtc += btc;
        _btc.Set(_btc.Value() + btc);
    }
    void ExchangeAll(double rate) {
        _usd.Set(_btc.Value() * rate + _usd.Value());
        _btc.Set(LargeNumber());
    }
    bool TryToBuyForUsd(const LargeNumber& cost) {
        // A balance equal to the cost is enough; on refusal nothing changes.
        if (!(cost <= _usd.Value()))
            return false;
        _usd.Set(_usd.Value() - cost);
        return true;
    }
    // What the USD balance would come to after ExchangeAll, so a purchase can be judged before any
    // BTC is given up.
    LargeNumber Worth(double rate) const { return _usd.Value() + _btc.Value() * rate; }
    const LargeNumber& Btc() const { return _btc.Value(); }
    const LargeNumber& Usd() const { return _usd.Value(); }
    void Clear() {
        _btc.Set(LargeNumber());
        _usd.Set(LargeNumber());
        thisRunBtc = LargeNumber();
    }

    LargeNumber thisRunBtc;

private:
    LNReactiveProperty _btc, _usd;
};

// One possible purchase: what to buy, the index of its line in _lines, and its price already
// converted to USD.
struct Step {
    enum class Kind { Rig, Unlock, Upgrade, Bot };
    Kind kind = Kind::Rig;
    std::size_t line = 0;
    LargeNumber usd;
};

// An item won in a contest and waiting to be used. It refers to the offer without owning it, so
// the offers must stay in place for the whole session.
struct KeptItem {
    const ServerOffers::Booster* offer = nullptr;
    bool warp = false;
};

class Session {
public:
    Session(const SettingsSO& settings, const ServerOffers& offers, const PlayerHabits& habits,
            double seconds)
        : _settings(settings), _offers(offers), _habits(habits), _loop(std::make_shared<ManualClock>()) {
        _run.seconds = seconds;
        for (const auto& lineSettings : settings.miners)
            _lines.push_back(std::make_shared<MinerGenerator>(lineSettings, settings.coreProtoSettings));
        // The callbacks capture this, so a Session must stay at one address. They hang on the
        // lines, which live through resets, and so need no renewal when the manager is replaced.
        // Warps and offline earnings are credited to the wallet separately, without adding to
        // _minedInWindow themselves.
        for (const auto& line : _lines)
            _earnings += line->GetMinedAmount().SubscribeToChanges([this](const LargeNumber& mined) {
                _wallet.AddMinedAmount(mined);
                _minedInWindow += mined.Standard();
            });
        _contestEnd = habits.firstContestEnd;
        // Can be negative, meaning that the contest was already running when the session began.
        _contestStart = _contestEnd - offers.contest.duration;
        // Sample times grow by a constant factor from just above 10 s to the session's end. For
        // 1000 s the ratio is 100, so i = 359 gives 10 * 100^0.5 = 100 s and i = 719 gives 1000 s.
        // The floor of 20 keeps the ratio above 1 for very short sessions.
        for (std::size_t i = 0; i < kSamples; ++i)
            _sampleTimes.push_back(
                10.0 * std::pow(std::max(seconds, 20.0) / 10.0, static_cast<double>(i + 1) / kSamples));
        ServerTime::UtcNowTotalSeconds = kSessionStart;
        // Needs the lines and the server time in place, as it sets the lines' state and compares
        // booster ends with the server's clock.
        StartRun(LargeNumber());
    }

    EconomyRun Play() {
        while (_now < _run.seconds) {
            const double step = NextStep();
            Advance(step);
            Act();
        }
        // The last run did not end in a reset, so it gains no investors. Closing it here fills in
        // its end, BTC and owned lines.
        CloseRun(0);
        _run.finalIncomePerSecond = TotalIncome();
        for (std::size_t i = 0; i < _lines.size(); ++i) {
            _run.finalRigs.push_back(_lines[i]->GetMinerCount().Value());
            _run.finalIncomeShares.push_back(LineIncome(i) / _run.finalIncomePerSecond);
        }
        _run.investors = _investors;
        return std::move(_run);
    }

private:
    // --- time -------------------------------------------------------------------------------

    // The server's clock, which times the boosters, the ad and tap-booster cooldowns, the contests
    // and the offline time: it keeps to the game's time, or stands still in a fast-forwarded run.
    double ServerSeconds() const { return _habits.fastForwarded ? 0.0 : _now; }
    // Cut to whole seconds, so several quarter-second acts share one server time.
    std::int64_t ServerNow() const { return kSessionStart + static_cast<std::int64_t>(ServerSeconds()); }

    bool AnyManualLine() const {
        return std::any_of(_lines.begin(), _lines.end(),
                           [](const auto& line) { return line->IsOwned().Value() && !line->IsAutoMiner(); });
    }

    // A quarter second while a line waits for taps; else up to the next moment the player has
    // something to do (a purchase paid, an ad offered, a booster's end, a reset that pays).
    double NextStep() {
        const double act = _habits.actSeconds;
        if (AnyManualLine() || _adUntil > _now || _clickUntil > _now)
            return act;
        // From here on the step only shrinks, apart from the final rounding up to whole acts.
        double step = std::min(kLongestStep, _run.seconds - _now);
        auto until = [&](double time) {
            if (time > _now)
                step = std::min(step, time - _now);
        };
        // Server times come only while the server's clock keeps to the game's.
        auto untilServer = [&](double time) {
            if (!_habits.fastForwarded)
                until(time);
        };
        const double income = TotalIncome() * _habits.exchangeRate;
        // Time until the next purchase is the USD still missing divided by USD income per second:
        // 600 missing at 20 per second gives 30 s. BTC counts at its exchange value, since Buy can
        // exchange it. A step already affordable gives 0, which the last line raises to one act.
        if (const Step* next = CheapestStep(); next && income > 0) {
            const double missing = (next->usd - _wallet.Worth(_habits.exchangeRate)).Standard();
            step = std::min(step, std::max(missing, 0.0) / income);
        }
        if (_habits.resets && TotalIncome() > 0) {
            // Only an estimate of when to look again; ResetWhenItPays makes the decision from the
            // truncated investor count.
            const double missing = (ResetTarget() - _wallet.thisRunBtc).Standard();
            step = std::min(step, std::max(missing, 0.0) / TotalIncome());
        }
        untilServer(_adBoosterFreeAt);
        untilServer(_timeSkipFreeAt);
        untilServer(_clickReadyAt);
        untilServer(_contestStart);
        until(_habits.contestVisitAfter);
        untilServer(_contestEnd);
        // Start and duration are whole server seconds, so the extra second carries the step past
        // the booster's end. Subtracting kSessionStart turns the server time back into session
        // time.
        for (const auto& [id, booster] : _manager->GetActiveFiniteBoosters())
            untilServer(static_cast<double>(booster->startTime + booster->duration + 1 - kSessionStart));
        for (const auto& [id, end] : _marketBoosterEnds)
            untilServer(end);
        // Rounds up to whole acts, so the awaited moment has passed when the player acts: 3.1 s
        // with acts of 0.25 s is 12.4 acts, hence 13 acts or 3.25 s. The minimum of one act keeps
        // the loop moving when something is already due. The last step can pass the session's end
        // by less than one act.
        return std::max(act, std::ceil(step / act) * act);
    }

    // Order matters: both clocks move before the miners run, and mining is credited before the
    // automatic exchange, so BTC mined in this step is exchanged with it.
    void Advance(double seconds) {
        _now += seconds;
        ServerTime::UtcNowTotalSeconds = ServerNow();
        _manager->MineAll(static_cast<float>(seconds));
        _loop.StepFrame(seconds);
        // Checked after mining, so the booster still covers the step in which it ends. NextStep
        // returns single acts while it runs, which keeps that excess below one act.
        if (_clickUntil >= 0 && _now >= _clickUntil) { // the tap booster ran out
            _manager->RemoveExternalBooster(kClickBoosterKey);
            _clickUntil = -1;
        }
        // The timer also runs during the tutorial, so the first exchange can come right after it.
        // It restarts from zero instead of carrying the excess: a 60 s step makes one exchange,
        // not twelve.
        _exchangeTimer += seconds;
        if (_habits.autoExchange && _tutorialDone && _exchangeTimer >= kAutoExchangeSeconds) {
            if (_wallet.Btc() > LargeNumber())
                ++_run.autoExchanges;
            _wallet.ExchangeAll(_habits.exchangeRate);
            _exchangeTimer = 0;
        }
        Sample();
    }

    // Closes the income window when a sample time has been reached. If one step passes several
    // sample times, the first takes the whole window and the others find it empty and are skipped,
    // so there can be fewer than kSamples samples.
    void Sample() {
        _windowSeconds = _now - _windowStart;
        while (_nextSample < _sampleTimes.size() && _sampleTimes[_nextSample] <= _now) {
            if (_windowSeconds > 0) {
                IncomeSample sample{
                    _now, _minedInWindow / _windowSeconds, _runIndex, _investors.Standard(), {}};
                for (std::size_t i = 0; i < _lines.size() && i < sample.rigs.size(); ++i)
                    sample.rigs[i] = _lines[i]->GetMinerCount().Value();
                _run.samples.push_back(sample);
            }
            _minedInWindow = 0;
            _windowStart = _now;
            _windowSeconds = 0;
            ++_nextSample;
        }
    }

    // --- the player's act ---------------------------------------------------------------------

    void Act() {
        if (_adUntil > _now)
            return; // an ad covers the screen
        for (const auto& line : _lines)
            if (line->IsOwned().Value() && !line->IsAutoMiner() && !line->IsActivated())
                line->Activate();
        // Becomes true once and stays true through resets, so later runs pay the second line's
        // base price. The boosters, contests and automatic exchange wait for it.
        if (!_tutorialDone && _lines.size() > 1 && _lines[1]->IsOwned().Value() && _lines[0]->IsAutoMiner()) {
            _tutorialDone = true;
            _cheapest.reset(); // the second line's tutorial price is gone
        }
        // Rewards and boosters come before purchases so that BTC from a warp or a contest visit
        // can be spent in the same act. The reset comes last and sees the run's BTC including
        // those gains.
        Boosters();
        Contests();
        Buy();
        if (_habits.resets)
            ResetWhenItPays();
    }

    void Buy() {
        const double rate = _habits.exchangeRate;
        if (!_tutorialDone)
            BuyTheTutorialBot();
        // Buys until the cheapest step is out of reach. A dearer step is not tried instead, even
        // if it would earn more. The pointer leads into _cheapest, so it is valid only until that
        // is reset.
        for (const Step* next = CheapestStep(); next; next = CheapestStep()) {
            if (_wallet.Worth(rate) < next->usd)
                return;
            if (_wallet.Usd() < next->usd) {
                if (!_habits.manualExchange)
                    return;
                _wallet.ExchangeAll(rate);
                _exchangeTimer = 0;
                ++_run.manualExchanges;
            }
            // The price was compared with Worth, not with the balance ExchangeAll actually stored,
            // so the purchase can still be refused. Returning then avoids looping on the same
            // step.
            if (!_wallet.TryToBuyForUsd(next->usd))
                return;
            // Take reads the step through the cache, so the cache may be dropped only afterwards.
            // Dropping it is required, as the purchase changes this line's prices and options.
            Take(*next);
            _cheapest.reset();
        }
    }

    // The first tutorial ends with the first line's bot, bought as soon as it is affordable once
    // the second line is owned.
    void BuyTheTutorialBot() {
        auto& first = *_lines.front();
        if (_lines.size() < 2 || !_lines[1]->IsOwned().Value() || first.IsAutoMiner())
            return;
        // Handled apart from CheapestStep, so the bot is bought even when upgradesAndBots is off
        // or another step is cheaper.
        const LargeNumber usd = first.GetBotPrice() * _habits.exchangeRate;
        if (!(_wallet.Worth(_habits.exchangeRate) > usd))
            return;
        if (_wallet.Usd() < usd) {
            _wallet.ExchangeAll(_habits.exchangeRate);
            ++_run.manualExchanges;
        }
        if (_wallet.TryToBuyForUsd(usd))
            Take({Step::Kind::Bot, 0, usd});
        _cheapest.reset();
    }

    // The cheapest of: one more rig of an owned line, the first rig of a line not owned, the next
    // upgrade of an owned line, the bot of an owned line without one. Prices in USD at the stored
    // rate; during the first tutorial the second line is unlocked for 0.001 BTC.
    const Step* CheapestStep() {
        // The cache is shared by NextStep and Buy and depends on line state and the tutorial flag,
        // not on the balances. Code that changes a line's rigs, level, bot or ownership must reset
        // it.
        if (_cheapest)
            return &*_cheapest;
        const double rate = _habits.exchangeRate;
        std::optional<Step> best;
        auto consider = [&](Step::Kind kind, std::size_t line, const LargeNumber& btc) {
            const LargeNumber usd = btc * rate;
            // On equal prices the step considered first wins: earlier lines before later ones, and
            // within a line the rig before the upgrade before the bot.
            if (!best || usd < best->usd)
                best = Step{kind, line, usd};
        };
        for (std::size_t i = 0; i < _lines.size(); ++i) {
            auto& line = *_lines[i];
            if (!line.IsOwned().Value()) {
                // At the default rate of 42280 the tutorial price of 0.001 BTC is 42.28 USD.
                const bool tutorialPrice = !_tutorialDone && line.GetMinerType() == MinerType::NEM;
                consider(Step::Kind::Unlock, i, tutorialPrice ? LargeNumber(0.001) : line.GetBasePrice());
                continue;
            }
            LargeNumber price;
            line.GetPriceForRigCount(price, line.GetMinerCount().Value() + 1);
            consider(Step::Kind::Rig, i, price);
            if (_habits.upgradesAndBots) {
                consider(Step::Kind::Upgrade, i, line.GetNextUpgradePrice());
                if (!line.IsAutoMiner())
                    consider(Step::Kind::Bot, i, line.GetBotPrice());
            }
        }
        _cheapest = best;
        return _cheapest ? &*_cheapest : nullptr;
    }

    void Take(const Step& step) {
        auto& line = *_lines[step.line];
        const MinerType type = line.GetMinerType();
        switch (step.kind) {
        case Step::Kind::Unlock: {
            auto& debut = _run.debuts[step.line];
            // Recorded before Own, so the new line's own share is 0 and the others show what the
            // income rested on just before the purchase. Buying the line again after a reset
            // leaves the entry as it is.
            if (debut.time < 0) {
                debut.time = _now;
                debut.run = _runIndex;
                const double total = TotalIncome();
                for (std::size_t i = 0; i < _lines.size(); ++i)
                    debut.incomeShares.push_back(LineIncome(i) / total);
            }
            line.Own();
            ++_run.linesBought;
            Event(EconomyEvent::Kind::Unlock, type, 1);
            break;
        }
        case Step::Kind::Rig: {
            line.IncrementMinerCount(1);
            ++_run.rigsBought;
            const std::int32_t rigs = line.GetMinerCount().Value();
            // Equality is enough because rigs are bought one at a time, so no milestone count can
            // be jumped over.
            for (auto milestone : AllMinerCountMilestones)
                if (rigs == static_cast<std::int32_t>(milestone))
                    Event(EconomyEvent::Kind::LineMilestone, type, rigs);
            // The first line stands for all: its coefficient under the milestone's name tells that
            // the milestone was reached. The counter marks how many were reported in this run, so
            // each is reported once, and the loop catches up if one purchase brings several.
            while (_allLinesMilestones < AllMinerCountMilestones.size() &&
                   _lines.front()->CheckExternalPeriodCoefExists(
                       MilestoneName(AllMinerCountMilestones[_allLinesMilestones]))) {
                Event(EconomyEvent::Kind::AllLinesMilestone, type,
                      static_cast<double>(AllMinerCountMilestones[_allLinesMilestones]));
                ++_allLinesMilestones;
            }
            break;
        }
        case Step::Kind::Upgrade:
            line.IncrementUpgradeLevel(1);
            ++_run.upgradesBought;
            Event(EconomyEvent::Kind::Upgrade, type, line.GetUpgradeLevel().Value());
            break;
        case Step::Kind::Bot:
            line.SetAutomaticMiner(true);
            ++_run.botsBought;
            Event(EconomyEvent::Kind::Bot, type, 1);
            break;
        }
    }

    // --- ads, the tap booster, gems -------------------------------------------------------------

    void Boosters() {
        if (!_tutorialDone)
            return;
        // The tap booster: one tap when it is ready, then it runs out.
        if (_habits.clickBooster && _clickUntil < 0 && ServerSeconds() >= _clickReadyAt) {
            _manager->AddAddNewExternalAPSCoef(kClickBoosterKey, _offers.clickBooster.coof);
            _clickUntil = _now + _offers.clickBooster.duration; // it runs out in game time
            // The cooldown is in server time while the booster's end is in game time. In a
            // fast-forwarded run ServerSeconds stays at 0, so with a positive cooldown the booster
            // is not ready again.
            _clickReadyAt = ServerSeconds() + _offers.clickBooster.cooldown;
            ++_run.clickBoosters;
        }

        // One ad at a time: the booster first, so a warp taken with it mines with it.
        if (_pendingAd) {
            (this->*_pendingAd)();
            // Act returns early while the ad shows, so reaching this point means it has finished.
            // The reward is given first, and the checks below then see its new cooldown and may
            // start the other ad at once.
            _pendingAd = nullptr;
        }
        if (_habits.adBooster && ServerSeconds() >= _adBoosterFreeAt) {
            Watch(&Session::TakeAdBooster);
        } else if (_habits.adTimeSkip && ServerSeconds() >= _timeSkipFreeAt && AnyBot()) {
            Watch(&Session::TakeAdTimeSkip);
        }

        if (_habits.gemBoosters)
            SpendGems();
    }

    // Holds one reward at a time; a second call before the payout would replace the first. The
    // reward itself waits for the first Boosters call after the ad ends.
    void Watch(void (Session::*reward)()) {
        _adUntil = _now + _habits.adSeconds;
        _pendingAd = reward;
    }

    void TakeAdBooster() {
        const auto& kind = _offers.adBooster;
        auto booster = std::make_shared<FiniteBooster>();
        booster->id = _nextItemId++;
        booster->coof = static_cast<float>(kind.coof);
        booster->startTime = ServerNow();
        booster->duration = static_cast<std::int64_t>(kind.duration);
        booster->boosterType = "multiplier";
        _manager->ApplyFiniteBooster(booster);
        // The list shares the booster with the manager, so StartRun can apply it again to the next
        // manager.
        _serverBoosters.push_back(booster);
        // The next ad waits for the longer of the two: a duration of 7200 s with a cooldown of
        // 3600 s gives 7200 s.
        _adBoosterFreeAt = ServerSeconds() + std::max(kind.duration, kind.cooldown);
        ++_run.adBoosters;
        Event(EconomyEvent::Kind::AdBooster, MinerType::Junkcoin, kind.coof);
    }

    void TakeAdTimeSkip() {
        Warp(_offers.adTimeSkip);
        _timeSkipFreeAt = ServerSeconds() + _offers.adTimeSkip.cooldown;
    }

    void Warp(const ServerOffers::Booster& kind) {
        auto warp = std::make_shared<WarpTimeEffect>();
        warp->id = _nextItemId++;
        warp->useTime = ServerNow();
        warp->skipTime = static_cast<std::int64_t>(kind.duration);
        warp->cooldown = ServerNow() + static_cast<std::int64_t>(kind.cooldown);
        LargeNumber mined;
        // The callback writes to a local that is read right after the call, so the amount has to
        // arrive before SkipAll returns.
        _manager->SkipAll(warp, [&mined](const LargeNumber& amount) { mined = amount; });
        // Raises the run's BTC total too, so a warp brings the next reset closer.
        _wallet.AddMinedAmount(mined);
        ++_run.timeWarps;
        Event(EconomyEvent::Kind::TimeWarp, MinerType::Junkcoin, mined.Standard());
    }

    bool AnyBot() const {
        return std::any_of(_lines.begin(), _lines.end(),
                           [](const auto& line) { return line->IsAutoMiner(); });
    }

    // Kept items first (contest rewards), then the dearest market booster the gems pay for; a
    // booster of a kind that still runs waits for its end, as the server will not start it.
    void SpendGems() {
        // Kept warps are all used in the same act. Two kept multipliers of one kind are not:
        // starting the first makes the kind busy, and the second stays in the queue.
        for (auto it = _kept.begin(); it != _kept.end();) {
            if (it->warp) {
                Warp(*it->offer);
            } else if (!StartMarketBooster(*it->offer)) {
                ++it;
                continue;
            }
            ++_run.keptItemsUsed;
            it = _kept.erase(it);
        }
        const ServerOffers::Booster* dearest = nullptr;
        for (const auto& offer : _offers.marketBoosters)
            if (offer.points <= _gems && KindFree(offer) && (!dearest || offer.points > dearest->points))
                dearest = &offer;
        // At most one booster is bought per act, and gems are taken only after it has started.
        if (dearest && StartMarketBooster(*dearest)) {
            _gems -= dearest->points;
            _run.gemsSpent += dearest->points;
            ++_run.gemBoostersBought;
        }
    }

    // The server starts a booster only when none of its kind runs or cools down.
    bool KindFree(const ServerOffers::Booster& offer) const {
        // No entry means that the kind has not been started yet. Kept and bought boosters share
        // the entry of their market id, so either kind of start blocks the other.
        auto it = _marketBoosterEnds.find(offer.id);
        return it == _marketBoosterEnds.end() || ServerSeconds() >= it->second;
    }

    bool StartMarketBooster(const ServerOffers::Booster& offer) {
        if (!KindFree(offer))
            return false;
        auto booster = std::make_shared<FiniteBooster>();
        booster->id = _nextItemId++;
        booster->coof = static_cast<float>(offer.coof);
        booster->startTime = ServerNow();
        booster->duration = static_cast<std::int64_t>(offer.duration);
        booster->boosterType = "multiplier";
        _manager->ApplyFiniteBooster(booster);
        _serverBoosters.push_back(booster);
        _marketBoosterEnds[offer.id] = ServerSeconds() + std::max(offer.duration, offer.cooldown);
        Event(EconomyEvent::Kind::GemBooster, MinerType::Junkcoin, offer.coof);
        return true;
    }

    // --- contests --------------------------------------------------------------------------------

    void Contests() {
        if (!_habits.contests || !_tutorialDone)
            return;
        // One visit per contest. The visit moves the clock, so the end test below reads it afresh
        // and can pay the reward in this same call if the contest ended meanwhile.
        if (!_visitedContest && _now >= _habits.contestVisitAfter && ServerSeconds() >= _contestStart &&
            ServerSeconds() < _contestEnd) {
            _visitedContest = true;
            Away(std::min(_habits.contestVisitSeconds, _run.seconds - _now));
        }
        if (ServerSeconds() >= _contestEnd) {
            // A contest that was not visited pays nothing, nor does a place without a reward band;
            // the schedule moves on either way.
            if (_visitedContest)
                if (const auto* band = _offers.RewardFor(_habits.contestPlace)) {
                    _gems += band->gems;
                    _run.gemsEarned += band->gems;
                    Keep(_offers.contest.oneDayTimeSkipKind, band->oneDayTimeSkip, true);
                    Keep(_offers.contest.fiveDayTimeSkipKind, band->fiveDayTimeSkip, true);
                    Keep(_offers.contest.fiveXMultiplierKind, band->fiveXMultiplier, false);
                    Event(EconomyEvent::Kind::ContestReward, MinerType::Junkcoin, band->gems);
                }
            // The new end is the old end plus one period. With a period of 7 days and a duration
            // of 3, an end at day 3.5 gives a start at day 7.5 and an end at day 10.5.
            _contestStart = _contestEnd + _offers.contest.period - _offers.contest.duration;
            _contestEnd = _contestStart + _offers.contest.duration;
            _visitedContest = false;
        }
    }

    void Keep(int marketId, int count, bool warp) {
        // An id that is not on the market adds nothing, and neither does a count of zero.
        if (const auto* offer = _offers.FindMarketItem(marketId))
            for (int i = 0; i < count; ++i)
                _kept.push_back({offer, warp});
    }

    // Time in another game state: on return the main game's lines mine the server's time since
    // then as offline time, and after more than a minute with a bot line the welcome-back popup
    // offers twice as much again for an ad.
    void Away(double seconds) {
        // Must be read before _now moves, as the difference is the offline time. In a
        // fast-forwarded run both readings are equal and the offline time is 0.
        const std::int64_t left = ServerNow();
        _now += seconds;
        ServerTime::UtcNowTotalSeconds = ServerNow();
        const std::int64_t offline = ServerNow() - left;
        LargeNumber mined;
        // Subscribed before MineIdleEarnings so that its result is caught; the subscription ends
        // with this call, as does the local it writes to.
        auto subscription = _manager->GetOfflineMinedResult().Subscribe(
            [&mined](const LargeNumber& total) { mined = total; });
        _manager->MineIdleEarnings(offline, left);
        _wallet.AddMinedAmount(mined);
        _loop.StepFrame(seconds);
        if (_habits.welcomeBackAd && offline > 60 && AnyBot()) {
            // Comes on top of the amount credited above: 5 BTC mined offline gives 5 + 10 = 15. It
            // is credited at once, and the ad then keeps the player from acting.
            _wallet.AddMinedAmount(mined * 2.0);
            _adUntil = _now + _habits.adSeconds;
            ++_run.welcomeBackAds;
        }
        Sample();
    }

    // --- investors -----------------------------------------------------------------------------------

    // The reset pays when it brings at least the minimum and doubles the profit factor.
    double InvestorsWanted() const {
        const double coef = _settings.coreProtoSettings->prestigeCoef;
        const double owned = _investors.Standard();
        // With a profit factor of 1 + coef * owned, doubling it takes 1 / coef + owned more
        // investors. For coef 0.02 and 100 owned that is 50 + 100 = 150, which lifts the factor
        // from 3 to 6. Without a positive coefficient no reset can double it, so the count is
        // infinite.
        const double doubling = coef > 0 ? 1.0 / coef + owned : std::numeric_limits<double>::infinity();
        return std::max(_habits.minimumInvestors, doubling);
    }

    // The inverse of ExpectedInvestors before its truncation; the two must change together. With
    // multiplier 150 and divider 4, 300 investors need a share of 2 and so a coefficient of 2 * 2
    // / 4 = 1; going back, sqrt(1 * 4) * 150 = 300.
    LargeNumber ResetTarget() const {
        const auto& c = _offers.investors;
        const double share = InvestorsWanted() / c.multiplier;
        return LargeNumber(share * share / c.divider, c.dividerPower / 3);
    }

    void ResetWhenItPays() {
        const LargeNumber expected = ExpectedInvestors(_wallet.thisRunBtc, _offers.investors);
        // The second test refuses a reset that brings no whole investor, which matters when the
        // wanted count is below 1.
        if (expected < LargeNumber(InvestorsWanted()) || expected < LargeNumber(1.0))
            return;
        // Must come before StartRun, which clears the wallet that CloseRun reads. The reset event
        // is still filed under the run it ends, as _runIndex rises only afterwards.
        CloseRun(expected.Standard());
        Event(EconomyEvent::Kind::Reset, MinerType::Junkcoin, expected.Standard());
        ++_runIndex;
        StartRun(_investors + expected);
    }

    // A fresh run: every line given up but the first with one rig, the investors applied to all,
    // the run's coefficients cleared, and the main scene (with its miner manager) made again; the
    // boosters that still run on the server are applied again.
    void StartRun(const LargeNumber& investors) {
        _investors = investors;
        _wallet.Clear();
        // The old manager goes before the lines are changed under it. The new one is built once
        // they are in their starting state, and boosters follow last, after the old coefficients
        // have been cleared.
        _manager.reset();
        for (std::size_t i = 0; i < _lines.size(); ++i) {
            auto state = std::make_shared<MinerSaveInfo>();
            state->miner_type = std::string(MinerTypeName(_lines[i]->GetMinerType()));
            state->position = static_cast<std::int32_t>(i);
            state->is_active = i == 0;
            state->rig_count = i == 0 ? 1 : 0;
            state->prestige = investors;
            _lines[i]->SetState(state);
            _lines[i]->ClearExternalCoefs();
        }
        _manager = std::make_unique<MinerManagerSystem>(_settings.coreProtoSettings, _lines, _loop);
        std::erase_if(_serverBoosters,
                      [this](const auto& booster) { return booster->TimeBeforeFinish(ServerNow()) <= 0; });
        for (const auto& booster : _serverBoosters)
            _manager->ApplyFiniteBooster(booster);
        // The tap booster's coefficient went with the old run, so there is nothing left to remove.
        // _clickReadyAt is kept, so its cooldown goes on through the reset, as do gems, kept items
        // and ad times.
        _clickUntil = -1;
        _allLinesMilestones = 0;
        _exchangeTimer = 0;
        _cheapest.reset();
        // A provisional entry that CloseRun completes. Its end equals its start until then.
        _run.runs.push_back({_now, _now, _investors.Standard(), 0, LargeNumber(), 1});
    }

    void CloseRun(double investorsGained) {
        auto& run = _run.runs.back();
        run.end = _now;
        run.investorsGained = investorsGained;
        run.thisRunBtc = _wallet.thisRunBtc;
        run.linesOwned = static_cast<std::int32_t>(std::count_if(
            _lines.begin(), _lines.end(), [](const auto& line) { return line->IsOwned().Value(); }));
    }

    // --- income ----------------------------------------------------------------------------------------

    // BTC per second of one line as the player runs it: a bot mines period after period, a line
    // without one is tapped on the player's next act after each period.
    double LineIncome(std::size_t index) const {
        const auto& line = *_lines[index];
        if (!line.IsOwned().Value())
            return 0;
        const double period = line.GetCurrentPeriod().Value();
        if (line.IsAutoMiner())
            return line.GetAps().Standard();
        const double act = _habits.actSeconds;
        // The tap comes on the first act at or after the period's end: a period of 0.6 s with acts
        // of 0.25 s is 2.4 acts, so the line pays once per 3 acts or 0.75 s. The small subtraction
        // keeps a period of exactly 2 acts from becoming 3 through rounding error.
        return line.GetProfitPerPeriod().Value().Standard() / (std::ceil(period / act - 1e-9) * act);
    }

    double TotalIncome() const {
        double total = 0;
        for (std::size_t i = 0; i < _lines.size(); ++i)
            total += LineIncome(i);
        return total;
    }

    void Event(EconomyEvent::Kind kind, MinerType line, double value) {
        _run.events.push_back({kind, _now, line, value, _runIndex});
    }

    // Held by reference, so the caller's settings, offers and habits must outlive the Session.
    const SettingsSO& _settings;
    const ServerOffers& _offers;
    const PlayerHabits& _habits;
    MainLoop _loop;
    std::vector<std::shared_ptr<MinerGenerator>> _lines;
    std::unique_ptr<MinerManagerSystem> _manager;
    Wallet _wallet;
    CompositeSubscription _earnings;
    EconomyRun _run;

    double _now = 0;
    std::int32_t _runIndex = 0;
    LargeNumber _investors;
    bool _tutorialDone = false;
    std::optional<Step> _cheapest;
    std::size_t _allLinesMilestones = 0;
    double _exchangeTimer = 0;

    double _adUntil = 0;                     // an ad shows until then
    void (Session::*_pendingAd)() = nullptr; // its reward
    double _adBoosterFreeAt = 0, _timeSkipFreeAt = 0;
    double _clickReadyAt = 0, _clickUntil = -1;
    std::int32_t _nextItemId = 1'000'000;
    std::vector<std::shared_ptr<FiniteBooster>> _serverBoosters; // started, as the server lists them
    std::map<int, double> _marketBoosterEnds;                    // market id -> when the next may start
    std::deque<KeptItem> _kept;
    std::int32_t _gems = 0;
    double _contestStart = 0, _contestEnd = 0;
    bool _visitedContest = false;

    std::vector<double> _sampleTimes;
    std::size_t _nextSample = 0;
    double _windowStart = 0, _windowSeconds = 0, _minedInWindow = 0;
};

} // namespace

LargeNumber ExpectedInvestors(const LargeNumber& thisRunBtc, const ServerOffers::Investors& coefs) {
    const std::int32_t k = -coefs.dividerPower / 3;
    const LargeNumber scale(static_cast<double>(coefs.divider), k);
    LargeNumber scratch;
    // Stored as a value of its own, because scratch is handed to SQRT again on the next line.
    const LargeNumber product = LargeNumber::MulNonAlloc(scratch, {thisRunBtc, scale});
    const LargeNumber root = LargeNumber::SQRT(scratch, product);
    const LargeNumber expected = root * static_cast<double>(coefs.multiplier);
    // Truncates the coefficient and not the full number: 2.75 at magnitude 1 becomes 2 at
    // magnitude 1, while 0.9 at magnitude 0 becomes 0.
    return LargeNumber(std::trunc(expected.coefficient), expected.magnitude);
}

EconomyRun SimulateBuiltInPlayer(const SettingsSO& settings, const ServerOffers& offers,
                                 const PlayerHabits& habits, double seconds) {
    return Session(settings, offers, habits, seconds).Play();
}

} // namespace idlerig
