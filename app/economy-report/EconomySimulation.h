#pragma once
// Plays the mining economy as the game's built-in player does, on the game's own generators and
// miner manager, so periods, milestones, boosters and time warps follow the game's rules exactly.
// Every act (a quarter second of game time) the player taps its idle lines without a bot, buys the
// cheapest next step it can pay for (a rig, a new line, an upgrade, a bot), exchanges BTC by hand
// when that completes a purchase (besides the automatic exchange every 5 s), watches the rewarded
// ads for the profit booster and the time warp whenever the server offers them, starts the tap
// booster when it is ready, spends contest gems on boosters, resets for investors when the reset
// at least doubles its profit factor, and back from a contest watches the welcome-back popup's ad
// for three times the offline earnings. While an ad plays it does nothing else. Money moves as in the
// player data: BTC and USD balances that keep a credit only when it shows to three decimals, exchanged at the
// stored rate. One call runs a whole session to completion on the calling thread.

#include "ServerOffers.h"
#include "mining/MinerType.h"
#include "mining/SettingsSO.h"
#include "numbers/LargeNumber.h"

#include <array>
#include <cstdint>
#include <vector>

namespace idlerig {

// What the built-in player does; every habit can be switched off to see what it is worth.
struct PlayerHabits {
    double actSeconds = 0.25;             // game seconds between two acts
    double exchangeRate = 42280;          // the stored BTC/USD rate of every exchange and price
    bool autoExchange = true;             // all BTC to USD every 5 s
    bool manualExchange = true;           // all BTC to USD when that pays for the next step
    bool upgradesAndBots = true;          // also buy upgrades and bots (else rigs and lines only)
    bool adBooster = true;                // watch an ad for the profit booster whenever none runs
    bool adTimeSkip = true;               // watch an ad for the time warp whenever it is offered
    bool clickBooster = true;             // one tap on the tap booster whenever it is ready
    bool gemBoosters = true;              // buy boosters with gems, use kept boosters and warps at once
    bool resets = true;                   // reset for investors when it pays
    double minimumInvestors = 10;         // the smallest reset the player takes
    double adSeconds = 17;                // loading and watching one ad
    bool contests = true;                 // join each contest for a visit, claim its reward at its end
    double firstContestEnd = 3.5 * 86400; // seconds from the start until the running contest ends
    double contestVisitSeconds = 600;     // played in the contest's state, away from the main game
    double contestVisitAfter = 3600;      // the first visit waits for this much play
    int contestPlace = 1;                 // the place the player reaches in every contest
    bool welcomeBackAd = true;            // back from a contest: the ad for three times the earnings
    // A fast-forwarded game plays hours in seconds of real time while the server's clock keeps to
    // the real one: boosters never run out, the ads, the tap booster and the contests keep the
    // state they had at the start (one booster, one time warp and one tap booster for the run, no
    // contest ends), and no offline time passes in another game state.
    bool fastForwarded = false;
};

struct IncomeSample {
    double time = 0;            // seconds since the start (end of the sample's window)
    double incomePerSecond = 0; // BTC the lines mined per second over the window (no warps)
    std::int32_t run = 0;       // runs start at 0 and at every reset
    double investors = 0;       // owned at the end of the window
    std::array<std::int32_t, AllMinerTypes.size()> rigs{}; // per line, at the end of the window
};

struct EconomyEvent {
    enum class Kind {
        Unlock,
        LineMilestone,
        AllLinesMilestone,
        Upgrade,
        Bot,
        Reset,
        AdBooster,
        TimeWarp,
        GemBooster,
        ContestReward
    };
    Kind kind = Kind::Unlock;
    double time = 0;
    MinerType line = MinerType::Junkcoin; // lines' events only
    double value = 0; // rigs (milestones), level (upgrades), investors gained (resets), BTC (warps),
                      // coefficient (boosters), gems (contest rewards)
    std::int32_t run = 0;
};

struct RunSummary {
    double start = 0, end = 0;   // end: the reset, or the end of the session for the last run
    double investorsAtStart = 0; // investors owned during the run
    double investorsGained = 0;  // 0 for a run that did not end with a reset
    LargeNumber thisRunBtc;
    std::int32_t linesOwned = 0; // at its end
};

// The first time a line is bought in the session.
struct LineDebut {
    double time = -1;                 // -1: never
    std::vector<double> incomeShares; // every line's share of the income at that moment
    std::int32_t run = 0;
};

struct EconomyRun {
    double seconds = 0;
    std::vector<IncomeSample> samples;
    std::vector<EconomyEvent> events; // in time order
    std::vector<RunSummary> runs;
    std::array<LineDebut, AllMinerTypes.size()> debuts;
    std::vector<std::int32_t> finalRigs;   // per line
    std::vector<double> finalIncomeShares; // per line: its share of the income at the end
    LargeNumber investors;                 // at the end
    double finalIncomePerSecond = 0;
    std::int32_t rigsBought = 0, linesBought = 0, upgradesBought = 0, botsBought = 0;
    std::int32_t manualExchanges = 0, autoExchanges = 0;
    std::int32_t adBoosters = 0, timeWarps = 0, clickBoosters = 0, welcomeBackAds = 0;
    std::int32_t gemsEarned = 0, gemsSpent = 0, gemBoostersBought = 0, keptItemsUsed = 0;

    std::int32_t Resets() const { return static_cast<std::int32_t>(runs.size()) - 1; }
    // Seconds from the start to reset number `index` (0 = the first), or -1.
    double ResetTime(std::size_t index) const { return index + 1 < runs.size() ? runs[index].end : -1; }
};

// The investors a reset now would bring, as the game works them out from this run's BTC and the
// server's coefficients, cut to a whole coefficient as the investors screen offers them.
LargeNumber ExpectedInvestors(const LargeNumber& thisRunBtc, const ServerOffers::Investors& coefs);

EconomyRun SimulateBuiltInPlayer(const SettingsSO& settings, const ServerOffers& offers,
                                 const PlayerHabits& habits, double seconds);

} // namespace idlerig
