#pragma once
// A development server started in-process on an ephemeral loopback port, with its own database (a
// file in a fresh temporary folder, or a fresh PostgreSQL database: see TestDatabase.h) and a manual
// clock, plus small helpers to sign in and send the
// game's requests (the game's own URL-encoded forms, bearer header) with httplib's client.

#include "TestDatabase.h"
#include "TestPaths.h"
#include "engine/HttpTransport.h"
#include "mining/MinerGenerator.h"
#include "mining/SettingsSO.h"
#include "net/StateForm.h"
#include "persistence/PlayerSaveInfo.h"
#include "server/DevServer.h"
#include "services/Purchaser.h"
#include "services/SimulatedStore.h"
#include "services/SimulatedStoreKey.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace idlerig::devserver::test {

// Request forms are encoded by the game's own form encoder, as the game sends them.
using Fields = HttpFields;
using nlohmann::json;

inline std::string EncodeForm(const Fields& fields) {
    return idlerig::HttpRequest::UrlEncodeForm(fields);
}

struct Reply {
    int status = 0;
    std::string body;
    json Json() const { return json::parse(body); }
    // The error body's error.type, or "" when the body is no ErrorResponse.
    std::string ErrorType() const {
        const auto parsed = json::parse(body, nullptr, false);
        if (!parsed.is_object() || !parsed.contains("error") || !parsed["error"].contains("type"))
            return "";
        return parsed["error"]["type"].get<std::string>();
    }
};

// A save record as the game uploads it: a fresh record (the first line bought with one rig) handed
// to one generator per line of the shipped mining settings, whose states make the list of miners
// in generator order; a line not bought yet is its generator's blank record. Form() is the
// upload's body fields, made by the game's own state form builder.
class GameSave {
public:
    explicit GameSave(std::int32_t eventId = 0) : _info(std::make_shared<PlayerSaveInfo>()) {
        _info->event_id = eventId;
        auto first = std::make_shared<MinerSaveInfo>();
        first->miner_type = "Junkcoin";
        first->is_active = true;
        first->rig_count = 1;
        _info->miners.push_back(first);
        const SettingsSO settings = SettingsSO::Load(SettingsSO::DefaultAssetPath());
        for (const auto& line : settings.miners) {
            _generators.push_back(std::make_unique<MinerGenerator>(line, settings.coreProtoSettings));
            if (line.name == MinerType::Junkcoin)
                _generators.back()->SetState(first);
        }
    }

    // Buys a line (as its card does) and gives it rigs, a level and a bot.
    GameSave& Line(MinerType type, std::int32_t rigs, bool bot = false, std::int32_t level = 0) {
        MinerGenerator& generator = Generator(type);
        if (!generator.IsOwned().Value())
            generator.Own();
        generator.GetState()->rig_count = rigs;
        generator.GetState()->level = level;
        generator.SetAutomaticMiner(bot);
        return *this;
    }
    GameSave& Btc(float coof, std::int32_t magnitude) {
        _info->btc_coof = coof;
        _info->btc_magnitude = magnitude;
        return *this;
    }
    GameSave& Usd(float coof, std::int32_t magnitude) {
        _info->usd_coof = coof;
        _info->usd_magnitude = magnitude;
        return *this;
    }
    GameSave& Leaderboard(float coof, std::int32_t magnitude) {
        _info->leaderboard_btc_coof = coof;
        _info->leaderboard_btc_magnitude = magnitude;
        return *this;
    }
    GameSave& Lifetime(float coof, std::int32_t magnitude) {
        _info->lifetime_btc_coof = coof;
        _info->lifetime_btc_magnitude = magnitude;
        return *this;
    }

    PlayerSaveInfo& Record() {
        _info->miners.clear();
        for (std::size_t i = 0; i < _generators.size(); ++i) {
            _generators[i]->GetState()->position = static_cast<std::int32_t>(i);
            _info->miners.push_back(_generators[i]->GetState());
        }
        return *_info;
    }
    Fields Form() { return MakeStateForm(Record()).Fields(); }

private:
    MinerGenerator& Generator(MinerType type) {
        for (auto& generator : _generators)
            if (generator->GetMinerType() == type)
                return *generator;
        throw std::invalid_argument("no such line in the mining settings");
    }

    std::shared_ptr<PlayerSaveInfo> _info;
    std::vector<std::unique_ptr<MinerGenerator>> _generators;
};

// The receipt field the game sends for a purchase: the payload of the store simulator's receipt
// (signed with `key`, or unsigned without one).
inline std::string StorePayload(const SimulatedStoreKey* key, const std::string& sku,
                                const std::string& orderId) {
    return ParsePurchaseReceipt(MakeStoreReceipt(key, sku, orderId)).value().Payload;
}

