#include "ServerFixture.h"

#include "TestPaths.h"
#include "net/UtcDateText.h"
#include "persistence/AvailableBoosterResponse.h"
#include "server/StoreReceipt.h"

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace idlerig::devserver::test {
namespace {

class GemsAndBoostersTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        StartServer();
        token = SignIn("device-a");
        userId = UserId(token);
    }

    std::int64_t Points() { return Get("/api/v2/users/me", token).Json()["user"]["points"]; }

    std::string token;
    std::int64_t userId = 0;
};

TEST_F(GemsAndBoostersTest, RacingSpendsNeverSpendTheSameGemsTwice) {
    const BoosterKind& offer = config.boosters.front();
    GrantGems(userId, offer.points * 3 + offer.points / 2);
    const auto statuses =
        Race(16, [&] { return Post("/api/v2/market/buy_booster/" + std::to_string(offer.id), token); });
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 3);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 422), 13);
    EXPECT_EQ(Points(), offer.points / 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM owned_boosters"), 3);
}

TEST_F(GemsAndBoostersTest, OfRequestsRacingToStartOneKindOnlyOneStarts) {
    const BoosterKind& offer = config.boosters.front();
    GrantGems(userId, offer.points * 2);
    std::vector<std::string> kept;
    for (int i = 0; i < 2; ++i)
        kept.push_back(std::to_string(
            Post("/api/v2/market/buy_booster/" + std::to_string(offer.id), token).Json()["id"].get<int>()));
    std::atomic<int> turn = 0;
    struct Case {
        const char* name;
        std::function<Reply()> request;
    };
    const Case cases[] = {
        {"two kept items of one offer",
         [&] {
             return Post("/api/v2/users/use_booster/" + kept[static_cast<std::size_t>(turn++ % 2)], token);
         }},
        {"the ad booster",
         [&] {
             return Post("/api/v2/users/use_ads_booster", token, {{"booster_type", "multiplier"}});
         }},
        {"the click booster",
         [&] {
             return Post("/api/v2/users/click_booster_cooldown", token,
                         {{"game_type", "regular"}, {"start", UtcDateTimeText(clock->Now())}});
         }},
    };
    OpenConnections(32);
    for (const auto& c : cases) {
        const auto statuses = Race(32, c.request);
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1) << c.name;
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 422), 31) << c.name;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM owned_boosters WHERE start_time > 0"), 2);
}

TEST_F(GemsAndBoostersTest, ABoughtBoosterIsKeptThenRunsThenCoolsDown) {
    const BoosterKind& offer = config.boosters.front(); // a multiplier cooling down as long as it runs
    GrantGems(userId, offer.points * 2);
    const Reply bought = Post("/api/v2/market/buy_booster/" + std::to_string(offer.id), token);
    ASSERT_EQ(bought.status, 200) << bought.body;
    const json item = bought.Json();
    EXPECT_EQ(item["status"], "kept");
    EXPECT_EQ(item["booster_type"], "multiplier");
    EXPECT_EQ(item["coof"], offer.coof);
    EXPECT_EQ(item["duration"], offer.duration);
    EXPECT_EQ(item["viewing_ads"], false);
    EXPECT_EQ(Points(), offer.points);

    const json market = Get("/api/v2/market/android", token).Json();
    ASSERT_EQ(market["boosters"][0]["id"], offer.id);
    ASSERT_EQ(market["boosters"][0]["available"].size(), 1u);
    EXPECT_EQ(market["boosters"][0]["available"][0]["id"], item["id"]);
    EXPECT_EQ(market["products"].size(), config.products.size());
    EXPECT_EQ(market["skippers"].size(), config.skippers.size());

    const std::string use = "/api/v2/users/use_booster/" + std::to_string(item["id"].get<int>());
    const json used = Post(use, token).Json();
    EXPECT_EQ(used["status"], "active");
    EXPECT_EQ(used["start_time"], StartTime);
    EXPECT_EQ(Post(use, token).ErrorType(), "already_used");

    // A second item of the same offer waits until the first one's cooldown is over.
    const json second = Post("/api/v2/market/buy_booster/" + std::to_string(offer.id), token).Json();
    const std::string useSecond = "/api/v2/users/use_booster/" + std::to_string(second["id"].get<int>());
    EXPECT_EQ(Post(useSecond, token).ErrorType(), "cooldown");
    EXPECT_EQ(Get("/api/v2/users/me", token).Json()["available_boosters"].size(), 2u);

    clock->Advance(offer.duration);
    EXPECT_EQ(Post(useSecond, token).status, 200);
    const json owned = Get("/api/v2/users/default/state", token).Json()["available_boosters"];
    ASSERT_EQ(owned.size(), 1u); // the spent one is no longer listed
    EXPECT_EQ(owned[0]["id"], second["id"]);
}

