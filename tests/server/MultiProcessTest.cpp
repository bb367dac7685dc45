// Several idlerig-devserver processes on one database, as behind a load balancer: every request goes
// to one of them at random. What one process changes the others see at once, and what players race
// for (their gems, a receipt, a contest's end and its rewards) is decided once, by the database.

#include "ServerFixture.h"
#include "ServerProgram.h"

#include "TestPaths.h"
#include "server/CalendarTime.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace idlerig::devserver::test {
namespace {

namespace fs = std::filesystem;

// Runs real server processes against one temporary database and checks their HTTP replies against
// rows read straight from that database. SetUp writes the configuration and the store's public key
// to a folder of its own; StartServers launches the processes from them, collects their ports and
// opens the test's own store. Send, SignIn and Count therefore work only after StartServers, while
// Admin needs just the configuration file and the database. AllAtOnce releases a batch of requests
// together to provoke races, and the tests then compare what was accepted with what was stored.
class MultiProcessTest : public ::testing::Test {
protected:
    static constexpr int Players = 12;

    void SetUp() override {
        std::random_device random;
        folder = fs::temp_directory_path() / ("idlerig-multi-process-" + std::to_string(random()));
        fs::create_directories(folder);
        database = std::make_unique<TestDatabase>(folder);

        // The shipped configuration with its paths made absolute, and a contest scheduled to run now
        // (the first request of any process starts it).
        const fs::path source = idlerig::SourceDir();
        auto json = nlohmann::json::parse(std::ifstream(SourceConfigFile()));
        json["game_config"]["path"] = (source / "config" / "idlerig.json").string();
        json["assets_dir"] = (source / "server" / "assets").string();
        json["threads"] = 4;
        json["contest"]["auto_schedule"] = true;
        // Opening at now - 60 and lasting 3600 seconds, the contest is already running and stays
        // open for the whole test unless the test ends it. With a period of 86400 seconds the next
        // start is about a day away, so no second contest disturbs the row counts.
        json["contest"]["first_start"] = FormatDateTime(SystemServerClock().Now() - 60);
        json["contest"]["period_seconds"] = 86400;
        json["contest"]["duration_seconds"] = 3600;
        configFile = folder / "devserver.json";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file, so the Load below and the server processes read it complete.
        std::ofstream(configFile) << json.dump(2);
        // The processes get only the public half; the test keeps the key pair and signs its
        // receipts with it.
        std::ofstream(folder / "store_public_key.pem") << storeKey->PublicKeyPem();
        config = ServerConfig::Load(configFile);
    }

