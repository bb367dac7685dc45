/*
 * Uploads mining records to an in-process server over HTTP and checks what it stores, hands back
 * or refuses. A test signs a device in for a token, usually builds a form with GameSave or
 * ThreeLines(), PUTs it to a state path and reads the JSON back. In the path "default" names the
 * main state and a number names a contest's state. The manual clock stands still unless a test
 * advances it, so timestamps can be compared exactly. The refusal test and the edge-value test
 * probe the two sides of the same limits.
 */
#include "ServerFixture.h"

namespace idlerig::devserver::test {
namespace {

class StatesTest : public ServerFixture {
protected:
    // The base SetUp creates the database whose address StartServer() passes on, so it has to run
    // first. The server is already up when a test body begins, which is too late for configuration
    // changes.
    void SetUp() override {
        ServerFixture::SetUp();
        StartServer();
    }
};

// The game's save after some play: three of the ten lines bought, the rest still blank.
GameSave ThreeLines() {
    // Amounts are a coefficient times a power of 1000: 0.2F with -1 is 0.0002, 12.5F with 1 is
    // 12500 and 3.25F with 2 is 3250000. A fresh save owns just Junkcoin, so Line() buys NEM and
    // Komodo before setting their rigs.
    GameSave save;
    save.Btc(0.2F, -1)
        .Usd(12.5F, 1)
        .Lifetime(3.25F, 2)
        .Line(MinerType::Junkcoin, 40, true, 3)
        .Line(MinerType::NEM, 12)
        .Line(MinerType::Komodo, 3, true);
    // The setters return a reference, and GameSave holds unique_ptrs and so cannot be copied.
    // Returning the named local lets it be moved out, which returning the chain itself would not.
    return save;
}

TEST_F(StatesTest, ANewPlayerReadsAFreshRecordWithTheFirstLineOwned) {
    // No upload comes before this read, so the server supplies the record itself: update time 0
    // and a single miner, not the ten entries of an uploaded save.
    const json state = Get("/api/v2/users/default/state", SignIn("device-a")).Json();
    EXPECT_EQ(state["file_updated_time"], 0);
    EXPECT_EQ(state["event_id"], 0);
    EXPECT_EQ(state["btc_coof"], 0.0);
    ASSERT_EQ(state["miners"].size(), 1u);
    EXPECT_EQ(state["miners"][0]["miner_type"], "Junkcoin");
    EXPECT_EQ(state["miners"][0]["is_active"], true);
    EXPECT_EQ(state["miners"][0]["rig_count"], 1);
    EXPECT_TRUE(state["available_boosters"].is_array());
}

TEST_F(StatesTest, TheGamesSaveRoundTripsEveryLineInPlaceWithTheServersUpdateTime) {
    const std::string token = SignIn("device-a");
    // The second pass uploads over the first one's record, so replacing is tested as well as
    // creating.
    for (const bool played : {false, true}) {
        GameSave save = played ? ThreeLines() : GameSave();
        // Moving the clock before each upload exposes an update time left over from the pass
        // before.
        clock->Advance(100);
        const Reply saved = Put("/api/v2/users/default/state", token, save.Form());
        ASSERT_EQ(saved.status, 200) << saved.body;

        const json state = Get("/api/v2/users/default/state", token).Json();
        // Record() rebuilds the list from the generators, giving the same miners in the same order
        // as Form() encoded. The reference points into `save` and is valid as long as that lives.
        const PlayerSaveInfo& sent = save.Record();
        EXPECT_EQ(state["file_updated_time"], clock->Now());
        // Coefficients travel as text, so they are compared as floats within a few units in the
        // last place; magnitudes are integers and must match exactly.
        EXPECT_FLOAT_EQ(state["btc_coof"].get<float>(), sent.btc_coof);
        EXPECT_EQ(state["btc_magnitude"], sent.btc_magnitude);
        EXPECT_FLOAT_EQ(state["usd_coof"].get<float>(), sent.usd_coof);
        EXPECT_FLOAT_EQ(state["lifetime_btc_coof"].get<float>(), sent.lifetime_btc_coof);
        EXPECT_EQ(state["lifetime_btc_magnitude"], sent.lifetime_btc_magnitude);
        ASSERT_EQ(state["miners"].size(), sent.miners.size());
        ASSERT_EQ(sent.miners.size(), 10u);
        for (std::size_t i = 0; i < sent.miners.size(); ++i) {
            const json& line = state["miners"][i];
            const MinerSaveInfo& miner = *sent.miners[i];
            EXPECT_EQ(line["miner_type"], miner.miner_type) << i;
            EXPECT_EQ(line["is_active"], miner.is_active) << i;
            EXPECT_EQ(line["rig_count"], miner.rig_count) << i;
            EXPECT_EQ(line["level"], miner.level) << i;
            EXPECT_EQ(line["is_auto"], miner.is_auto) << i;
            // Record() numbered the lines by generator index, so position and array index must
            // agree. The save time is expected to be the server's clock at the upload.
            EXPECT_EQ(line["position"], i);
            EXPECT_EQ(line["lastSaveTime"], clock->Now());
        }
        // What the game reads back is what it saved, so its lines load as they were.
        const auto loaded = PlayerSaveInfo::FromJson(Get("/api/v2/users/default/state", token).body);
        ASSERT_EQ(loaded->miners.size(), sent.miners.size());
        for (std::size_t i = 0; i < sent.miners.size(); ++i)
            EXPECT_EQ(loaded->miners[i]->GetMinerType(), sent.miners[i]->GetMinerType()) << i;
    }
    // These reads see the second pass's save: NEM is bought and sits at index 1, while index 3 is
    // an unbought line that keeps its place with an empty type. A count of 1 shows that the second
    // upload replaced the row.
    EXPECT_EQ(Get("/api/v2/users/default/state", token).Json()["miners"][1]["miner_type"], "NEM");
    EXPECT_EQ(Get("/api/v2/users/default/state", token).Json()["miners"][3]["miner_type"], "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM states"), 1);
}

TEST_F(StatesTest, OnePlayerNeverReadsOrWritesAnothersState) {
    const std::string alice = SignIn("alice"), bob = SignIn("bob");
    ASSERT_EQ(Put("/api/v2/users/default/state", alice, ThreeLines().Btc(7, 3).Form()).status, 200);

    const json bobs = Get("/api/v2/users/default/state", bob).Json();
    EXPECT_EQ(bobs["file_updated_time"], 0);
    EXPECT_EQ(bobs["miners"].size(), 1u);

    // Bob writes 2 rigs to the same path and line where Alice has 40, so her unchanged 40 shows
    // that the token, not the path, selects the record.
    ASSERT_EQ(Put("/api/v2/users/default/state", bob, GameSave().Line(MinerType::Junkcoin, 2).Form()).status,
              200);
    const json alices = Get("/api/v2/users/default/state", alice).Json();
    EXPECT_DOUBLE_EQ(alices["btc_coof"].get<double>(), 7.0);
    EXPECT_EQ(alices["miners"][0]["rig_count"], 40);

    // A contest state belongs only to the contest's participants.
    {
        // The block hands the connection back before the next requests. The database is fresh and
        // autoSchedule is off, so this contest gets id 1, on which the paths below and GameSave(1)
        // rely.
        auto connection = Store().database.Acquire();
        Store().contests.StartNow(*connection, 3600);
    }
    ASSERT_EQ(Post("/api/v2/events/join", alice).status, 200);
    ASSERT_EQ(Put("/api/v2/users/1/state", alice, GameSave(1).Line(MinerType::Junkcoin, 9).Form()).status,
              200);
    // Bob has not joined, so reading and writing both answer 404, and his 99 rigs must not replace
    // Alice's 9.
    EXPECT_EQ(Get("/api/v2/users/1/state", bob).status, 404);
    EXPECT_EQ(Put("/api/v2/users/1/state", bob, GameSave(1).Line(MinerType::Junkcoin, 99).Form()).status,
              404);
    EXPECT_EQ(Get("/api/v2/users/1/state", alice).Json()["miners"][0]["rig_count"], 9);
}

TEST_F(StatesTest, MalformedOrOutOfRangeUploadsAreRefusedAndChangeNothing) {
    const std::string token = SignIn("device-a");
    // The stored balance is 7 with magnitude 3, while the forms below start from 0.2 with -1. The
    // clock does not move, so this difference, not the update time, would reveal an upload that
    // got through.
    ASSERT_EQ(Put("/api/v2/users/default/state", token, ThreeLines().Btc(7, 3).Form()).status, 200);
    const std::string before = Get("/api/v2/users/default/state", token).body;

    // The form with the value of the n-th field of that key replaced (added when there is none).
    auto with = [](Fields form, const std::string& key, const std::string& value, int n = 0) {
        // The && makes n count down on matching keys alone: with n = 2 the first two matches lower
        // it to 0 and the third is replaced. The form is taken by value, so `good` stays intact
        // for the next case.
        for (auto& field : form)
            if (field.first == key && n-- == 0) {
                field.second = value;
                return form;
            }
        form.emplace_back(key, value);
        return form;
    };
    auto without = [](Fields form, const std::string& key) {
        std::erase_if(form, [&](const auto& field) { return field.first == key; });
        return form;
    };
    const Fields good = ThreeLines().Form();
    Fields unequal = good;
    // One miner_type more than the other miner fields have, so the repeated keys no longer add up
    // to whole lines.
    unequal.emplace_back("state[miners][][miner_type]", "Neo");
    Fields noMiners = good;
    std::erase_if(noMiners, [](const auto& field) { return field.first.starts_with("state[miners]"); });
    // The first line made blank: the game refuses to load a record without it.
    const Fields noJunkcoin =
        with(with(with(good, "state[miners][][miner_type]", ""), "state[miners][][is_active]", "false"),
             "state[miners][][rig_count]", "0");
    // Two days past the fixture's clock: 1700000000 + 172800 = 1700172800.
    const std::string tomorrow = std::to_string(StartTime + 2 * 86400);

    struct Case {
        const char* name;
        std::string path;
        Fields form;
        int status;
    };
    // The expected status tells the kinds of refusal apart. 400 is for text that does not read as
    // the field's type, such as "lots", "nan", "1.5" for an integer or "yes" for a boolean. 422 is
    // for a readable value that breaks a rule, and for missing, unknown or unequal fields;
    // 4294967296 is 2^32, a whole number but too wide. 404 is for a path naming no state of this
    // player. Positions run from 0 to 9, so 10 is the first one refused.
    const Case cases[] = {
        {"missing scalar", "/api/v2/users/default/state", without(good, "state[usd_coof]"), 422},
        {"not a number", "/api/v2/users/default/state", with(good, "state[btc_coof]", "lots"), 400},
        {"not finite", "/api/v2/users/default/state", with(good, "state[btc_coof]", "nan"), 400},
        {"infinite", "/api/v2/users/default/state", with(good, "state[btc_coof]", "inf"), 400},
        {"coefficient too large", "/api/v2/users/default/state", with(good, "state[btc_coof]", "1e9"), 422},
        {"magnitude beyond 32 bits", "/api/v2/users/default/state",
         with(good, "state[btc_magnitude]", "4294967296"), 422},
        {"fractional magnitude", "/api/v2/users/default/state", with(good, "state[btc_magnitude]", "1.5"),
         400},
        {"negative rig count", "/api/v2/users/default/state", with(good, "state[miners][][rig_count]", "-1"),
         422},
        {"unknown miner type", "/api/v2/users/default/state",
         with(good, "state[miners][][miner_type]", "Dogecoin"), 422},
        {"unknown miner type in a blank line's place", "/api/v2/users/default/state",
         with(good, "state[miners][][miner_type]", "Dogecoin", 5), 422},
        {"a line named twice", "/api/v2/users/default/state",
         with(good, "state[miners][][miner_type]", "Junkcoin", 2), 422},
        {"a blank line that claims rigs", "/api/v2/users/default/state",
         with(good, "state[miners][][rig_count]", "7", 4), 422},
        {"a blank line that claims to be bought", "/api/v2/users/default/state",
         with(good, "state[miners][][is_active]", "true", 4), 422},
        {"bad boolean", "/api/v2/users/default/state", with(good, "state[miners][][is_auto]", "yes"), 400},
        {"unequal miner groups", "/api/v2/users/default/state", unequal, 422},
        {"unknown miner field", "/api/v2/users/default/state", with(good, "state[miners][][colour]", "red"),
         422},
        {"contest id in the main state", "/api/v2/users/default/state", with(good, "state[event_id]", "7"),
         422},
        {"negative event id", "/api/v2/users/default/state", with(good, "state[event_id]", "-5"), 422},
        {"negative balance", "/api/v2/users/default/state", with(good, "state[usd_coof]", "-12.5"), 422},
        {"negative investors", "/api/v2/users/default/state", with(good, "state[investors_coof]", "-1.0"),
         422},
        {"smallest magnitude", "/api/v2/users/default/state",
         with(good, "state[btc_magnitude]", "-2147483648"), 422},
        {"magnitude past any amount", "/api/v2/users/default/state",
         with(good, "state[lifetime_btc_magnitude]", "1000001"), 422},
        // The game holds every amount within 1000^1000: a leaderboard value past it is none of a game's.
        {"a leaderboard value of 999.9 x 1000^1000000", "/api/v2/users/default/state",
         with(with(good, "state[leaderboard_btc_coof]", "999.9"), "state[leaderboard_btc_magnitude]",
              "1000000"),
         422},
        {"a leaderboard value just past 1000^1000", "/api/v2/users/default/state",
         with(good, "state[leaderboard_btc_magnitude]", "1001"), 422},
        {"a balance below 1000^-1000", "/api/v2/users/default/state",
         with(good, "state[btc_magnitude]", "-1001"), 422},
        {"rig count at the top of 32 bits", "/api/v2/users/default/state",
         with(good, "state[miners][][rig_count]", "2147483647"), 422},
        {"upgrade level past any game", "/api/v2/users/default/state",
         with(good, "state[miners][][level]", "100000001"), 422},
        {"a period started in days to come", "/api/v2/users/default/state",
         with(good, "state[miners][][started_at]", tomorrow), 422},
        {"a position past the last line", "/api/v2/users/default/state",
         with(good, "state[miners][][position]", "10", 9), 422},
        {"no miners", "/api/v2/users/default/state", noMiners, 422},
        {"no first line", "/api/v2/users/default/state", noJunkcoin, 422},
        {"state name that is no state", "/api/v2/users/007/state", good, 404},
        {"contest never joined", "/api/v2/users/42/state", with(good, "state[event_id]", "42"), 404},
    };
    for (const auto& c : cases) {
        const Reply reply = Put(c.path, token, c.form);
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
        EXPECT_EQ(reply.ErrorType(), c.status == 400   ? "bad_request"
                                     : c.status == 404 ? "not_found"
                                                       : "invalid_field")
            << c.name;
    }
    // One comparison after the loop covers the whole table, since an accepted upload in any
    // main-state case would have changed this body.
    EXPECT_EQ(Get("/api/v2/users/default/state", token).body, before);

    // The request is made by hand because Put() encodes its fields properly and could not produce
    // the invalid escape %ZZ.
    auto client = Client();
    const Reply broken = From(client.Put("/api/v2/users/default/state", Auth(token), "state%5Bbtc_coof%ZZ=1",
                                         "application/x-www-form-urlencoded"));
    EXPECT_EQ(broken.status, 400);
    EXPECT_EQ(Get("/api/v2/users/default/state", token).body, before);
}

TEST_F(StatesTest, ValuesAtTheEdgeOfWhatTheGameSendsAreKept) {
    const std::string token = SignIn("device-a");
    struct Case {
        const char* name;
        GameSave save;
    };
    GameSave running;
    // Record() lists the generators' own state objects, so setting started_at through miners[1],
    // which is NEM, survives the rebuild that Form() does later.
    running.Line(MinerType::NEM, 3).Record().miners[1]->started_at = StartTime;
    // GameSave can be moved but not copied, so `running` is moved in, and the other entries start
    // as fresh saves that are filled in by index below.
    Case cases[] = {
        {"the starting balance before the tutorial", GameSave()},
        {"a coefficient the 32-bit float rounds up to 1000", GameSave()},
        {"a tiny remainder", GameSave()},
        {"large amounts", GameSave()},
        {"thousands of rigs at a high level", GameSave()},
        {"a period running since now", std::move(running)},
    };
    cases[0].save.Btc(0.2F, -1);
    // Floats just below 1000 are about 0.00006 apart, so 999.99999F is stored as exactly 1000 and
    // the server has to accept that coefficient.
    cases[1].save.Usd(999.99999F, 4);
    cases[2].save.Btc(1.5F, -6);
    // Magnitudes of 1000 and -1000 are the last ones accepted; the refusal test has 1001 and -1001
    // turned down.
    cases[3].save.Btc(1.0F, -1000).Lifetime(999.0F, 1000).Usd(1.0F, 999).Leaderboard(999.9F, 1000);
    cases[4].save.Line(MinerType::Junkcoin, 25000, true, 5000).Line(MinerType::Bitcoin, 400, true, 80);
    for (auto& c : cases) {
        const Reply reply = Put("/api/v2/users/default/state", token, c.save.Form());
        EXPECT_EQ(reply.status, 200) << c.name << ": " << reply.body;
    }
}

TEST_F(StatesTest, TwoMinersWithTheSameValuesStayTwoMiners) {
    const std::string token = SignIn("device-a");
    // The form is a flat list of repeated keys, so equal rigs on two lines give identical key and
    // value pairs. Dropping such repeats would lose a miner or shift the lines after it.
    const Fields twins = GameSave().Line(MinerType::Junkcoin, 5).Line(MinerType::NEM, 5).Form();
    ASSERT_EQ(Put("/api/v2/users/default/state", token, twins).status, 200);
    const json miners = Get("/api/v2/users/default/state", token).Json()["miners"];
    ASSERT_EQ(miners.size(), 10u);
    EXPECT_EQ(miners[1]["miner_type"], "NEM");
    EXPECT_EQ(miners[1]["rig_count"], 5);
}

} // namespace
} // namespace idlerig::devserver::test
