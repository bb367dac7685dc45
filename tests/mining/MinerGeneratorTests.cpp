/*
 * Pins down how a mining line turns rigs, levels, investors and coefficients into profit, period
 * and prices, and how it keeps its save record in step. Most tests build a line from a StateSpec,
 * change it through its own methods or pass time with Mine, then compare its values and the record
 * from GetState(). Much of the arithmetic rests on one base case: 10 rigs at level 0 earn 0.01 per
 * 4 s period. The tests that set the global ServerTime::UtcNowTotalSeconds put it back to 0, since
 * the tests after them share it.
 */
#include "mining/MiningFixtures.h"

#include "engine/Log.h"
#include "engine/ServerTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace idlerig {
namespace {

using testing::AmountIs;
using testing::Core;
using testing::Line;
using testing::LineSettings;
using testing::StateSpec;

// The 4 s period halves at 25, 50, 100, 200 and 400 rigs, so 400 rigs give 4 / 2^5 = 0.125 s.
// Counts on both sides of a threshold show that the halving comes exactly at the milestone.
TEST(MinerGenerator, RigMilestonesHalveThePeriod) {
    struct Case {
        std::int32_t rigs;
        double period;
        // GetCurrentMilestone() names the milestone still ahead, not the one passed: 25 rigs give
        // Fifty. From 400 on there is no further one and it stays at FourHundred.
        MinerCountMilestones next;
    };
    const Case cases[] = {
        {0, 4.0, MinerCountMilestones::TwentyFive},      {24, 4.0, MinerCountMilestones::TwentyFive},
        {25, 2.0, MinerCountMilestones::Fifty},          {49, 2.0, MinerCountMilestones::Fifty},
        {50, 1.0, MinerCountMilestones::Hundred},        {100, 0.5, MinerCountMilestones::TwoHundred},
        {200, 0.25, MinerCountMilestones::FourHundred},  {399, 0.25, MinerCountMilestones::FourHundred},
        {400, 0.125, MinerCountMilestones::FourHundred}, {5000, 0.125, MinerCountMilestones::FourHundred},
    };
    for (const auto& c : cases) {
        auto line = Line({.rigs = c.rigs});
        EXPECT_DOUBLE_EQ(line->GetCurrentPeriod().Value(), c.period) << c.rigs;
        EXPECT_EQ(line->GetCurrentMilestone(), c.next) << c.rigs;
    }
}

// Profit per period is 0.001 x rigs x 2^level x (1 + 0.02 x investors) x coefficients, and APS is
// that divided by the period. The worked example gives 0.001 x 10 x 4 = 0.04, and 0.04 / 4 s =
// 0.01. With 100 investors the factor is 1 + 2 = 3. At 30 rigs profit is 0.12 and the period 2 s,
// so APS is 0.06.
TEST(MinerGenerator, ProfitCombinesRigsLevelInvestorsAndCoefficients) {
    struct Case {
        const char* name;
        StateSpec state;
        bool investorsEnabled;
        double apsCoef; // 0: none
        double ppp, period, aps;
    };
    // initialRevenue 0.001, basePeriod 4 s, upgradeBaseNumber 2, prestigeCoef 0.02.
    const Case cases[] = {
        {"worked example", {.rigs = 10, .level = 2}, true, 0, 0.04, 4.0, 0.01},
        {"30 rigs halve the period", {.rigs = 30, .level = 2}, true, 0, 0.12, 2.0, 0.06},
        {"100 investors triple", {.rigs = 10, .level = 2, .investors = 100}, true, 0, 0.12, 4.0, 0.03},
        {"investors disabled", {.rigs = 10, .level = 2, .investors = 100}, false, 0, 0.04, 4.0, 0.01},
        {"booster coefficient", {.rigs = 10, .level = 0}, true, 3.0, 0.03, 4.0, 0.0075},
        {"no rigs", {.rigs = 0, .level = 5}, true, 0, 0.0, 4.0, 0.0},
    };
    for (const auto& c : cases) {
        auto line = Line(c.state);
        line->EnableInvestor(c.investorsEnabled);
        // 7 is only the key the coefficient is stored under; the factor is the second argument.
        if (c.apsCoef != 0)
            line->AddNewExternalAPSCoef(7, c.apsCoef);
        EXPECT_TRUE(AmountIs(line->GetProfitPerPeriod().Value(), c.ppp)) << c.name;
        EXPECT_DOUBLE_EQ(line->GetCurrentPeriod().Value(), c.period) << c.name;
        EXPECT_TRUE(AmountIs(line->GetAps(), c.aps)) << c.name;
    }
}

TEST(MinerGenerator, ChangesRecalculateAndUpdateTheSaveRecord) {
    auto line = Line({.rigs = 10});
    std::vector<std::int32_t> counts;
    auto subscription = line->GetMinerCount().Subscribe([&](std::int32_t n) { counts.push_back(n); });
    line->IncrementMinerCount(15);
    line->IncrementUpgradeLevel(1);
    line->IncrementPrestigeLevel(LargeNumber(50.0)); // factor 2
    // Subscribe reports the current value at once, hence the leading 10. The level and prestige
    // changes add no entry.
    EXPECT_EQ(counts, (std::vector<std::int32_t>{10, 25}));
    EXPECT_EQ(line->GetState()->rig_count, 25);
    EXPECT_EQ(line->GetState()->level, 1);
    EXPECT_DOUBLE_EQ(line->GetCurrentPeriod().Value(), 2.0);
    // Level factor 2, prestige factor 1 + 50 x 0.02 = 2, and 25 rigs at 0.001 give 0.1. Reaching
    // 25 rigs also halved the period above.
    EXPECT_TRUE(AmountIs(line->GetProfitPerPeriod().Value(), 2 * 2 * 0.001 * 25));
}

// The second argument is the total count to reach, not the number to buy, and the price is both
// returned and written to the first argument. From none, one rig costs 0.01 and two cost 0.01 +
// 0.0115 = 0.0215, each rig being 1.15 times dearer than the one before.
TEST(MinerGenerator, RigPricesFollowTheGeometricSeries) {
    auto empty = Line({.rigs = 0});
    LargeNumber price;
    EXPECT_TRUE(AmountIs(empty->GetPriceForRigCount(price, 1), 0.01));
    EXPECT_TRUE(AmountIs(price, 0.01));
    EXPECT_TRUE(AmountIs(empty->GetPriceForRigCount(price, 2), 0.0215));
    EXPECT_TRUE(AmountIs(empty->GetPriceForRigCount(price, 0), 0.0));

    auto one = Line({.rigs = 1});
    // With one rig owned the next costs 0.01 x 1.15 = 0.0115, and exactly that sum must be enough.
    // Zero and negative sums buy nothing.
    EXPECT_EQ(one->GetRigCountForPrice(LargeNumber(0.0115)), 1);
    EXPECT_EQ(one->GetRigCountForPrice(LargeNumber()), 0);
    EXPECT_EQ(one->GetRigCountForPrice(LargeNumber(-5.0)), 0);
}

TEST(MinerGenerator, RigCountForPriceInvertsThePrice) {
    for (std::int32_t current : {0, 1, 7, 30, 120}) {
        auto line = Line({.rigs = current});
        for (std::int32_t wanted : {1, 2, 3, 10, 45}) {
            LargeNumber price;
            line->GetPriceForRigCount(price, current + wanted);
            // The exact price must buy the full count, so rounding in the inverse must not lose
            // the last rig.
            EXPECT_EQ(line->GetRigCountForPrice(price), wanted) << current << " + " << wanted;
            // Being 0.1% short costs exactly one rig: even in a batch of 45 the last rig makes up
            // about 13% of the total, far more than the shortfall.
            EXPECT_EQ(line->GetRigCountForPrice(price * 0.999), wanted - 1) << current << " + " << wanted;
        }
    }
}

TEST(MinerGenerator, RigPricesKeepGrowingBeyondTheRangeOfADouble) {
    // 1.15^6000 is about 1e364: the next rig costs rigBaseCost x 1.15^6000, never zero or less.
    auto line = Line({.rigs = 6000});
    LargeNumber price;
    line->GetPriceForRigCount(price, 6001);
    // A LargeNumber stands for coefficient x 1000^magnitude, so its decimal logarithm is 3 x
    // magnitude plus that of the coefficient.
    const double log10Price = 3.0 * price.magnitude + std::log10(price.coefficient);
    // Compared as logarithms because the price, about 1e362, doesn't fit in a double, which ends
    // near 1.8e308.
    EXPECT_NEAR(log10Price, std::log10(0.01) + 6000 * std::log10(1.15), 1e-6);
    EXPECT_EQ(line->GetRigCountForPrice(price), 1);
    EXPECT_EQ(line->GetRigCountForPrice(price * 0.5), 0);
}

// Each upgrade level multiplies the price by 1048576, which is 2^20. IncrementUpgradeLevel adds to
// the level, so 1 and then 2 lead to level 3 and a price of 0.5 x 2^60.
TEST(MinerGenerator, UpgradeAndBotPrices) {
    auto line = Line({.rigs = 3});
    EXPECT_TRUE(AmountIs(line->GetNextUpgradePrice(), 0.5));
    line->IncrementUpgradeLevel(1);
    EXPECT_TRUE(AmountIs(line->GetNextUpgradePrice(), 0.5 * 1048576));
    line->IncrementUpgradeLevel(2);
    EXPECT_TRUE(AmountIs(line->GetNextUpgradePrice(), 0.5 * 1048576.0 * 1048576.0 * 1048576.0));
    EXPECT_TRUE(AmountIs(line->GetBotPrice(), 0.25));
    EXPECT_TRUE(AmountIs(line->GetBasePrice(), 0.01));
}

struct MineCase {
    const char* name;
    bool bot;
    std::vector<float> steps;
    std::vector<double> mined; // amounts notified, in order
    // Seconds still held in the time capacitor after the last step.
    double storeAfter;
    bool activeAfter;
};

// A tapped line pays for one period and stops: 10 s give 0.01 and the other 6 s are lost. A bot
// line pays for each whole period and keeps the rest: 10 s hold two periods, notified as one
// amount of 0.02, with 2 s left over. Below a full period, either kind just stores the time.
TEST(MinerGenerator, MineTurnsTimeIntoWholePeriods) {
    // 10 rigs, period 4 s, profit 0.01 per period.
    const MineCase cases[] = {
        {"tapped line mines one period and drops the rest", false, {10.0F}, {0.01}, 0.0, false},
        {"tapped line below a period", false, {3.0F}, {}, 3.0, true},
        {"tapped line stops after its period", false, {4.0F, 4.0F}, {0.01}, 0.0, false},
        {"bot line keeps half a period", true, {10.0F}, {0.02}, 2.0, true},
        {"bot line repeats equal amounts", true, {4.0F, 4.0F, 1.0F}, {0.01, 0.01}, 1.0, true},
    };
    for (const auto& c : cases) {
        auto line = Line({.rigs = 10, .bot = c.bot});
        // Needed for the tapped lines, which stand still until activated; a bot line with rigs
        // already runs once its state is set.
        line->Activate();
        std::vector<double> mined;
        // SubscribeToChanges leaves out the value present at subscription, so only mined amounts
        // are recorded. Two equal amounts in a row must both arrive, or the second period's income
        // would go unnoticed by subscribers.
        auto subscription = line->GetMinedAmount().SubscribeToChanges(
            [&](const LargeNumber& v) { mined.push_back(v.Standard()); });
        for (float step : c.steps)
            line->Mine(step);
        // Must be an ASSERT, because the loop below indexes both vectors by the same count.
        ASSERT_EQ(mined.size(), c.mined.size()) << c.name;
        for (std::size_t i = 0; i < mined.size(); ++i)
            EXPECT_NEAR(mined[i], c.mined[i], 1e-12) << c.name;
        EXPECT_DOUBLE_EQ(line->GetTimeCapacitor(), c.storeAfter) << c.name;
        EXPECT_EQ(line->IsActivated(), c.activeAfter) << c.name;
    }
}

TEST(MinerGenerator, InactiveLineMinesNothing) {
    auto line = Line({.rigs = 10});
    int notified = 0;
    auto subscription = line->GetMinedAmount().SubscribeToChanges([&](const LargeNumber&) { ++notified; });
    // 100 s would be 25 periods; an inactive line neither pays for them nor stores the time for
    // later.
    line->Mine(100.0F);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(line->GetTimeCapacitor(), 0.0);
}

TEST(MinerGenerator, BotPeriodRestartsTheSavedStartTime) {
    ServerTime::UtcNowTotalSeconds = 5000;
    auto line = Line({.rigs = 10, .bot = true});
    // Exactly one period passes, and its end stamps the record with the current server time.
    // SetState later works out from this stamp how far the running period had got.
    line->Mine(4.0F);
    EXPECT_EQ(line->GetState()->started_at, 5000);
    ServerTime::UtcNowTotalSeconds = 0;
}

// Each misuse must throw std::invalid_argument with its exact message and leave period and profit
// as they were. Zero and negative period coefficients are refused alike, since a period has to
// stay above 0.
TEST(MinerGenerator, CoefficientErrorsLeaveEverythingUnchanged) {
    struct Case {
        const char* message;
        std::function<void(MinerGenerator&)> misuse;
    };
    const Case cases[] = {
        {"such external period coef already exists",
         [](MinerGenerator& g) { g.AddNewExternalPeriodCoef("TwentyFive", 0.5); }},
        {"such external period coef doesn't exist",
         [](MinerGenerator& g) { g.RemoveExternalPeriodCoef("Fifty"); }},
        {"such external APS coef already exists", [](MinerGenerator& g) { g.AddNewExternalAPSCoef(7, 9.0); }},
        {"such external APS coef doesn't exist", [](MinerGenerator& g) { g.RemoveExternalAPSCoef(8); }},
        {"external period coef must be above 0",
         [](MinerGenerator& g) { g.AddNewExternalPeriodCoef("Zero", 0.0); }},
        {"external period coef must be above 0",
         [](MinerGenerator& g) { g.AddNewExternalPeriodCoef("Neg", -1.0); }},
    };
    for (const auto& c : cases) {
        auto line = Line({.rigs = 10});
        // Valid coefficients go in first, giving a period of 4 x 0.5 = 2 s and a profit of 0.01 x
        // 3 = 0.03. Had the refused 9.0 replaced the 3.0, profit would be 0.09.
        line->AddNewExternalPeriodCoef("TwentyFive", 0.5);
        line->AddNewExternalAPSCoef(7, 3.0);
        try {
            c.misuse(*line);
            // Reached only when the misuse didn't throw.
            ADD_FAILURE() << "no error: " << c.message;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_DOUBLE_EQ(line->GetCurrentPeriod().Value(), 2.0) << c.message;
        EXPECT_TRUE(AmountIs(line->GetProfitPerPeriod().Value(), 0.03)) << c.message;
        EXPECT_TRUE(line->CheckExternalPeriodCoefExists("TwentyFive"));
        EXPECT_FALSE(line->CheckExternalPeriodCoefExists("Zero"));
    }
}

TEST(MinerGenerator, CoefficientsComeAndGo) {
    auto line = Line({.rigs = 10});
    std::vector<std::string> log;
    auto listener = Log::AddListener([&](LogLevel, std::string_view line) { log.emplace_back(line); });
    // The lowest 32-bit integer has to work as a key like any other, and to appear with its sign
    // in the log line checked below.
    line->AddNewExternalAPSCoef(-2147483648, 2.0);
    line->AddNewExternalPeriodCoef("TwentyFive", 0.5);
    // Profit doubles to 0.02 while the period halves to 2 s, so APS is 0.01, four times the plain
    // 0.0025.
    EXPECT_TRUE(AmountIs(line->GetAps(), 0.02 / 2.0));
    EXPECT_NE(std::find(log.begin(), log.end(), "GAME STATE: ADD TO Junkcoin EXT COOF -2147483648"),
              log.end());
    line->RemoveExternalAPSCoef(-2147483648);
    line->RemoveExternalPeriodCoef("TwentyFive");
    EXPECT_TRUE(AmountIs(line->GetAps(), 0.01 / 4.0));
    line->AddNewExternalAPSCoef(1, 2.0);
    line->AddNewExternalPeriodCoef("Fifty", 0.5);
    // Drops both kinds of coefficient at once: the period returns to 4 s and the profit to 0.01.
    line->ClearExternalCoefs();
    EXPECT_FALSE(line->CheckExternalPeriodCoefExists("Fifty"));
    EXPECT_TRUE(AmountIs(line->GetProfitPerPeriod().Value(), 0.01));
    EXPECT_DOUBLE_EQ(line->GetCurrentPeriod().Value(), 4.0);
}

// The time already run is lastSaveTime minus startedAt. From 998 to 1000 that is 2 s of a 4 s
// period, so a tapped line resumes half-way. From 990 it is 10 s: a tapped line has finished and
// stays inactive with nothing stored, while a bot line has gone round twice and resumes at 10 - 2
// x 4 = 2 s. A bot doesn't start a line that isn't owned.
TEST(MinerGenerator, SetStateResumesTheSavedPeriod) {
    struct Case {
        const char* name;
        StateSpec state;
        bool active;
        double store;
    };
    // Period 4 s with 10 rigs.
    const Case cases[] = {
        {"tapped line not running", {.rigs = 10}, false, 0.0},
        {"tapped line half-way", {.rigs = 10, .startedAt = 998, .lastSaveTime = 1000}, true, 2.0},
        {"tapped line whose period had ended",
         {.rigs = 10, .startedAt = 990, .lastSaveTime = 1000},
         false,
         0.0},
        {"bot line without start", {.rigs = 10, .bot = true}, true, 0.0},
        {"bot line resumes its place",
         {.rigs = 10, .bot = true, .startedAt = 990, .lastSaveTime = 1000},
         true,
         2.0},
        {"bot line of a line not owned", {.rigs = 0, .owned = false, .bot = true}, false, 0.0},
    };
    for (const auto& c : cases) {
        auto line = Line(c.state);
        EXPECT_EQ(line->IsActivated(), c.active) << c.name;
        EXPECT_DOUBLE_EQ(line->GetTimeCapacitor(), c.store) << c.name;
    }
}

TEST(MinerGenerator, SetStateWithoutRecordIsIgnored) {
    auto line = Line({.rigs = 10, .bot = true});
    auto record = line->GetState();
    // A null record must leave the earlier one in place, along with the rig count taken from it.
    line->SetState(nullptr);
    EXPECT_EQ(line->GetState(), record);
    EXPECT_EQ(line->GetMinerCount().Value(), 10);
}

TEST(MinerGenerator, OwnGivesTheFirstRigAndWritesTheRecord) {
    // Built directly rather than through Line(), so no saved state is passed in before Own().
    auto line = std::make_shared<MinerGenerator>(LineSettings(MinerType::Bitcoin_Cash), Core());
    EXPECT_FALSE(line->IsOwned().Value());
    line->Own();
    EXPECT_TRUE(line->IsOwned().Value());
    EXPECT_EQ(line->GetMinerCount().Value(), 1);
    // The record keeps the enum spelling with its underscore; only the display name below has a
    // space.
    EXPECT_EQ(line->GetState()->miner_type, "Bitcoin_Cash");
    EXPECT_TRUE(line->GetState()->is_active);
    EXPECT_EQ(line->GetState()->rig_count, 1);
    EXPECT_EQ(line->GetMinerName(), "Bitcoin Cash");
    // Owning a line doesn't start it: without a bot it still has to be activated.
    EXPECT_FALSE(line->IsActivated());
}

TEST(MinerGenerator, BotStartsMiningOnlyOnAnOwnedLine) {
    ServerTime::UtcNowTotalSeconds = 777;
    auto notOwned = Line({.rigs = 0, .owned = false});
    notOwned->SetAutomaticMiner(true);
    EXPECT_FALSE(notOwned->IsActivated());
    // The bot is recorded even though the line can't mine yet, so buying it isn't lost.
    EXPECT_TRUE(notOwned->GetState()->is_auto);

    auto owned = Line({.rigs = 3});
    owned->SetAutomaticMiner(true);
    EXPECT_TRUE(owned->IsActivated());
    EXPECT_TRUE(owned->IsAutoMiner());
    // Starting the bot also stamps the period's start with the server time set above.
    EXPECT_EQ(owned->GetState()->started_at, 777);
    ServerTime::UtcNowTotalSeconds = 0;
}

TEST(MinerGenerator, ResetClearsRigsAndMinedValueButNotTheRecord) {
    auto line = Line({.rigs = 10, .bot = true});
    // Mines one period first, so the zero checked after Reset() replaces a real amount.
    line->Mine(4.0F);
    line->Reset();
    EXPECT_EQ(line->GetMinerCount().Value(), 0);
    EXPECT_TRUE(AmountIs(line->GetMinedAmount().Value(), 0.0));
    // Reset() clears the line's own count only; the record still holds the 10 rigs.
    EXPECT_EQ(line->GetState()->rig_count, 10);
}

TEST(MinerGenerator, ProgressIsTheFilledShareOfThePeriod) {
    auto line = Line({.rigs = 10});
    line->Activate();
    line->Mine(1.0F);
    // 1 s of the 4 s period has passed, which is a quarter.
    EXPECT_DOUBLE_EQ(line->GetCurrentMiningProgress(), 0.25);
}

} // namespace
} // namespace idlerig