    // The processes and the test's store go before the database they use, and the folder goes last
    // because the files they were started with lie in it.
    void TearDown() override {
        servers.clear();
        store.reset();
        database.reset();
        // With an error code remove_all reports a failure instead of throwing, so a leftover file
        // doesn't fail the test.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Starts the processes at once (they race to set up the schema), then the test's own view of the
    // database.
    void StartServers(int count) {
        // Port 0 lets the system pick a free port for each process, so they never compete for one;
        // the number is read back from the output below.
        for (int i = 0; i < count; ++i)
            servers.push_back(std::make_unique<Program>(std::vector<std::string>{
                idlerig::DevServerProgram(), "--config", configFile.string(), "--db", database->Address(),
                "--store-public-key", (folder / "store_public_key.pem").string(), "--port", "0"}));
        const std::string listening = "listening on http://127.0.0.1:";
        // Ports are added in the order of the servers, so ports[i] belongs to servers[i], which
        // the index given to Send relies on. The stoi call reads the digits after the marker and
        // stops at the first other character.
        for (const auto& server : servers) {
            ASSERT_TRUE(server->WaitForOutput(" (configuration")) << server->Output();
            const auto at = server->Output().find(listening);
            ASSERT_NE(at, std::string::npos) << server->Output();
            ports.push_back(std::stoi(server->Output().substr(at + listening.size())));
        }
        // Opened once every process is listening, so the schema race stays among the processes
        // alone.
        store =
            std::make_unique<GameStore>(config, database->Address(), std::make_shared<SystemServerClock>());
    }

    // Runs an admin command on the shared database and returns what it printed.
    std::string Admin(std::vector<std::string> command) {
        // The options come before the word "admin" and the command after it: {"ban", "--user",
        // "7"} ends the line as "admin ban --user 7".
        std::vector<std::string> args = {idlerig::DevServerProgram(), "--config", configFile.string(), "--db",
                                         database->Address(),         "admin"};
        args.insert(args.end(), command.begin(), command.end());
        // The command is a process of its own and has exited when Wait returns, so a request sent
        // afterwards must already see its change.
        Program admin(args);
        EXPECT_EQ(admin.Wait(), 0) << admin.Output();
        return admin.Output();
    }

    // Sends a request to the server process `index`, or to any of them at random.
    Reply Send(const std::string& method, const std::string& path, const std::string& token = {},
               const Fields& form = {}, int index = -1) {
        // Send runs on many threads at once and a generator may not be shared between them without
        // a lock, so each thread seeds its own.
        thread_local std::mt19937 random{std::random_device{}()};
        // Both bounds of the distribution are inclusive, hence the - 1: three ports give an index
        // from 0 to 2.
        if (index < 0)
            index = std::uniform_int_distribution<int>(0, static_cast<int>(ports.size()) - 1)(random);
        httplib::Client client("127.0.0.1", ports[static_cast<std::size_t>(index)]);
        // A fresh client without keep-alive opens a connection for each request, so nothing ties a
        // player to one process.
        client.set_keep_alive(false);
        httplib::Headers headers;
        if (!token.empty())
            headers.emplace("Authorization", "Bearer " + token);
        const std::string body = EncodeForm(form);
        const auto result = method == "GET" ? client.Get(path, headers)
                            : method == "PUT"
                                ? client.Put(path, headers, body, "application/x-www-form-urlencoded")
                                : client.Post(path, headers, body, "application/x-www-form-urlencoded");
        // A failed connection becomes status -1 with the reason as its body, so the caller's
        // status check fails and prints it, on the test's main thread rather than on a worker.
        if (!result)
            return {-1, "transport error " + httplib::to_string(result.error())};
        return {result->status, result->body};
    }

    // Returns an empty token when the sign-in fails; Send then leaves out the Authorization
    // header.
    std::string SignIn(const std::string& device, int index = -1) {
        const auto& client = config.clients.front();
        const Reply reply = Send("POST", "/api/v2/users/sign_in", "",
                                 {{"device_uuid", device},
                                  {"client_id", client.clientId},
                                  {"client_secret", client.clientSecret},
                                  {"platform", "android"}},
                                 index);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.status == 200 ? reply.Json()["access_token"].get<std::string>() : std::string();
    }

    // Runs every request at once, each on a thread of its own; the replies in the requests' order.
    static std::vector<Reply> AllAtOnce(const std::vector<std::function<Reply()>>& requests) {
        // Sized before the threads start, so each one writes only its own element and needs no
        // lock.
        std::vector<Reply> replies(requests.size());
        std::atomic<std::size_t> ready = 0;
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < requests.size(); ++i)
            threads.emplace_back([&, i] {
                ++ready;
                // Each thread counts itself in and then waits for the rest, so the last one to
                // start releases them all and slow thread creation doesn't spread the requests
                // out.
                while (ready < requests.size())
                    std::this_thread::yield();
                replies[i] = requests[i]();
            });
        // Joining makes the replies complete and keeps the locals the threads hold by reference
        // alive until they are done.
        for (auto& thread : threads)
            thread.join();
        return replies;
    }

    // The number a counting statement finds, with its parameter bound when it has one.
    std::int64_t Count(const std::string& sql, std::optional<std::int64_t> parameter = std::nullopt) {
        auto connection = store->database.Acquire();
        auto statement = connection->Prepare(sql);
        if (parameter)
            statement.Bind(1, *parameter);
        // A statement without a row gives -1, which no real count can equal.
        return statement.Step() ? statement.Int(0) : -1;
    }

