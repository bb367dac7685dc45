#pragma once
// A development server started in-process on an ephemeral loopback port, with its own database
// file in a fresh temporary folder and a manual clock, plus small helpers to sign in and send the
// game's requests (URL-encoded forms, bearer header) with httplib's client.

#include "server/DevServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace idlerig::devserver::test {

using Fields = std::vector<std::pair<std::string, std::string>>;
using nlohmann::json;

inline std::string EncodeForm(const Fields& fields) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const auto& [key, value] : fields) {
        if (!out.empty())
            out += '&';
        for (const std::string* part : {&key, &value}) {
            for (unsigned char c : *part) {
                if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                    out += static_cast<char>(c);
                } else {
                    out += '%';
                    out += hex[c >> 4];
                    out += hex[c & 15];
                }
            }
            if (part == &key)
                out += '=';
        }
    }
    return out;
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

// A state upload of the game's form: the eleven scalars, then one group of seven per miner.
struct MinerLine {
    std::string type;
    int rigs = 1;
    bool isAuto = false;
};

inline Fields StateForm(double btcCoof, int btcMagnitude, int eventId, const std::vector<MinerLine>& miners,
                        double leaderboardCoof = 1.5, int leaderboardMagnitude = 1) {
    auto number = [](double v) {
        std::string text = std::to_string(v);
        return text;
    };
    Fields form = {{"state[btc_coof]", number(btcCoof)},
                   {"state[btc_magnitude]", std::to_string(btcMagnitude)},
                   {"state[usd_coof]", "12.5"},
                   {"state[usd_magnitude]", "1"},
                   {"state[lifetime_btc_coof]", "3.25"},
                   {"state[lifetime_btc_magnitude]", "2"},
                   {"state[leaderboard_btc_coof]", number(leaderboardCoof)},
                   {"state[leaderboard_btc_magnitude]", std::to_string(leaderboardMagnitude)},
                   {"state[investors_coof]", "0.0"},
                   {"state[investors_magnitude]", "0"},
                   {"state[event_id]", std::to_string(eventId)}};
    int position = 0;
    for (const auto& miner : miners) {
        form.emplace_back("state[miners][][miner_type]", miner.type);
        form.emplace_back("state[miners][][is_active]", "true");
        form.emplace_back("state[miners][][rig_count]", std::to_string(miner.rigs));
        form.emplace_back("state[miners][][level]", "0");
        form.emplace_back("state[miners][][is_auto]", miner.isAuto ? "true" : "false");
        form.emplace_back("state[miners][][started_at]", "0");
        form.emplace_back("state[miners][][position]", std::to_string(position++));
    }
    return form;
}

class ServerFixture : public ::testing::Test {
protected:
    static constexpr std::int64_t StartTime = 1700000000; // 2023-11-14 22:13:20 UTC

    // Tests may change the configuration before StartServer().
    ServerConfig config = [] {
        ServerConfig loaded = ServerConfig::Load(ServerConfig::DefaultFile());
        loaded.contest.autoSchedule = false;
        return loaded;
    }();
    std::shared_ptr<ManualServerClock> clock = std::make_shared<ManualServerClock>(StartTime);
    std::filesystem::path folder;
    std::unique_ptr<DevServer> server;

    void SetUp() override {
        std::random_device random;
        folder = std::filesystem::temp_directory_path() / ("idlerig-server-test-" + std::to_string(random()));
        std::filesystem::create_directories(folder);
    }

    void TearDown() override {
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string DatabasePath() const { return (folder / "devserver.sqlite3").string(); }

    void StartServer() {
        server = std::make_unique<DevServer>(config, DatabasePath(), clock);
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

    std::int64_t Count(const char* sql) {
        auto connection = Store().database.Acquire();
        auto statement = connection->Prepare(sql);
        return statement.Step() ? statement.Int(0) : -1;
    }
};

} // namespace idlerig::devserver::test
