/*
 * Tests the manager's ways of letting much time pass at once, offline earnings and time warps,
 * along with the forecast and the countdowns of remaining time. Make builds a manager over the
 * given lines and subscribes to its four streams, whose reports are collected in vectors for
 * comparison. Offline mining gets its start time as an argument, whereas the countdowns read the
 * server clock, which the tests set by hand. After its first report, a countdown moves on as the
 * loop is stepped.
 */
#include "mining/MiningFixtures.h"

#include "engine/MainLoop.h"
#include "engine/ServerTime.h"
#include "mining/MinerManagerSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace idlerig {
namespace {

using testing::AmountIs;
using testing::Core;
using testing::Line;
using testing::LineSettings;
using testing::StateSpec;

struct BoosterSpec {
    std::int32_t id;
    std::int64_t start, duration;
    float coof;
};

std::shared_ptr<FiniteBooster> MakeBooster(const BoosterSpec& shape) {
    auto booster = std::make_shared<FiniteBooster>();
    booster->id = shape.id;
    booster->startTime = shape.start;
    booster->duration = shape.duration;
    booster->coof = shape.coof;
    return booster;
}

class TimeSimulationTest : public ::testing::Test {
protected:
    void SetUp() override { ServerTime::UtcNowTotalSeconds = 100000; }
    void TearDown() override { ServerTime::UtcNowTotalSeconds = 0; }

    // Tests with several cases call this once per case. It replaces the lines and the manager but
    // keeps the collected reports, so those tests clear the vectors themselves.
    void Make(std::vector<std::shared_ptr<MinerGenerator>> lines) {
        generators = std::move(lines);
        manager = std::make_unique<MinerManagerSystem>(Core(), generators, loop);
        offline = manager->GetOfflineMinedResult().Subscribe(
            [this](const LargeNumber& v) { offlineResults.push_back(v); });
        skip = manager->GetSkipMinedResult().Subscribe(
            [this](const LargeNumber& v) { skipResults.push_back(v); });
        progress =
            manager->GetCooldownProcessing().Subscribe([this](const std::shared_ptr<TimeLeftInfo>& info) {
                // The record behind info is reused for later reports, so its values are turned
                // into text at once. The address is kept only to show that it stays the same.
                events.push_back(std::to_string(info->id) + ":" + std::to_string(info->timeLeft));
                infos.push_back(info.get());
            });
        finished = manager->GetCooldownFinished().Subscribe(
            [this](std::int32_t id) { events.push_back(std::to_string(id) + ":end"); });
    }

    // A bot line with one rig: period `period` s, 1 BTC per period.
    static std::shared_ptr<MinerGenerator> BotLine(double period, MinerType type = MinerType::Junkcoin,
                                                   double inStore = 0) {
        StateSpec shape{.rigs = 1, .bot = true};
        if (inStore > 0) {
            // The time in store is lastSaveTime minus startedAt: for 4 s these are 1004 and 1000.
            // The cast drops any fraction of a second.
            shape.startedAt = 1000;
            shape.lastSaveTime = 1000 + static_cast<std::int64_t>(inStore);
        }
        return Line(shape, LineSettings(type, 1.0, period));
    }

