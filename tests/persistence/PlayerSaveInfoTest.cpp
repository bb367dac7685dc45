/*
 * Checks the saved game record: its JSON form, the way back, and the small conversions of the
 * stored boosters. One filled record serves the tests of key order and of the round trip, while
 * others start from an empty record or from handwritten JSON. Reading is lenient about absent,
 * null and unknown keys but strict about types and ranges, and each kind of malformed input must
 * end in the same exception type. Coefficients are floats that go through decimal text, so their
 * exact bits are checked as well.
 */
#include "persistence/PlayerSaveInfo.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

namespace idlerig {
namespace {

// Sets just the three fields that the tests vary. The others keep the defaults of the type.
std::shared_ptr<MinerSaveInfo> Miner(std::string type, bool active, int rigs) {
    auto m = std::make_shared<MinerSaveInfo>();
    m->miner_type = std::move(type);
    m->is_active = active;
    m->rig_count = rigs;
    return m;
}

// Fills the record with values that are easy to lose: fractions such as 0.1 and one third that
// have no exact binary form, a negative magnitude, a time beyond 32 bits and quotes inside a text.
// The prestige is set on purpose, to show that it does not reach the JSON.
PlayerSaveInfo FullRecord() {
    PlayerSaveInfo info;
    info.btc_coof = 123.456F;
    info.btc_magnitude = 2;
    info.usd_coof = 0.1F;
    info.usd_magnitude = -1;
    info.investors_coof = 7.25F;
    info.investors_magnitude = 1;
    info.lifetime_btc_coof = 999.999F;
    info.lifetime_btc_magnitude = 5;
    info.leaderboard_btc_coof = 1.0F / 3.0F;
    info.leaderboard_btc_magnitude = 3;
    info.event_id = 42;
    info.file_updated_time = 1700000000;
    auto m = Miner("Bitcoin_Cash", true, 25);
    m->level = 3;
    m->is_auto = true;
    m->started_at = 1699999990;
    m->position = 8;
    m->lastSaveTime = 4102444800LL; // beyond 32 bits
    m->prestige = LargeNumber(5.0, 1);
    info.miners = {Miner("Junkcoin", true, 1), m};
    auto b = std::make_shared<AvailableBoosterResponse>();
    b->id = 11;
    b->booster_type = "timeskip";
    b->status = "kept";
    b->start_time = 5;
    b->title = "Warp";
    b->description = "Skip \"an hour\"";
    b->coof = 2;
    b->duration = 3600;
    b->cooldown = 77;
    b->viewing_ads = true;
    // The list is optional, so it has to be created before a booster can be added. Without emplace
    // the record would have no list at all, which is not the same as an empty one.
    info.available_boosters.emplace().push_back(b);
    return info;
}

// The ordered JSON type keeps keys in the order of the text. The default type of the library sorts
// them, which would hide a change of order.
std::vector<std::string> Keys(const nlohmann::ordered_json& j) {
    std::vector<std::string> keys;
    for (const auto& item : j.items())
        keys.push_back(item.key());
    return keys;
}

TEST(PlayerSaveInfo, CurrentStateNameByEventId) {
    // An event id above zero is its own state name, while zero and negative ids share "default".
    // The smallest integer is written as a subtraction because the literal 2147483648 does not fit
    // in an int.
    const struct {
        int eventId;
        const char* name;
    } cases[] = {{0, "default"}, {-1, "default"}, {-2147483647 - 1, "default"},
                 {1, "1"},       {42, "42"},      {2147483647, "2147483647"}};
    for (const auto& c : cases) {
        PlayerSaveInfo info;
        info.event_id = c.eventId;
        EXPECT_EQ(info.CurrentStateName(), c.name) << c.eventId;
    }
}

TEST(PlayerSaveInfo, JsonKeysInRecordOrderWithoutPrestige) {
    const auto j = nlohmann::ordered_json::parse(FullRecord().ToJson());
    EXPECT_EQ(Keys(j), (std::vector<std::string>{"btc_coof", "btc_magnitude", "usd_coof", "usd_magnitude",
                                                 "investors_coof", "investors_magnitude", "lifetime_btc_coof",
                                                 "lifetime_btc_magnitude", "leaderboard_btc_coof",
                                                 "leaderboard_btc_magnitude", "event_id", "file_updated_time",
                                                 "miners", "available_boosters"}));
    EXPECT_EQ(Keys(j["miners"][1]),
              (std::vector<std::string>{"miner_type", "is_active", "rig_count", "level", "is_auto",
                                        "started_at", "position", "lastSaveTime"}));
    EXPECT_EQ(Keys(j["available_boosters"][0]),
              (std::vector<std::string>{"id", "booster_type", "status", "start_time", "title", "description",
                                        "coof", "duration", "cooldown", "viewing_ads"}));
    EXPECT_TRUE(j["miners"][1]["is_auto"].is_boolean());
    EXPECT_TRUE(j["miners"][1]["miner_type"].is_string());
    // Widened to double, 0.1F would be written as 0.10000000149011612.
    EXPECT_EQ(j["usd_coof"].dump(), "0.1"); // short float text, not the widened double
}

TEST(PlayerSaveInfo, JsonRoundTripKeepsEveryField) {
    const PlayerSaveInfo original = FullRecord();
    const auto back = PlayerSaveInfo::FromJson(original.ToJson());
    EXPECT_EQ(back->ToJson(), original.ToJson());
    // Equal texts alone would not reveal a writer that drops digits, since both sides would drop
    // the same ones. This compares the number itself.
    EXPECT_EQ(back->leaderboard_btc_coof, original.leaderboard_btc_coof);
    ASSERT_EQ(back->miners.size(), 2u);
    EXPECT_EQ(back->miners[1]->lastSaveTime, 4102444800LL);
    EXPECT_TRUE(back->miners[1]->prestige.coefficient == 0.0); // not stored: set on load from investors
    ASSERT_TRUE(back->available_boosters.has_value());
    EXPECT_EQ((*back->available_boosters)[0]->description, "Skip \"an hour\"");
    EXPECT_TRUE((*back->available_boosters)[0]->viewing_ads);
}

TEST(PlayerSaveInfo, FloatCoefficientsReadBackUnchanged) {
    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> normal(1.0F, 1000.0F);
    // Edge values for the text form: negative zero, the direct neighbour of 1, a number close to
    // the largest float and the smallest one above zero.
    std::vector<float> values = {0.0F,
                                 -0.0F,
                                 0.2F,
                                 1.0F,
                                 999.9999F,
                                 -512.125F,
                                 1e-30F,
                                 3.4e38F,
                                 std::nextafter(1.0F, 2.0F),
                                 std::numeric_limits<float>::denorm_min()};
    for (int i = 0; i < 3000; ++i)
        values.push_back(normal(rng) * (i % 2 ? 1.0F : -1.0F));
    for (int i = 0; i < 3000; ++i) {
        // Random bit patterns reach all exponents, unlike the range from 1 to 1000 above. The cast
        // is needed because the generator's result type may be wider than 32 bits and bit_cast
        // needs equal sizes. Infinity and NaN are skipped because JSON has no notation for them.
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (std::isfinite(f))
            values.push_back(f);
    }
    for (const float f : values) {
        PlayerSaveInfo info;
        info.btc_coof = f;
        const auto back = PlayerSaveInfo::FromJson(info.ToJson());
        // Bits are compared because 0.0 and -0.0 are equal as numbers, so a lost sign would go
        // unnoticed.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(back->btc_coof), std::bit_cast<std::uint32_t>(f)) << f;
    }
}

TEST(PlayerSaveInfo, MissingOrNullKeysReadAsZeroFalseOrAbsent) {
    const auto empty = PlayerSaveInfo::FromJson("{}");
    EXPECT_EQ(empty->ToJson(), PlayerSaveInfo{}.ToJson());
    EXPECT_FALSE(empty->available_boosters.has_value());
    EXPECT_TRUE(empty->miners.empty());

    // Null counts as a missing key, a miner may be given with only some of its fields, and an
    // unknown key is ignored. Saves with fewer or additional keys can therefore still be read.
    const auto partial = PlayerSaveInfo::FromJson(
        R"({"btc_magnitude":3,"miners":[{"miner_type":"NEM"}],"available_boosters":null,"unknown":[1,2]})");
    EXPECT_EQ(partial->btc_magnitude, 3);
    EXPECT_EQ(partial->btc_coof, 0.0F);
    ASSERT_EQ(partial->miners.size(), 1u);
    EXPECT_EQ(partial->miners[0]->miner_type, "NEM");
    EXPECT_FALSE(partial->miners[0]->is_active);
    EXPECT_EQ(partial->miners[0]->lastSaveTime, 0);
    EXPECT_FALSE(partial->available_boosters.has_value());

    // An empty list stays present. Only a missing or null key leaves the optional without a value.
    const auto emptyList = PlayerSaveInfo::FromJson(R"({"available_boosters":[]})");
    ASSERT_TRUE(emptyList->available_boosters.has_value());
    EXPECT_TRUE(emptyList->available_boosters->empty());
}

TEST(PlayerSaveInfo, MalformedJsonThrowsSaveFormatError) {
    // A key that is present must have the right type and fit its field. 4294967296 is 2 to the
    // power of 32 and too large for a 32-bit integer, 1e39 is above the largest float (about
    // 3.4e38), and a 1 is not accepted as a boolean.
    const char* cases[] = {
        "",
        "not json",
        "{\"btc_coof\":1",
        "[1,2]",
        R"({"btc_coof":"12"})",
        R"({"btc_magnitude":1.5})",
        R"({"btc_magnitude":4294967296})",
        R"({"btc_coof":1e39})",
        R"({"miners":{}})",
        R"({"miners":[1]})",
        R"({"miners":[{"is_active":1}]})",
        R"({"available_boosters":"none"})",
        R"({"available_boosters":[{"id":"x"}]})",
    };
    for (const char* text : cases)
        EXPECT_THROW(PlayerSaveInfo::FromJson(text), SaveFormatError) << text;
}

TEST(AvailableBoosterResponse, NamesAndConversions) {
    AvailableBoosterResponse r;
    r.id = 9;
    r.booster_type = "timeskip";
    r.status = "cooldown";
    r.start_time = 100;
    r.duration = 86400;
    r.cooldown = 200;
    r.coof = 3;
    EXPECT_EQ(r.GetBoosterType(), BoosterType::timeskip);
    EXPECT_EQ(r.GetStatus(), BoosterStatus::cooldown);
    const auto warp = r.ParseToWarp();
    // The booster's duration becomes the time to skip, and its start time becomes the time of use.
    EXPECT_EQ(warp->skipTime, 86400);
    EXPECT_EQ(warp->useTime, 100);
    EXPECT_EQ(warp->cooldown, 200);
    EXPECT_EQ(warp->id, 9);
    const auto booster = r.ParseToFiniteBooster();
    EXPECT_EQ(booster->coof, 3.0F);
    EXPECT_EQ(booster->startTime, 100);
    EXPECT_EQ(booster->duration, 86400);
    EXPECT_EQ(booster->boosterType, "timeskip");

    r.booster_type = "Multiplier"; // names are case-sensitive
    r.status = "";
    // An unknown or empty name gives no value instead of a default kind, so callers must check
    // before they use the result.
    EXPECT_FALSE(r.GetBoosterType().has_value());
    EXPECT_FALSE(r.GetStatus().has_value());
}

} // namespace
} // namespace idlerig