TEST_F(GemsAndBoostersTest, BuyingAndUsingAreRefusedWithoutGemsForUnknownOffersAndForOthersItems) {
    const BoosterKind& warp = config.skippers.front();
    EXPECT_EQ(Post("/api/v2/market/buy_booster/" + std::to_string(warp.id), token).ErrorType(),
              "not_enough_gems");
    EXPECT_EQ(Post("/api/v2/market/buy_booster/999", token).status, 404);
    EXPECT_EQ(Post("/api/v2/market/buy_booster/abc", token).status, 404);
    EXPECT_EQ(Post("/api/v2/market/buy_booster/99999999999", token).status, 404);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM owned_boosters"), 0);

    GrantGems(userId, warp.points);
    const json item = Post("/api/v2/market/buy_booster/" + std::to_string(warp.id), token).Json();
    const std::string use = "/api/v2/users/use_booster/" + std::to_string(item["id"].get<int>());
    EXPECT_EQ(Post(use, SignIn("device-b")).status, 404);
    const json used = Post(use, token).Json();
    EXPECT_EQ(used["status"], "cooldown");
    EXPECT_EQ(used["start_time"], StartTime);
    EXPECT_EQ(used["cooldown"], StartTime + warp.cooldown);
    EXPECT_EQ(Get("/api/v2/market/android", token).Json()["products"][0]["sku"], config.products.front().sku);
    EXPECT_EQ(Get("/api/v2/market/ios", token).status, 404);
}

TEST_F(GemsAndBoostersTest, AdRewardsStartAtOnceAndCoolDown) {
    for (const BoosterType type : {BoosterType::multiplier, BoosterType::timeskip}) {
        // The field as the game sends it, and the reply as the game reads it.
        const Fields form = {{"booster_type", std::string(BoosterTypeName(type))}};
        const BoosterKind& kind = type == BoosterType::multiplier ? config.adMultiplier : config.adTimeskip;
        const Reply granted = Post("/api/v2/users/use_ads_booster", token, form);
        ASSERT_EQ(granted.status, 200) << granted.body;
        const auto item = AvailableBoosterResponse::FromJsonValue(granted.Json());
        EXPECT_EQ(item->GetBoosterType(), type);
        EXPECT_TRUE(item->viewing_ads);
        EXPECT_EQ(item->start_time, clock->Now());
        EXPECT_EQ(item->cooldown, clock->Now() + kind.cooldown);
        EXPECT_EQ(item->GetStatus(),
                  type == BoosterType::multiplier ? BoosterStatus::active : BoosterStatus::cooldown);
        EXPECT_EQ(Post("/api/v2/users/use_ads_booster", token, form).ErrorType(), "cooldown");
    }
    EXPECT_EQ(Post("/api/v2/users/use_ads_booster", token, {{"booster_type", "Multiplier"}}).status, 422);
    EXPECT_EQ(Post("/api/v2/users/use_ads_booster", token).status, 422);
    EXPECT_EQ(Get("/api/v2/users/me", token).Json()["available_boosters"].size(), 2u);

    clock->Advance(std::max(config.adMultiplier.cooldown, config.adTimeskip.cooldown));
    EXPECT_EQ(Post("/api/v2/users/use_ads_booster", token, {{"booster_type", "timeskip"}}).status, 200);
}

TEST_F(GemsAndBoostersTest, AStoreReceiptIsHonouredOnceAndOnlyWhenTheStoreSignedIt) {
    const GemPack& pack = config.products.front();
    auto buy = [&](const std::string& sku, const std::string& receipt) {
        return Post("/api/v2/market/android/buy_product", token, {{"sku", sku}, {"receipt", receipt}});
    };
    const std::string receipt = ReceiptPayload(pack.sku, "GPA.0001");
    const Reply bought = buy(pack.sku, receipt);
    ASSERT_EQ(bought.status, 200) << bought.body;
    EXPECT_EQ(bought.Json()["user"]["points"], pack.points);

    struct Case {
        const char* name;
        std::string sku;
        std::string receipt;
        int status;
        const char* type;
    };
    // What someone without the store's key could send: a receipt of another store key, none, the
    // 64 hex digits of a shared-key (HMAC-SHA256) signature, or a genuine one altered.
    json sharedKey = json::parse(ReceiptPayload(pack.sku, "GPA.0002"));
    sharedKey["signature"] = std::string(64, 'a');
    json tampered = json::parse(ReceiptPayload(pack.sku, "GPA.0006"));
    tampered["order_id"] = "GPA.0007";
    const auto otherStore = SimulatedStoreKey::Generate();
    const Case cases[] = {
        {"replayed", pack.sku, receipt, 422, "receipt_used"},
        {"signed by another store key", pack.sku, StorePayload(otherStore.get(), pack.sku, "GPA.0002"), 422,
         "receipt_invalid"},
        {"unsigned", pack.sku, StorePayload(nullptr, pack.sku, "GPA.0008"), 422, "receipt_invalid"},
        {"a shared-key signature", pack.sku, sharedKey.dump(), 422, "receipt_invalid"},
        {"order id changed after signing", pack.sku, tampered.dump(), 422, "receipt_invalid"},
        {"another product's receipt", config.products.back().sku, ReceiptPayload(pack.sku, "GPA.0003"), 422,
         "receipt_invalid"},
        {"not JSON", pack.sku, "receipt", 422, "receipt_invalid"},
        {"missing order id", pack.sku, json{{"product_id", pack.sku}, {"signature", "00"}}.dump(), 422,
         "receipt_invalid"},
        {"unknown sku", "idlerig.gems.free", ReceiptPayload("idlerig.gems.free", "GPA.0004"), 404,
         "not_found"},
    };
    for (const auto& c : cases) {
        const Reply reply = buy(c.sku, c.receipt);
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
        EXPECT_EQ(reply.ErrorType(), c.type) << c.name;
    }
    EXPECT_EQ(Points(), pack.points);

    // The same new receipt sent by many requests at once is still honoured only once.
    const std::string fresh = ReceiptPayload(pack.sku, "GPA.0005");
    const auto statuses = Race(8, [&] { return buy(pack.sku, fresh); });
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
    EXPECT_EQ(Points(), pack.points * 2);
}

