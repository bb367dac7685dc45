/*
 * Checks the manager that runs ten currency lines together: milestones shared by the lines, timed
 * boosters, bulk mining and the list of line states. Each test builds its lines first and hands
 * them to a new manager, then acts through the manager or directly on a line and reads the effect
 * back. Time has two independent sources here: the server clock is set by hand and decides whether
 * a booster has ended, while stepping the loop is what makes the manager look.
 */
#include "mining/MiningFixtures.h"

#include "engine/MainLoop.h"
#include "engine/ServerTime.h"
#include "mining/MinerManagerSystem.h"

#include <gtest/gtest.h>

namespace idlerig {
namespace {

using testing::AmountIs;
using testing::Core;
using testing::Line;
using testing::LineSettings;
using testing::StateSpec;

// The leading :: is needed because idlerig::testing from the fixtures would be found first inside
// this namespace. The server clock is a global, so TearDown puts it back to 0 for the tests that
// follow.
class MinerManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ServerTime::UtcNowTotalSeconds = 10000; }
    void TearDown() override { ServerTime::UtcNowTotalSeconds = 0; }

    // Ten lines with the given rig counts (bots on, period 4 s, 0.001 BTC per rig and period).
    void MakeLines(std::vector<std::int32_t> rigs) {
        // Each line gets its own currency by index, so rigs must not hold more entries than
        // AllMinerTypes.
        for (std::size_t i = 0; i < rigs.size(); ++i)
            generators.push_back(Line({.rigs = rigs[i], .bot = true}, LineSettings(AllMinerTypes[i])));
        manager = std::make_unique<MinerManagerSystem>(Core(), generators, loop);
    }

    std::shared_ptr<FiniteBooster> Booster(std::int32_t id, std::int64_t start, std::int64_t duration,
                                           float coof) {
        auto booster = std::make_shared<FiniteBooster>();
        booster->id = id;
        booster->startTime = start;
        booster->duration = duration;
        booster->coof = coof;
        return booster;
    }

    // Members are destroyed in reverse order, so the manager goes first, while the loop and the
    // lines it was built on still exist.
    MainLoop loop{std::make_shared<ManualClock>()};
    std::vector<std::shared_ptr<MinerGenerator>> generators;
    std::unique_ptr<MinerManagerSystem> manager;
};

// Nine lines have passed 25 rigs and the last stands at 24, so one more rig there completes the
// milestone for all. Each line then has its 4 s halved twice: 4 / 2 / 2 = 1.
TEST_F(MinerManagerTest, MilestoneReachedByEveryLineHalvesAllPeriodsOnce) {
    MakeLines({30, 30, 30, 30, 30, 30, 30, 30, 30, 24});
    for (const auto& g : generators)
        EXPECT_FALSE(g->CheckExternalPeriodCoefExists("TwentyFive"));

    generators[9]->IncrementMinerCount(1);
    for (const auto& g : generators) {
        EXPECT_TRUE(g->CheckExternalPeriodCoefExists("TwentyFive"));
        EXPECT_DOUBLE_EQ(g->GetCurrentPeriod().Value(), 1.0); // own milestone and the common one
    }
    // Further rig changes neither add it again (that would throw) nor add the next one early.
    EXPECT_NO_THROW(generators[9]->IncrementMinerCount(1));
    EXPECT_NO_THROW(generators[0]->IncrementMinerCount(40));
    for (const auto& g : generators)
        EXPECT_FALSE(g->CheckExternalPeriodCoefExists("Fifty"));
}

// No rig count changes after the manager is built, so the common milestones can only come from its
// construction.
TEST_F(MinerManagerTest, MilestonesAlreadyMetAtStartAreAppliedInOrder) {
    MakeLines({120, 100, 100, 100, 100, 100, 100, 100, 100, 100});
    for (const auto& g : generators) {
        EXPECT_TRUE(g->CheckExternalPeriodCoefExists("TwentyFive"));
        EXPECT_TRUE(g->CheckExternalPeriodCoefExists("Fifty"));
        EXPECT_TRUE(g->CheckExternalPeriodCoefExists("Hundred"));
        EXPECT_FALSE(g->CheckExternalPeriodCoefExists("TwoHundred"));
    }
    // 120 rigs pass 25, 50 and 100, which gives three halvings from the line itself and three from
    // the common milestones: 4 / 64 = 0.0625.
    EXPECT_DOUBLE_EQ(generators[0]->GetCurrentPeriod().Value(), 4.0 / 8 / 8);
}