    MainLoop loop{std::make_shared<ManualClock>()};
    std::vector<std::shared_ptr<MinerGenerator>> generators;
    std::unique_ptr<MinerManagerSystem> manager;
    std::vector<LargeNumber> offlineResults, skipResults;
    std::vector<std::string> events;
    std::vector<const TimeLeftInfo*> infos;
    // Declared last so that the subscriptions are destroyed first, before the vectors their
    // callbacks write to.
    Subscription offline, skip, progress, finished;
};

TEST_F(TimeSimulationTest, OfflineTimeIsCutAtBoosterEnds) {
    struct Case {
        const char* name;
        std::vector<BoosterSpec> boosters;
        double expected; // BTC mined by one bot line of period 1 s and 1 BTC per period
        std::vector<std::int32_t> running;
    };
    // 1000 s offline starting at the save, server time 5000.
    const Case cases[] = {
        {"no booster", {}, 1000, {}},
        {"booster ends 300 s in", {{1, 4800, 500, 2.0F}}, 300 * 2 + 700, {}},
        {"booster ended before the save", {{1, 4000, 500, 2.0F}}, 1000, {}},
        {"booster outlasts the span", {{1, 4900, 5000, 2.0F}}, 2000, {1}},
        {"two ends cut in order",
         {{2, 5000, 600, 3.0F}, {1, 5000, 200, 2.0F}},
         200 * 2 * 3 + 400 * 3 + 400,
         {}},
        {"one ends, one runs on", {{1, 5000, 100, 2.0F}, {2, 5000, 9999, 5.0F}}, 100 * 10 + 900 * 5, {2}},
    };
    for (const auto& c : cases) {
        Make({BotLine(1.0)});
        // The server clock stands at 100000, past the end of every booster here, but no frame is
        // stepped. The boosters therefore stay active until MineIdleEarnings judges them by the
        // start time it is given.
        for (const auto& b : c.boosters)
            manager->ApplyFiniteBooster(MakeBooster(b));
        offlineResults.clear();
        manager->MineIdleEarnings(1000, 5000);
        ASSERT_EQ(offlineResults.size(), 1u) << c.name;
        EXPECT_TRUE(AmountIs(offlineResults[0], c.expected)) << c.name;
        std::vector<std::int32_t> running;
        // At most one booster is left in each case, so the comparison does not depend on the order
        // of the container.
        for (const auto& [id, booster] : manager->GetActiveFiniteBoosters())
            running.push_back(id);
        EXPECT_EQ(running, c.running) << c.name;
        double coef = 1.0; // what stays on the line: the coefficients of the boosters still running
        for (const auto& b : c.boosters)
            if (std::find(c.running.begin(), c.running.end(), b.id) != c.running.end())
                coef *= b.coof;
        // One rig at 1 BTC per period makes the profit equal to the product of the coefficients,
        // so an ended booster still on the line would show.
        EXPECT_TRUE(AmountIs(generators[0]->GetProfitPerPeriod().Value(), coef)) << c.name;
    }
}

TEST_F(TimeSimulationTest, OfflineFollowsThePeriodRulesOfEachLine) {
    struct Case {
        const char* name;
        StateSpec state;
        double period;
        std::int64_t seconds;
        double expected; // periods mined
        double storeAfter;
    };
    // The bot line starts with 1000 - 996 = 4 s in store; 4 + 25 = 29 s hold two periods of 10 s
    // and leave 9. The tapped line has 2 s in store, needs 8 more to finish its period and then
    // stops, so the other 17 s earn nothing.
    const Case cases[] = {
        {"bot line carries its store",
         {.rigs = 1, .bot = true, .startedAt = 996, .lastSaveTime = 1000},
         10,
         25,
         2,
         9},
        {"tapped line mid-period completes one period",
         {.rigs = 1, .startedAt = 998, .lastSaveTime = 1000},
         10,
         25,
         1,
         0},
        {"tapped line idle earns nothing", {.rigs = 1}, 10, 25, 0, 0},
        {"line not owned earns nothing", {.rigs = 0, .owned = false, .bot = true}, 10, 25, 0, 0},
    };
    for (const auto& c : cases) {
        Make({Line(c.state, LineSettings(MinerType::Junkcoin, 1.0, c.period))});
        offlineResults.clear();
        manager->MineIdleEarnings(c.seconds, 1000);
        ASSERT_EQ(offlineResults.size(), 1u) << c.name;
        EXPECT_TRUE(AmountIs(offlineResults[0], c.expected)) << c.name;
        EXPECT_DOUBLE_EQ(generators[0]->GetTimeCapacitor(), c.storeAfter) << c.name;
    }
}

TEST_F(TimeSimulationTest, TenYearsOfflineOnAFastLinePaysEveryPeriod) {
    // 3.15e10 periods: more than a 32-bit count holds.
    Make({BotLine(0.01)});
    constexpr std::int64_t tenYears = 10LL * 365 * 86400;
    manager->MineIdleEarnings(tenYears, 1000);
    ASSERT_EQ(offlineResults.size(), 1u);
    // The result may be off by a millionth, because 0.01 has no exact binary form. A count cut to
    // 32 bits would miss by far more.
    EXPECT_NEAR(offlineResults[0].Standard() / (tenYears / 0.01), 1.0, 1e-6);
}

TEST_F(TimeSimulationTest, OfflineTotalsStartFromZeroAndLeaveLiveMiningAlone) {
    Make({BotLine(1.0), BotLine(2.0, MinerType::NEM)});
    int liveNotifications = 0;
    auto live =
        generators[0]->GetMinedAmount().SubscribeToChanges([&](const LargeNumber&) { ++liveNotifications; });
    manager->MineIdleEarnings(10, 1000);
    manager->MineIdleEarnings(10, 1010);
    ASSERT_EQ(offlineResults.size(), 2u);
    EXPECT_TRUE(AmountIs(offlineResults[0], 10 + 5));
    // Ten seconds hold ten periods of 1 s and five of 2 s. If the total were carried over from the
    // first call, this would be 30.
    EXPECT_TRUE(AmountIs(offlineResults[1], 10 + 5));
    EXPECT_EQ(liveNotifications, 0);
}

TEST_F(TimeSimulationTest, WarpMinesItsTimeInOneStep) {
    struct Case {
        double inStore;
        double expected;
    };
    // 3600 s hold 514 periods of 7 s with 2 s over. With 4 s in store the sum is 3604, one short
    // of the 3605 that 515 periods need; 5 s reach it exactly.
    for (const Case& c : {Case{0, 514}, Case{4, 514}, Case{5, 515}}) {
        Make({BotLine(7.0, MinerType::Junkcoin, c.inStore)});
        auto warp = std::make_shared<WarpTimeEffect>();
        warp->id = 3;
        warp->skipTime = 3600;
        warp->useTime = 100000;
        // This is the moment at which the wait ends, not its length; the first report is 107200 -
        // 100000 = 7200.
        warp->cooldown = 100000 + 7200;
        std::vector<std::string> order;
        skipResults.clear();
        // Writes to the same list as the claim callback, which shows that the stream is notified
        // before the reward is claimed.
        auto marker =
            manager->GetSkipMinedResult().Subscribe([&](const LargeNumber&) { order.push_back("stream"); });
        LargeNumber claimed;
        manager->SkipAll(warp, [&](const LargeNumber& reward) {
            order.push_back("claim");
            claimed = reward;
        });
        ASSERT_EQ(skipResults.size(), 1u);
        EXPECT_TRUE(AmountIs(skipResults[0], c.expected)) << c.inStore;
        EXPECT_TRUE(AmountIs(claimed, c.expected)) << c.inStore;
        EXPECT_EQ(order, (std::vector<std::string>{"stream", "claim"}));
        EXPECT_EQ(events.back(), "3:7200") << "the cooldown countdown starts at once";
        events.clear();
    }
}

TEST_F(TimeSimulationTest, ForecastCountsOwnedBotLinesOnly) {
    Make({BotLine(2.0),
          Line({.rigs = 1, .startedAt = 999, .lastSaveTime = 1000}, LineSettings(MinerType::NEM, 1.0, 10)),
          Line({.rigs = 0, .owned = false, .bot = true}, LineSettings(MinerType::Komodo, 1.0, 1))});
    // Makes sure the second line is running, so that it is left out for want of a bot and not for
    // being inactive. The first line alone gives 3600 / 2 = 1800.
    ASSERT_TRUE(generators[1]->IsActivated());
    EXPECT_TRUE(AmountIs(manager->ForecastSkipMining(3600.0F), 1800));
    // Not cut into whole periods: 3 s on a 2 s line forecasts 1.5 periods.
    EXPECT_TRUE(AmountIs(manager->ForecastSkipMining(3.0F), 1.5));
}

TEST_F(TimeSimulationTest, CountdownReportsEveryFrameThenZeroOnceThenTheEnd) {
    Make({BotLine(1.0)});
    auto warp = std::make_shared<WarpTimeEffect>();
    warp->id = 8;
    warp->useTime = 100000;
    warp->cooldown = 100002;
    manager->StartWarpCooldown(warp);
    EXPECT_EQ(events, std::vector<std::string>{"8:2"}) << "the first report comes at the start";
    loop.StepFrame(0.02);
    ServerTime::UtcNowTotalSeconds = 100001;
    loop.StepFrame(0.02);
    // The end was 100002, so 3 s too many have passed and the report is held at 0. The zero and
    // the end signal come on separate frames, and the fifth frame adds nothing.
    ServerTime::UtcNowTotalSeconds = 100005; // past the end: reported as 0
    loop.StepFrame(0.02);
    loop.StepFrame(0.02);
    loop.StepFrame(0.02);
    EXPECT_EQ(events, (std::vector<std::string>{"8:2", "8:2", "8:1", "8:0", "8:end"}));
    for (const auto* info : infos)
        EXPECT_EQ(info, infos.front()) << "one record serves every report";
}

TEST_F(TimeSimulationTest, CountdownWithoutDurationEndsAtOnce) {
    Make({BotLine(1.0)});
    auto warp = std::make_shared<WarpTimeEffect>();
    warp->id = 4;
    warp->useTime = 100000;
    warp->cooldown = 100000;
    manager->StartWarpCooldown(warp);
    // With no time left at the start there is no "4:0" report, and the end comes from within
    // StartWarpCooldown. It is seen because Make has already subscribed.
    EXPECT_EQ(events, std::vector<std::string>{"4:end"});
    loop.StepFrames(3, 0.02);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(TimeSimulationTest, CountdownsRunOnPastThe32BitSecond) {
    // The shift has to be done in 64 bits, as shifting a 32-bit int by 32 is undefined.
    const std::int64_t now = std::int64_t{1} << 32; // beyond 2106, past any 32-bit second
    ServerTime::UtcNowTotalSeconds = now;
    Make({BotLine(1.0)});
    manager->ApplyFiniteBooster(MakeBooster({1, now, 3, 2.0F}));
    auto warp = std::make_shared<WarpTimeEffect>();
    warp->id = 8;
    // The warp was used 10 s ago, yet the first report is 2 and not 12: the time left is counted
    // from the server clock, not from useTime.
    warp->useTime = now - 10;
    warp->cooldown = now + 2;
    manager->StartWarpCooldown(warp);
    EXPECT_EQ(events, (std::vector<std::string>{"1:3", "8:2"}));
    ServerTime::UtcNowTotalSeconds = now + 4;
    loop.StepFrame(1.0); // the expiry tick removes the ended booster
    EXPECT_TRUE(manager->GetActiveFiniteBoosters().empty());
}

TEST_F(TimeSimulationTest, BoosterCountdownsRunSideBySide) {
    Make({BotLine(1.0)});
    manager->ApplyFiniteBooster(MakeBooster({1, 100000, 1, 2.0F}));
    manager->ApplyFiniteBooster(MakeBooster({2, 99999, 3, 2.0F}));
    ServerTime::UtcNowTotalSeconds = 100001;
    loop.StepFrame(0.02);
    loop.StepFrame(0.02);
    // Booster 1 ends at 100001 and booster 2 at 100002. Within a frame the one applied first
    // reports first, and the end of one does not disturb the other. Two frames of 0.02 s are too
    // short to reach the once-a-second expiry check, so only the countdowns act here.
    EXPECT_EQ(events, (std::vector<std::string>{"1:1", "2:2", "1:0", "2:1", "1:end", "2:1"}));
}

} // namespace
} // namespace idlerig
