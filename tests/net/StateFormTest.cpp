/*
 * Checks the form that MakeStateForm builds from a PlayerSaveInfo, comparing the names, texts and
 * order of its fields exactly, and then how single floats are written. A save with three miners is
 * filled in by hand and compared with a field list spelled out beside it.
 */
#include "net/StateForm.h"

#include <gtest/gtest.h>

namespace idlerig::testing {
namespace {

std::shared_ptr<MinerSaveInfo> Miner(const char* type, bool active, int rigs, int level, bool automatic,
                                     int started, int position) {
    auto m = std::make_shared<MinerSaveInfo>();
    m->miner_type = type;
    m->is_active = active;
    m->rig_count = rigs;
    m->level = level;
    m->is_auto = automatic;
    m->started_at = started;
    m->position = position;
    // No expected field holds this 99, so the test fails if lastSaveTime finds its way into the
    // form.
    m->lastSaveTime = 99;
    return m;
}

TEST(StateForm, ScalarsThenSevenFieldsPerMinerInListOrder) {
    PlayerSaveInfo s;
    s.btc_coof = 0.2F;
    s.btc_magnitude = -1;
    s.usd_coof = 12.5F;
    s.usd_magnitude = 1;
    s.investors_coof = 3;
    s.investors_magnitude = 0;
    s.lifetime_btc_coof = 999.25F;
    s.lifetime_btc_magnitude = 4;
    s.leaderboard_btc_coof = 1.5F;
    s.leaderboard_btc_magnitude = 2;
    s.event_id = 42;
    s.file_updated_time = 1700000000;
    s.miners = {Miner("Junkcoin", true, 25, 3, true, 1700000000, 0), Miner("NEM", true, 1, 0, false, 0, 1),
                Miner("Bitcoin_Cash", false, 0, 0, false, 0, 2)};
    // The list is present but empty, and no field is expected for it. file_updated_time is set
    // above and has no expected field either.
    s.available_boosters.emplace();

    HttpFields expected = {
        {"state[btc_coof]", "0.2"},
        {"state[btc_magnitude]", "-1"},
        {"state[usd_coof]", "12.5"},
        {"state[usd_magnitude]", "1"},
        {"state[lifetime_btc_coof]", "999.25"},
        {"state[lifetime_btc_magnitude]", "4"},
        {"state[leaderboard_btc_coof]", "1.5"},
        {"state[leaderboard_btc_magnitude]", "2"},
        {"state[investors_coof]", "3.0"},
        {"state[investors_magnitude]", "0"},
        {"state[event_id]", "42"},
    };
    // The field names carry [] without an index, so the order of the fields is what ties seven of
    // them to one miner.
    auto miner = [&](const char* type, const char* active, const char* rigs, const char* level,
                     const char* automatic, const char* started, const char* position) {
        expected.insert(expected.end(), {{"state[miners][][miner_type]", type},
                                         {"state[miners][][is_active]", active},
                                         {"state[miners][][rig_count]", rigs},
                                         {"state[miners][][level]", level},
                                         {"state[miners][][is_auto]", automatic},
                                         {"state[miners][][started_at]", started},
                                         {"state[miners][][position]", position}});
    };
    miner("Junkcoin", "true", "25", "3", "true", "1700000000", "0");
    miner("NEM", "true", "1", "0", "false", "0", "1");
    miner("Bitcoin_Cash", "false", "0", "0", "false", "0", "2");

    auto form = MakeStateForm(s);
    // Eleven scalars and seven fields for each of three miners make 32. A wrong count shows up
    // here before the long list comparison.
    EXPECT_EQ(form.Fields().size(), 11U + 3U * 7U);
    EXPECT_EQ(form.Fields(), expected);
    // Finding the text at position 0 makes this a check of the beginning. The brackets of the
    // names are percent-encoded, [ as %5B and ] as %5D.
    EXPECT_EQ(form.Encode().find("state%5Bbtc_coof%5D=0.2&state%5Bbtc_magnitude%5D=-1"), 0U);
}

// Shortest means the fewest digits that still read back as the same float: 0.2F gives "0.2",
// though widened to a double it is about 0.200000003. Whole values gain ".0", and 1e6 is written
// out without an exponent.
TEST(StateForm, FloatsAreShortestTextWithADecimalPoint) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0F, "0.0"},         {1.0F, "1.0"},       {-2.0F, "-2.0"},       {0.2F, "0.2"},
        {123.456F, "123.456"}, {0.0001F, "0.0001"}, {999.999F, "999.999"}, {1e6F, "1000000.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatFieldText(c.value), c.text) << c.value;
}

} // namespace
} // namespace idlerig::testing