TEST(StoreKeyTest, NoShippedConfigurationHoldsAnythingThatCanSignAReceipt) {
    for (const char* file : {"config/idlerig.json", "server/devserver.json"}) {
        std::ifstream in(std::filesystem::path(idlerig::SourceDir()) / file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty()) << file;
        EXPECT_EQ(text.find("receipt_key"), std::string::npos) << file;
        EXPECT_EQ(text.find("PRIVATE KEY"), std::string::npos) << file;
    }
}

TEST(StoreKeyTest, TheStoreKeyFileIsMadeOnceKeptPrivateAndReadBack) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("idlerig-store-key-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    const auto privateFile = SimulatedStoreKey::PrivateFileIn(folder);
    const auto publicFile = SimulatedStoreKey::PublicFileIn(folder);
    const auto made = SimulatedStoreKey::LoadOrCreate(privateFile, publicFile);
    const auto again = SimulatedStoreKey::LoadOrCreate(privateFile, publicFile);
    EXPECT_EQ(again->PublicKeyPem(), made->PublicKeyPem());
    EXPECT_EQ(ServerConfig::ReadStorePublicKey(publicFile), made->PublicKeyPem());
    EXPECT_EQ(std::filesystem::status(privateFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const StoreReceipt receipt = *StoreReceipt::Parse(StorePayload(again.get(), "sku", "order"));
    EXPECT_TRUE(receipt.IsSignedBy(made->PublicKeyPem()));
    EXPECT_FALSE(receipt.IsSignedBy(SimulatedStoreKey::Generate()->PublicKeyPem()));
    EXPECT_FALSE(receipt.IsSignedBy(""));

    // A damaged key file is an error naming the file, not a new key in its place.
    std::ofstream(privateFile, std::ios::trunc) << "-----BEGIN PRIVATE KEY-----\nbroken\n";
    try {
        SimulatedStoreKey::LoadOrCreate(privateFile, publicFile);
        ADD_FAILURE() << "a broken key file was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(privateFile.string()), std::string::npos) << error.what();
    }
    std::filesystem::remove_all(folder);
}

TEST_F(GemsAndBoostersTest, TheClickBoosterCooldownRunsOnTheServersClockWhateverStartIsSent) {
    // What the game sends: its server clock as a UTC date and time.
    auto use = [&](const std::string& gameType, std::int64_t start) {
        return Post("/api/v2/users/click_booster_cooldown", token,
                    {{"game_type", gameType}, {"start", UtcDateTimeText(start)}});
    };
    const Reply started = use("regular", clock->Now());
    ASSERT_EQ(started.status, 200) << started.body;
    EXPECT_EQ(started.Json()["user"]["click_booster_cooldown_start"], StartTime);
    EXPECT_EQ(started.Json()["user"]["event_click_booster_cooldown_start"], 0);
    EXPECT_EQ(use("regular", clock->Now()).ErrorType(), "cooldown");
    EXPECT_EQ(use("event", clock->Now()).status, 200); // each variant has its own cooldown

    // A start sent from long ago (or far ahead) neither skips the cooldown nor is stored.
    clock->Advance(config.clickBooster.cooldown);
    for (const std::int64_t sent : {clock->Now() - 86000, clock->Now() + 86000}) {
        const Reply reply = use("regular", sent);
        EXPECT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(reply.Json()["user"]["click_booster_cooldown_start"], clock->Now());
        EXPECT_EQ(use("regular", clock->Now() - 86000).ErrorType(), "cooldown");
        clock->Advance(config.clickBooster.cooldown);
    }

    struct Case {
        Fields form;
        int status;
    };
    const Case refused[] = {
        {{{"game_type", "weekly"}, {"start", UtcDateTimeText(clock->Now())}}, 422},
        {{{"game_type", "regular"}, {"start", "14.11.2023 22:13"}}, 400},
        {{{"game_type", "regular"}, {"start", "2023-11-14 25:13:20"}}, 400},
        {{{"game_type", "regular"}}, 422},
    };
    const json before = Get("/api/v2/users/me", token).Json()["user"];
    for (const auto& c : refused)
        EXPECT_EQ(Post("/api/v2/users/click_booster_cooldown", token, c.form).status, c.status);
    EXPECT_EQ(Get("/api/v2/users/me", token).Json()["user"], before);
}

} // namespace
} // namespace idlerig::devserver::test