TEST_F(MinerManagerTest, BoosterAppliesOnceAndExpiresOnTheSecondTick) {
    MakeLines({10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
    std::vector<std::int32_t> applied;
    auto subscription = manager->onBoosterAppliedSubject().Subscribe(
        [&](const std::shared_ptr<FiniteBooster>& b) { applied.push_back(b->id); });

    auto booster = Booster(5, 10000, 3, 2.0F);
    manager->ApplyFiniteBooster(booster);
    // A second booster object with the same id is ignored. Ten rigs earn 0.01, doubled once to
    // 0.02; a second application would give 0.04.
    manager->ApplyFiniteBooster(Booster(5, 10000, 3, 2.0F));
    EXPECT_EQ(applied, std::vector<std::int32_t>{5});
    EXPECT_EQ(manager->GetActiveFiniteBoosters().size(), 1u);
    for (const auto& g : generators)
        EXPECT_TRUE(AmountIs(g->GetProfitPerPeriod().Value(), 0.02));

    // Ends at 10003; removed on the first tick at which more than its duration has passed.
    for (std::int32_t now : {10001, 10002, 10003}) {
        ServerTime::UtcNowTotalSeconds = now;
        loop.StepFrame(1.0);
        EXPECT_EQ(manager->GetActiveFiniteBoosters().size(), 1u) << now;
    }
    ServerTime::UtcNowTotalSeconds = 10004;
    loop.StepFrame(0.5);
    EXPECT_EQ(manager->GetActiveFiniteBoosters().size(), 1u) << "the check runs once a second";
    loop.StepFrame(0.5);
    EXPECT_TRUE(manager->GetActiveFiniteBoosters().empty());
    for (const auto& g : generators)
        EXPECT_TRUE(AmountIs(g->GetProfitPerPeriod().Value(), 0.01));
}

// This booster ended at 5060 and the clock stands at 10000, yet it is applied all the same: the
// line earns triple until the first tick removes it.
TEST_F(MinerManagerTest, BoosterAppliedAfterItsEndGoesOnTheNextTick) {
    MakeLines({10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
    manager->ApplyFiniteBooster(Booster(9, 5000, 60, 3.0F));
    EXPECT_TRUE(AmountIs(generators[0]->GetProfitPerPeriod().Value(), 0.03));
    loop.StepFrame(1.0);
    EXPECT_TRUE(manager->GetActiveFiniteBoosters().empty());
    EXPECT_TRUE(AmountIs(generators[0]->GetProfitPerPeriod().Value(), 0.01));
}

TEST_F(MinerManagerTest, MineAllMinesEveryActiveLine) {
    MakeLines({10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
    generators[3]->SetAutomaticMiner(false);
    generators[3]->Deactivate();
    // Adding up the reports gives the right sum because each one carries newly mined BTC and not a
    // running total.
    LargeNumber total;
    CompositeSubscription subscriptions;
    for (const auto& g : generators)
        subscriptions +=
            g->GetMinedAmount().SubscribeToChanges([&](const LargeNumber& v) { total = total + v; });
    // The float steps add up to about 10 s, well clear of the period ends at 8 s and 12 s, so
    // rounding cannot change the count.
    for (int frame = 0; frame < 100; ++frame)
        manager->MineAll(0.1F);
    EXPECT_NEAR(total.Standard(), 9 * 2 * 0.01, 1e-12); // 10 s: two whole periods on nine lines
}

TEST_F(MinerManagerTest, StateInfoIsTheSameListRefilledInLineOrder) {
    MakeLines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // The returned reference stays valid across calls while the contents change, so a caller that
    // wants the old list must copy it. The entries are the lines' own state objects, not copies.
    const auto* first = &manager->GetMinersStateInfo();
    generators[0]->SetState(testing::State({.rigs = 42}));
    const auto& second = manager->GetMinersStateInfo();
    EXPECT_EQ(first, &second);
    ASSERT_EQ(second.size(), 10u);
    EXPECT_EQ(second[0]->rig_count, 42);
    EXPECT_EQ(second[9]->rig_count, 10);
    EXPECT_EQ(second[0], generators[0]->GetState());
}

TEST_F(MinerManagerTest, PlaceholdersChangeNothingAndSwitchesReachEveryLine) {
    MakeLines({10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
    manager->ActivateSelected(MinerType::Neo);
    manager->BoostAll("x2", 2.0);
    EXPECT_TRUE(AmountIs(generators[3]->GetProfitPerPeriod().Value(), 0.01));
    EXPECT_DOUBLE_EQ(generators[3]->GetCurrentPeriod().Value(), 4.0);

    generators[2]->SetState(testing::State({.rigs = 0, .owned = false}));
    manager->FakeAutoMining(false);
    EXPECT_FALSE(generators[0]->IsAutoMiner());
    EXPECT_TRUE(generators[2]->IsAutoMiner() == false);
    manager->FakeAutoMining(true);
    EXPECT_TRUE(generators[0]->IsAutoMiner());
    EXPECT_FALSE(generators[2]->IsAutoMiner()) << "a line not owned keeps no bot";

    // The id is the smallest 32-bit value, so negative keys must work too. Ten rigs at 0.001 times
    // 4 make 0.04; removal takes the factor out again, and removing the same id twice throws.
    manager->AddAddNewExternalAPSCoef(-2147483648, 4.0);
    EXPECT_TRUE(AmountIs(generators[9]->GetProfitPerPeriod().Value(), 0.04));
    manager->RemoveExternalBooster(-2147483648);
    EXPECT_TRUE(AmountIs(generators[9]->GetProfitPerPeriod().Value(), 0.01));
    EXPECT_THROW(manager->RemoveExternalBooster(-2147483648), std::invalid_argument);

    manager->ResetGenerators();
    for (const auto& g : generators)
        EXPECT_EQ(g->GetMinerCount().Value(), 0);
}

TEST_F(MinerManagerTest, SubscriptionsAndTimerEndWithTheManager) {
    MakeLines({10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
    // The booster has 100 s left, so its countdown is still running when the manager is destroyed.
    manager->ApplyFiniteBooster(Booster(1, 10000, 100, 2.0F));
    manager.reset();
    EXPECT_EQ(generators[0]->GetMinerCount().SubscriberCount(), 0u);
    EXPECT_NO_THROW(loop.StepFrames(5, 1.0));
    // Going from 10 to 60 rigs passes 25 and 50, which would call into the destroyed manager if a
    // subscription of its own were left.
    EXPECT_NO_THROW(generators[0]->IncrementMinerCount(50));
}

} // namespace
} // namespace idlerig