    // Made together with the fixture object, so it exists before SetUp writes its public half.
    std::shared_ptr<const SimulatedStoreKey> storeKey = SimulatedStoreKey::Generate();
    fs::path folder;
    fs::path configFile;
    std::unique_ptr<TestDatabase> database;
    ServerConfig config;
    std::unique_ptr<GameStore> store; // the test's own view of the shared database
    std::vector<std::unique_ptr<Program>> servers;
    std::vector<int> ports;
};

// Which player or process wins a race can't be known beforehand, so the test tallies the accepted
// replies per player and kind and checks the database against that tally.
TEST_F(MultiProcessTest, RacingPlayersOnThreeProcessesSpendNothingTwiceLoseNothingAndGetEveryRewardOnce) {
    StartServers(3);
    std::vector<std::string> tokens;
    for (int i = 0; i < Players; ++i)
        tokens.push_back(SignIn("player-" + std::to_string(i)));

    // Every process finds the scheduled contest due with the first requests; one of them starts it.
    std::vector<std::function<Reply()>> looks;
    for (const auto& token : tokens)
        looks.push_back([&, token] { return Send("GET", "/api/v2/users/me", token); });
    std::vector<std::int64_t> ids;
    std::set<std::int64_t> contests;
    for (const auto& reply : AllAtOnce(looks)) {
        ASSERT_EQ(reply.status, 200) << reply.body;
        // The replies keep the order of the tokens, so ids[i] is the account of player i.
        ids.push_back(reply.Json()["user"]["id"]);
        contests.insert(reply.Json()["current_event"]["id"].get<std::int64_t>());
    }
    ASSERT_EQ(contests.size(), 1u);
    // The replies could agree on one contest while a second row lay unused in the table, so the
    // rows are counted too.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM events"), 1);
    const std::int64_t contest = *contests.begin();

    // Everyone joins and plays; player i has mined i + 1 thousand BTC, so the last one comes first.
    const std::string contestPath = "/api/v2/users/" + std::to_string(contest) + "/state";
    std::vector<std::function<Reply()>> plays;
    // The index is captured by value because the requests run after the loop, when its variable is
    // gone.
    for (int i = 0; i < Players; ++i)
        plays.push_back([&, i] {
            const Reply joined = Send("POST", "/api/v2/events/join", tokens[static_cast<std::size_t>(i)]);
            if (joined.status != 200)
                return joined;
            // This may reach another process than the join did, so the join must already be
            // visible there. Scores differ for each player, which leaves no ties: player 0 scores
            // 1 and player 11 scores 12.
            return Send("PUT", contestPath, tokens[static_cast<std::size_t>(i)],
                        GameSave(static_cast<std::int32_t>(contest))
                            .Leaderboard(static_cast<float>(i + 1), 1)
                            .Form());
        });
    for (const auto& reply : AllAtOnce(plays))
        ASSERT_EQ(reply.status, 200) << reply.body;

    const BoosterKind& offer = config.boosters.front();
    const GemPack& pack = config.products.front();
    // Three and a half prices: at a price of 100 this is 350, enough for three boosters with 50
    // left over.
    const std::int64_t gems = offer.points * 3 + offer.points / 2; // three boosters, whatever else happens
    for (const auto id : ids) {
        auto connection = store->database.Acquire();
        Transaction transaction(*connection);
        store->accounts.AddPointsLocked(*connection, id, gems);
        transaction.Commit();
    }

    // The contest's end comes while every player spends, replays receipts and claims through every
    // process at once: each process notices the end, and each claim first finishes a contest that is due.
    {
        // Only the end time is moved, to just before now. The status is left for a server process
        // to change, which the count of finished events checks later.
        auto connection = store->database.Acquire();
        auto end = connection->Prepare("UPDATE events SET finished_at = ? WHERE id = ?");
        end.Bind(1, SystemServerClock().Now() - 1).Bind(2, contest).Run();
    }
    enum Kind { Buy, OwnReceipt, SharedReceipt, Claim, Look };
    const std::string shared = StorePayload(storeKey.get(), pack.sku, "GPA.shared");
    std::vector<std::function<Reply()>> requests;
    // Filled in step with the requests, so sent[r] tells the player and kind behind replies[r].
    std::vector<std::pair<int, Kind>> sent;
    for (int i = 0; i < Players; ++i) {
        const std::string& token = tokens[static_cast<std::size_t>(i)];
        const std::string own = StorePayload(storeKey.get(), pack.sku, "GPA.player-" + std::to_string(i));
        auto add = [&](Kind kind, int times, std::function<Reply()> request) {
            for (int n = 0; n < times; ++n) {
                requests.push_back(request);
                sent.emplace_back(i, kind);
            }
        };
        // Six tries against gems for three, so some must be refused unless a receipt or a reward
        // adds enough first.
        add(Buy, 6, [&, token] {
            return Send("POST", "/api/v2/market/buy_booster/" + std::to_string(offer.id), token);
        });
        // The receipt is a local of this loop pass and must be copied; a reference would dangle by
        // the time the requests run.
        add(OwnReceipt, 4, [&, token, own] {
            return Send("POST", "/api/v2/market/android/buy_product", token,
                        {{"sku", pack.sku}, {"receipt", own}});
        });
        add(SharedReceipt, 1, [&, token] {
            return Send("POST", "/api/v2/market/android/buy_product", token,
                        {{"sku", pack.sku}, {"receipt", shared}});
        });
        add(Claim, 3, [&, token] { return Send("POST", "/api/v2/events/claim_reward", token); });
        add(Look, 1, [&, token] { return Send("GET", "/api/v2/users/me", token); });
    }
    // Each player sends 6 + 4 + 1 + 3 + 1 = 15 requests, so 12 players make 180 threads.
    const auto replies = AllAtOnce(requests);

    std::map<std::pair<int, Kind>, int> accepted;
    for (std::size_t r = 0; r < replies.size(); ++r) {
        // A lost race is answered with 422 and is expected; anything else, a transport error's -1
        // included, stops the test.
        ASSERT_TRUE(replies[r].status == 200 || replies[r].status == 422) << replies[r].body;
        if (replies[r].status == 200)
            ++accepted[sent[r]];
    }
    // Looking up a missing pair gives 0, so a kind that was never accepted needs no special case.
    auto times = [&](int player, Kind kind) { return accepted[{player, kind}]; };
    int sharedAccepted = 0;
    for (int i = 0; i < Players; ++i)
        sharedAccepted += times(i, SharedReceipt);
    EXPECT_EQ(sharedAccepted, 1);
    // One receipt for each player plus the single shared one: 13 rows from 60 attempts.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM receipts"), Players + 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM events WHERE status = 'finished'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM event_participants WHERE is_claimed = 1 AND event_id = ?", contest),
              Players);