// The server's configuration in the source tree (tests run the server in-process).
inline std::filesystem::path SourceConfigFile() {
    return std::filesystem::path(idlerig::SourceDir()) / "server" / "devserver.json";
}

class ServerFixture : public ::testing::Test {
protected:
    static constexpr std::int64_t StartTime = 1700000000; // 2023-11-14 22:13:20 UTC

    // The store simulator's signing key, made for the test; the server holds its public key only.
    std::shared_ptr<const SimulatedStoreKey> storeKey = SimulatedStoreKey::Generate();
    // Tests may change the configuration before StartServer().
    ServerConfig config = [this] {
        ServerConfig loaded = ServerConfig::Load(SourceConfigFile());
        loaded.contest.autoSchedule = false;
        loaded.storePublicKey = storeKey->PublicKeyPem();
        loaded.databaseTransactionPooling = TestDatabase::ThroughPooler();
        return loaded;
    }();
    std::shared_ptr<ManualServerClock> clock = std::make_shared<ManualServerClock>(StartTime);
    std::filesystem::path folder;
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<DevServer> server;

    void SetUp() override {
        std::random_device random;
        folder = std::filesystem::temp_directory_path() / ("idlerig-server-test-" + std::to_string(random()));
        std::filesystem::create_directories(folder);
        database = std::make_unique<TestDatabase>(folder);
    }

    void TearDown() override {
        server.reset();
        database.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    const std::string& DatabaseAddress() const { return database->Address(); }

    void StartServer() {
        server = std::make_unique<DevServer>(config, DatabaseAddress(), clock);
        server->Start("127.0.0.1", 0);
    }

    GameStore& Store() { return server->Store(); }

    httplib::Client Client() const {
        httplib::Client client("127.0.0.1", server->Port());
        client.set_keep_alive(false);
        return client;
    }

    static Reply From(const httplib::Result& result) {
        if (!result)
            return {-1, "transport error " + httplib::to_string(result.error())};
        return {result->status, result->body};
    }

    static httplib::Headers Auth(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

    Reply Get(const std::string& path, const std::string& token = {}) {
        auto client = Client();
        return From(token.empty() ? client.Get(path) : client.Get(path, Auth(token)));
    }
    Reply Post(const std::string& path, const std::string& token, const Fields& form = {}) {
        auto client = Client();
        httplib::Headers headers = token.empty() ? httplib::Headers{} : Auth(token);
        return From(client.Post(path, headers, EncodeForm(form), "application/x-www-form-urlencoded"));
    }
    Reply Put(const std::string& path, const std::string& token, const Fields& form) {
        auto client = Client();
        httplib::Headers headers = token.empty() ? httplib::Headers{} : Auth(token);
        return From(client.Put(path, headers, EncodeForm(form), "application/x-www-form-urlencoded"));
    }

    // A receipt of the test's store key, as the game sends it.
    std::string ReceiptPayload(const std::string& sku, const std::string& orderId) const {
        return StorePayload(storeKey.get(), sku, orderId);
    }

    Fields SignInForm(const std::string& device) const {
        return {{"device_uuid", device},
                {"client_id", config.clients.front().clientId},
                {"client_secret", config.clients.front().clientSecret},
                {"platform", "android"}};
    }

    // Signs a device in and returns its token (failing the test when refused).
    std::string SignIn(const std::string& device) {
        const Reply reply = Post("/api/v2/users/sign_in", "", SignInForm(device));
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.status == 200 ? reply.Json()["access_token"].get<std::string>() : std::string();
    }

    std::int64_t UserId(const std::string& token) {
        return Get("/api/v2/users/me", token).Json()["user"]["id"];
    }

    void GrantGems(std::int64_t userId, std::int64_t gems) {
        auto connection = Store().database.Acquire();
        Transaction transaction(*connection);
        Store().accounts.AddPointsLocked(*connection, userId, gems);
        transaction.Commit();
    }

    // Runs the request on many threads at once and returns the statuses.
    template <typename Request> static std::vector<int> Race(int threads, Request request) {
        std::vector<int> statuses(static_cast<std::size_t>(threads));
        std::atomic<int> ready = 0;
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i)
            workers.emplace_back([&, i] {
                ++ready;
                while (ready < threads)
                    std::this_thread::yield();
                statuses[static_cast<std::size_t>(i)] = request().status;
            });
        for (auto& worker : workers)
            worker.join();
        return statuses;
    }

    // Has the server open a database connection for each of `requests` requests running at once (the
    // pool keeps them), so that requests raced afterwards meet in the database, not in connecting.
    void OpenConnections(int requests) {
        Race(requests, [&] { return Get("/api/v2/users/me"); });
    }

    std::int64_t Count(const char* sql) {
        auto connection = Store().database.Acquire();
        auto statement = connection->Prepare(sql);
        return statement.Step() ? statement.Int(0) : -1;
    }
};

} // namespace idlerig::devserver::test
