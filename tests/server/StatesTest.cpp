#include "ServerFixture.h"

namespace idlerig::devserver::test {
namespace {

class StatesTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        StartServer();
    }
};

const std::vector<MinerLine> ThreeLines = {{"Junkcoin", 40, true}, {"NEM", 12, false}, {"Komodo", 3, true}};

TEST_F(StatesTest, ANewPlayerReadsAFreshRecordWithTheFirstLineOwned) {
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

TEST_F(StatesTest, AnUploadedStateComesBackWithTheServersUpdateTime) {
    const std::string token = SignIn("device-a");
    clock->Advance(100);
    const Reply saved = Put("/api/v2/users/default/state", token, StateForm(0.2, -1, 0, ThreeLines));
    ASSERT_EQ(saved.status, 200) << saved.body;

    const json state = Get("/api/v2/users/default/state", token).Json();
    EXPECT_EQ(state["file_updated_time"], StartTime + 100);
    EXPECT_DOUBLE_EQ(state["btc_coof"].get<double>(), 0.2);
    EXPECT_EQ(state["btc_magnitude"], -1);
    EXPECT_DOUBLE_EQ(state["usd_coof"].get<double>(), 12.5);
    EXPECT_DOUBLE_EQ(state["lifetime_btc_coof"].get<double>(), 3.25);
    EXPECT_EQ(state["lifetime_btc_magnitude"], 2);
    ASSERT_EQ(state["miners"].size(), 3u);
    for (std::size_t i = 0; i < ThreeLines.size(); ++i) {
        EXPECT_EQ(state["miners"][i]["miner_type"], ThreeLines[i].type);
        EXPECT_EQ(state["miners"][i]["rig_count"], ThreeLines[i].rigs);
        EXPECT_EQ(state["miners"][i]["is_auto"], ThreeLines[i].isAuto);
        EXPECT_EQ(state["miners"][i]["position"], i);
        EXPECT_EQ(state["miners"][i]["lastSaveTime"], StartTime + 100);
    }

    // A later upload replaces the record as a whole.
    clock->Advance(60);
    ASSERT_EQ(Put("/api/v2/users/default/state", token, StateForm(5, 2, 0, {{"Junkcoin", 41}})).status, 200);
    const json later = Get("/api/v2/users/default/state", token).Json();
    EXPECT_EQ(later["miners"].size(), 1u);
    EXPECT_EQ(later["file_updated_time"], StartTime + 160);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM states"), 1);
}

TEST_F(StatesTest, OnePlayerNeverReadsOrWritesAnothersState) {
    const std::string alice = SignIn("alice"), bob = SignIn("bob");
    ASSERT_EQ(Put("/api/v2/users/default/state", alice, StateForm(7, 3, 0, ThreeLines)).status, 200);

    const json bobs = Get("/api/v2/users/default/state", bob).Json();
    EXPECT_EQ(bobs["file_updated_time"], 0);
    EXPECT_EQ(bobs["miners"].size(), 1u);

    ASSERT_EQ(Put("/api/v2/users/default/state", bob, StateForm(1, 0, 0, {{"Junkcoin", 2}})).status, 200);
    const json alices = Get("/api/v2/users/default/state", alice).Json();
    EXPECT_DOUBLE_EQ(alices["btc_coof"].get<double>(), 7.0);
    EXPECT_EQ(alices["miners"].size(), 3u);

    // A contest state belongs only to the contest's participants.
    {
        auto connection = Store().database.Acquire();
        Store().contests.StartNow(*connection, 3600);
    }
    ASSERT_EQ(Post("/api/v2/events/join", alice).status, 200);
    ASSERT_EQ(Put("/api/v2/users/1/state", alice, StateForm(1, 0, 1, {{"Junkcoin", 9}})).status, 200);
    EXPECT_EQ(Get("/api/v2/users/1/state", bob).status, 404);
    EXPECT_EQ(Put("/api/v2/users/1/state", bob, StateForm(1, 0, 1, {{"Junkcoin", 99}})).status, 404);
    EXPECT_EQ(Get("/api/v2/users/1/state", alice).Json()["miners"][0]["rig_count"], 9);
}

TEST_F(StatesTest, MalformedOrOutOfRangeUploadsAreRefusedAndChangeNothing) {
    const std::string token = SignIn("device-a");
    ASSERT_EQ(Put("/api/v2/users/default/state", token, StateForm(7, 3, 0, ThreeLines)).status, 200);
    const std::string before = Get("/api/v2/users/default/state", token).body;

    auto with = [](Fields form, const std::string& key, const std::string& value) {
        for (auto& field : form)
            if (field.first == key) {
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
    const Fields good = StateForm(1, 1, 0, ThreeLines);
    Fields unequal = good;
    unequal.emplace_back("state[miners][][miner_type]", "Neo");

    struct Case {
        const char* name;
        std::string path;
        Fields form;
        int status;
    };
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
        {"bad boolean", "/api/v2/users/default/state", with(good, "state[miners][][is_auto]", "yes"), 400},
        {"unequal miner groups", "/api/v2/users/default/state", unequal, 422},
        {"unknown miner field", "/api/v2/users/default/state", with(good, "state[miners][][colour]", "red"),
         422},
        {"contest id in the main state", "/api/v2/users/default/state", with(good, "state[event_id]", "7"),
         422},
        {"state name that is no state", "/api/v2/users/007/state", good, 404},
        {"contest never joined", "/api/v2/users/42/state", with(good, "state[event_id]", "42"), 404},
    };
    for (const auto& c : cases) {
        const Reply reply = Put(c.path, token, c.form);
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
        EXPECT_FALSE(reply.ErrorType().empty()) << c.name;
    }
    EXPECT_EQ(Get("/api/v2/users/default/state", token).body, before);

    auto client = Client();
    const Reply broken = From(client.Put("/api/v2/users/default/state", Auth(token), "state%5Bbtc_coof%ZZ=1",
                                         "application/x-www-form-urlencoded"));
    EXPECT_EQ(broken.status, 400);
    EXPECT_EQ(Get("/api/v2/users/default/state", token).body, before);
}

TEST_F(StatesTest, TwoMinersWithTheSameValuesStayTwoMiners) {
    const std::string token = SignIn("device-a");
    const std::vector<MinerLine> twins = {{"Junkcoin", 5, false}, {"NEM", 5, false}};
    ASSERT_EQ(Put("/api/v2/users/default/state", token, StateForm(1, 0, 0, twins)).status, 200);
    const json miners = Get("/api/v2/users/default/state", token).Json()["miners"];
    ASSERT_EQ(miners.size(), 2u);
    EXPECT_EQ(miners[1]["miner_type"], "NEM");
    EXPECT_EQ(miners[1]["rig_count"], 5);
}

} // namespace
} // namespace idlerig::devserver::test