    for (int i = 0; i < Players; ++i) {
        SCOPED_TRACE("player " + std::to_string(i));
        const std::int64_t id = ids[static_cast<std::size_t>(i)];
        const int bought = times(i, Buy);
        EXPECT_EQ(times(i, OwnReceipt), 1);
        EXPECT_EQ(times(i, Claim), 1);
        // No upper bound is fixed, because gems from receipts and the reward may arrive in time to
        // pay for more than three.
        EXPECT_GE(bought, 3);

        auto connection = store->database.Acquire();
        const auto participant = store->contests.Participant(*connection, contest, id);
        ASSERT_TRUE(participant && participant->reward);
        // The highest score takes first place: player 11 comes 1st and player 0 comes 12th.
        EXPECT_EQ(participant->place, Players - i);
        const RewardBand& reward = *participant->reward;
        // Every gem accounted for: granted, bought in the store, won, and spent on what the player holds.
        const std::int64_t credited =
            gems + pack.points * (times(i, OwnReceipt) + times(i, SharedReceipt)) + reward.gems;
        // For example, 350 granted, 20 from one receipt and 30 won make 400; four boosters at 100
        // must then leave exactly 0. A purchase charged twice or a lost credit would break the
        // sum.
        EXPECT_EQ(store->accounts.Load(*connection, id).points, credited - offer.points * bought);
        // The fixed id must be the one that purchases of the first configured booster are stored
        // under, so reordering the configured boosters can break this check.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM owned_boosters WHERE catalogue_id = 11 AND user_id = ?", id),
                  bought);
        // This counts the boosters won as a reward, and adds up only while bought ones are stored
        // with another state.
        EXPECT_EQ(
            Count("SELECT COUNT(*) FROM owned_boosters WHERE state_name = 'default' AND user_id = ?", id),
            reward.oneDayTimeSkip + reward.fiveDayTimeSkip + reward.fiveXMultiplier);
    }
}

TEST_F(MultiProcessTest, ATokenABanAndAnAdminCommandTakeEffectInEveryProcess) {
    StartServers(3);
    // Process 0 issues the token and process 1 is the first to be asked with it, so it must be
    // known beyond the process that made it.
    const std::string token = SignIn("device-a", 0);
    const std::string id =
        std::to_string(Send("GET", "/api/v2/users/me", token, {}, 1).Json()["user"]["id"].get<int>());
    // Asks each process by its index instead of at random, so none can be missed; the 3 must match
    // the number started above.
    auto everywhere = [&](const std::string& path) {
        std::vector<Reply> replies;
        for (int server = 0; server < 3; ++server)
            replies.push_back(Send("GET", path, token, {}, server));
        return replies;
    };

    Admin({"ban", "--user", id});
    // No wait follows the command, so a process still answering from an older copy of the account
    // would fail here.
    for (const auto& reply : everywhere("/api/v2/users/me"))
        EXPECT_EQ(reply.ErrorType(), "banned_user") << reply.body;
    Admin({"unban", "--user", id});
    Admin({"grant-gems", "--user", id, "--amount", "75"});
    Admin({"contest-start", "--duration", "600"});
    std::set<std::int64_t> contests;
    for (const auto& reply : everywhere("/api/v2/users/me")) {
        ASSERT_EQ(reply.status, 200) << reply.body;
        // Exactly 75 also requires that the new account held no gems before and that the grant was
        // applied once.
        EXPECT_EQ(reply.Json()["user"]["points"], 75);
        EXPECT_EQ(reply.Json()["current_event"]["status"], "active");
        contests.insert(reply.Json()["current_event"]["id"].get<std::int64_t>());
    }
    EXPECT_EQ(contests.size(), 1u);
    EXPECT_NE(Admin({"users"}).find("device-a"), std::string::npos);
}

} // namespace
} // namespace idlerig::devserver::test
