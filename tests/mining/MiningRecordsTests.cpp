/*
 * Checks the plain records behind mining: finding a line's type from saved text, the names of
 * types and milestones, and the time arithmetic of a booster. No manager, loop or server clock is
 * needed, as the times come from the record's own fields or from an argument. The booster tests
 * turn on its end, which is start plus duration in seconds.
 */
#include "mining/FiniteBooster.h"
#include "mining/MinerSaveInfo.h"
#include "mining/MinerType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace idlerig {
namespace {

TEST(MinerSaveInfo, MatchesTheLineByNameOrDisplayName) {
    struct Case {
        const char* text;
        std::optional<MinerType> expected;
    };
    // The whole text must match, including its case. "Bitcoin" is not taken for the start of
    // Bitcoin_Cash, and unknown or empty text gives nullopt instead of an error.
    const Case cases[] = {
        {"Junkcoin", MinerType::Junkcoin},
        {"Bitcoin_Cash", MinerType::Bitcoin_Cash},
        {"Bitcoin Cash", MinerType::Bitcoin_Cash},
        {"Bitcoin", MinerType::Bitcoin},
        {"bitcoin", std::nullopt},
        {"", std::nullopt},
        {"Dogecoin", std::nullopt},
    };
    for (const auto& c : cases) {
        MinerSaveInfo info;
        info.miner_type = c.text;
        EXPECT_EQ(info.GetMinerType(), c.expected) << c.text;
    }
}

TEST(MinerType, NamesRoundTripAndDisplayWithSpaces) {
    for (auto type : AllMinerTypes)
        EXPECT_EQ(ParseMinerType(MinerTypeName(type)), type);
    EXPECT_EQ(MinerTypeDisplayName(MinerType::Bitcoin_Cash), "Bitcoin Cash");
    EXPECT_EQ(MilestoneName(MinerCountMilestones::TwentyFive), "TwentyFive");
    EXPECT_EQ(ParseMilestone("FourHundred"), MinerCountMilestones::FourHundred);
}

FiniteBooster Booster(std::int32_t id, std::int64_t start, std::int64_t duration) {
    FiniteBooster booster;
    booster.id = id;
    booster.startTime = start;
    booster.duration = duration;
    return booster;
}

TEST(FiniteBooster, TimeBeforeFinishGoesNegativeAfterTheEnd) {
    auto booster = Booster(1, 1000, 300);
    EXPECT_EQ(booster.TimeBeforeFinish(1000), 300);
    EXPECT_EQ(booster.TimeBeforeFinish(1300), 0);
    EXPECT_EQ(booster.TimeBeforeFinish(1450), -150);
}

TEST(FiniteBooster, ComparesByEnd) {
    auto a = Booster(1, 1000, 300); // ends 1300
    auto b = Booster(2, 1200, 100); // ends 1300
    auto c = Booster(3, 1000, 500); // ends 1500
    EXPECT_EQ(a.CompareTo(a), 0);
    EXPECT_EQ(a.CompareTo(b), 0);
    // The result is the difference of the two ends in seconds, here 1300 - 1500, not just a sign.
    EXPECT_EQ(a.CompareTo(c), -200);
    EXPECT_EQ(c.CompareTo(a), 200);
    // Ends past 2038 (beyond 32 bits) still sort after earlier ones, and a difference too large
    // for 32 bits keeps its sign.
    auto far = Booster(4, 0x7FFFFFFF, 1);
    auto near = Booster(5, 0, 0);
    // far ends at 2147483648, one above the 32-bit maximum, so the difference is held at
    // 2147483647. The opposite one, -2147483648, just fits.
    EXPECT_EQ(far.CompareTo(near), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(near.CompareTo(far), std::numeric_limits<std::int32_t>::min());

    std::vector<FiniteBooster> list{c, a, b};
    // a and b tie, and std::sort does not promise an order for equals, so only the last place is
    // checked.
    std::sort(list.begin(), list.end(), [](const auto& x, const auto& y) { return x.CompareTo(y) < 0; });
    EXPECT_EQ(list.back().id, 3);
}

TEST(FiniteBooster, FinishTimeIsTheLocalCalendarTimeOfTheEnd) {
    auto booster = Booster(1, 86400 * 365, 3600);
    std::tm tm = booster.finishTime();
    // Converting back avoids comparing calendar fields, which depend on the time zone of the
    // machine.
    std::time_t back = std::mktime(&tm);
    EXPECT_EQ(back, static_cast<std::time_t>(86400 * 365 + 3600));
}

} // namespace
} // namespace idlerig
