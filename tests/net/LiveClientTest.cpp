// The client over the real HTTP transport against the development server and scripted peers.

#include "LivePeers.h"
#include "NetFixture.h"

#include "engine/ServerTime.h"
#include "net/FCMHelper.h"
#include "net/GlobalConstant.h"
#include "net/SimulatedPushSdk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace idlerig::testing {
namespace {

// The client on the libcurl transport; frames are stepped until an answer has come.
class LiveClient {
public:
    // The token and device are passed as lambdas, so a test can change these fields between calls
    // and later requests pick up the new values. The lambdas capture this, so the object has to
    // stay where it was built.
    explicit LiveClient(EnvironmentSettings environment, double totalTimeoutSeconds = 2.0)
        : transport(loop, CurlHttpTransport::Settings{0.3, totalTimeoutSeconds, 16}),
          api(loop, transport, gamesSignIn,
              {std::move(environment), "0.1.0", [this] { return token; }, [this] { return device; }}) {
        gamesSignIn.GetSettings().answerDelaySeconds = 0.05;
        gamesSignIn.GetSettings().outcome = SimulatedGamesSignInService::Outcome::Unusable;
        api.Start();
    }

    // Steps frames until `done` holds or `seconds` of real time have passed; true when it held.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 10) {
        // The limit is measured in real time because answers arrive over real sockets, while the
        // loop is stepped by a fixed 0.01 however long a pass takes. The condition is tested
        // before the deadline, so one that already holds returns true without stepping a frame.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            loop.StepFrame(0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // For requests that may end without calling anything back. It gives up after the default 10
    // seconds and drops the result, so a stall shows only in what the caller checks next.
    void PumpUntilIdle() {
        PumpUntil([this] { return transport.InFlight() == 0; });
    }

    // Runs a whole sign-in and returns the reply, or null when it was refused or no answer came.
    // On refusal the details are left in error. The callbacks write to locals by reference, so the
    // frames are pumped here before those locals go out of scope.
    std::shared_ptr<SignInResponse> SignIn() {
        std::shared_ptr<SignInResponse> reply;
        bool done = false;
        SimulatedSocialSdk sdk(loop.GetTimers(), {0.01, true, 0});
        // The SDK lives on the stack, so the shared_ptr gets a deleter that does nothing; the
        // default one would delete an object that was never allocated with new.
        FacebookManager facebook(std::shared_ptr<ISocialSdk>(&sdk, [](ISocialSdk*) {}), {});
        api.TryToSignIn(
            facebook, [&](std::shared_ptr<SignInResponse> r) { reply = r, done = true; },
            [&](const ErrorData& e) { error = e, done = true; });
        PumpUntil([&] { return done; });
        // Later requests read this field through the lambda given to api. A failed sign-in leaves
        // the previous token in place, which is why tests clear it themselves.
        if (reply)
            token = reply->access_token;
        return reply;
    }

    // The order of these members matters: loop takes clock, transport and gamesSignIn take loop,
    // and api takes all of the last three. Destruction runs the other way, so api goes before the
    // objects it was given.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    MainLoop loop{clock};
    CurlHttpTransport transport;
    SimulatedGamesSignInService gamesSignIn{loop.GetTimers()};
    // Empty until a sign-in succeeds; RepliesOfEveryKind checks that no Authorization header is
    // sent in that state.
    std::string token;
    std::string device = "live-device-0001";
    ApiInterface api;
    // Set by a refused SignIn and not cleared by a later successful one.
    std::optional<ErrorData> error;
};

// Builds an active miner and leaves position at its default; a test that cares about position sets
// it afterwards.
std::shared_ptr<MinerSaveInfo> Miner(const char* type, int rigs, int level, bool automatic, int started) {
    auto m = std::make_shared<MinerSaveInfo>();
    m->miner_type = type;
    m->is_active = true;
    m->rig_count = rigs;
    m->level = level;
    m->is_auto = automatic;
    m->started_at = started;
    return m;
}

// One server process serves the whole suite, so users and contests made by one test are still
// there for the next. Each test therefore signs in under its own device name.
class DevServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
#ifndef IDLERIG_HAS_DEVSERVER
        // Leaves server null, and SetUp then skips each test on its own.
        GTEST_SKIP() << "built without the development server";
#else
        server = new DevServerProcess();
#endif
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!server)
            GTEST_SKIP() << "no development server";
    }
    static EnvironmentSettings Environment() {
        auto env = TestEnvironment(server->BaseAddress()); // the repository's LocalHost credentials
        return env;
    }
    static inline DevServerProcess* server = nullptr;
};

TEST_F(DevServerTest, SignInThenStateRoundTrip) {
    LiveClient client(Environment());
    // Has to be set before SignIn, since the device name is what identifies the user to the
    // server.
    client.device = "round-trip-device";
    auto signIn = client.SignIn();
    ASSERT_TRUE(signIn) << (client.error ? client.error->Message : "no answer");
    EXPECT_FALSE(signIn->access_token.empty());
    ASSERT_TRUE(signIn->user);
    EXPECT_EQ(signIn->user->device_uuid, "round-trip-device");
    EXPECT_EQ(signIn->user->current_state_name, "default");
    EXPECT_EQ(signIn->app_version, GlobalConstant::APP_VERSION);

    std::shared_ptr<UserResponse> me;
    // No error callback is given, so a refusal would show up as PumpUntil returning false after 10
    // seconds.
    client.api.GetMe([&](auto r) { me = r; }, {});
    ASSERT_TRUE(client.PumpUntil([&] { return me != nullptr; }));
    ASSERT_TRUE(me->user);
    EXPECT_EQ(me->user->id, signIn->user->id);

    auto save = std::make_shared<PlayerSaveInfo>();
    // The fractions used here (12.25, 0.5, 999.5) are exact in binary, so a difference after
    // loading points to the transfer and not to rounding.
    save->btc_coof = 12.25F;
    save->btc_magnitude = 1;
    save->usd_coof = 0.5F;
    save->lifetime_btc_coof = 999.5F;
    save->lifetime_btc_magnitude = 2;
    save->miners = {Miner("Junkcoin", 30, 2, true, 1700000000), Miner("NEM", 5, 0, false, 0),
                    Miner("Komodo", 1, 1, false, 0)};
    // Positions 0, 1 and 2 follow the list order, which lets the checks below confirm both the
    // order and the stored position.
    for (int i = 0; i < 3; ++i)
        save->miners[static_cast<std::size_t>(i)]->position = i;
    bool saved = false;
    std::string failure;
    client.api.SavePlayersState(
        save, [&](const std::string&) { saved = true; }, [&](const std::string& e) { failure = e; });
    // Waiting for either outcome ends the wait at once on a refusal and lets the next assertion
    // print its text.
    ASSERT_TRUE(client.PumpUntil([&] { return saved || !failure.empty(); }));
    ASSERT_TRUE(saved) << failure;

    std::shared_ptr<PlayerSaveInfo> loaded;
    client.api.GetPlayerEventState(
        "default", [&](auto r) { loaded = r; }, [&](const std::string& e) { failure = e; });
    ASSERT_TRUE(client.PumpUntil([&] { return loaded || !failure.empty(); }));
    ASSERT_TRUE(loaded) << failure;
    EXPECT_FLOAT_EQ(loaded->btc_coof, 12.25F);
    EXPECT_EQ(loaded->btc_magnitude, 1);
    EXPECT_FLOAT_EQ(loaded->usd_coof, 0.5F);
    EXPECT_FLOAT_EQ(loaded->lifetime_btc_coof, 999.5F);
    EXPECT_EQ(loaded->lifetime_btc_magnitude, 2);
    EXPECT_GT(loaded->file_updated_time, 0);
    ASSERT_EQ(loaded->miners.size(), 3U);
    EXPECT_EQ(loaded->miners[0]->miner_type, "Junkcoin");
    EXPECT_EQ(loaded->miners[0]->rig_count, 30);
    EXPECT_EQ(loaded->miners[0]->level, 2);
    EXPECT_TRUE(loaded->miners[0]->is_auto);
    EXPECT_EQ(loaded->miners[0]->started_at, 1700000000);
    EXPECT_EQ(loaded->miners[1]->miner_type, "NEM");
    EXPECT_EQ(loaded->miners[2]->miner_type, "Komodo");
    EXPECT_EQ(loaded->miners[2]->position, 2);

    // Signing in again on the same device is the same user.
    client.token.clear();
    // With the token cleared, only the device name links this sign-in to the earlier user.
    auto again = client.SignIn();
    ASSERT_TRUE(again && again->user);
    EXPECT_EQ(again->user->id, signIn->user->id);
}

TEST_F(DevServerTest, ContestStateIsSavedAndLoadedUnderItsId) {
    // The contest has to be running before the client asks to join the current one.
    server->Admin({"contest-start"});
    LiveClient client(Environment());
    client.device = "contest-device";
    ASSERT_TRUE(client.SignIn());

    std::shared_ptr<UserResponse> joined;
    client.api.JoinCurrentEvent([&](auto r) { joined = r; }, {});
    ASSERT_TRUE(client.PumpUntil([&] { return joined != nullptr; }));
    ASSERT_TRUE(joined->current_event);
    EXPECT_TRUE(joined->current_event->is_joined);
    // The contest's number written as text doubles as the name of its saved state, in SwitchState
    // as well as in GetPlayerEventState.
    const auto id = std::to_string(joined->current_event->id);

    std::shared_ptr<UserResponse> switched;
    client.api.SwitchState(id, [&](auto r) { switched = r; }, {});
    ASSERT_TRUE(client.PumpUntil([&] { return switched != nullptr; }));
    ASSERT_TRUE(switched->user);
    EXPECT_EQ(switched->user->current_state_name, id);
    EXPECT_FALSE(switched->IsDefaultState());

    auto save = std::make_shared<PlayerSaveInfo>();
    // This id decides which state the save goes to; in RepliesOfEveryKind an event_id of 42 is
    // sent to /users/42/state.
    save->event_id = joined->current_event->id;
    save->leaderboard_btc_coof = 7.5F;
    save->miners = {Miner("Junkcoin", 3, 0, false, 0)};
    bool saved = false;
    client.api.SavePlayersState(save, [&](const std::string&) { saved = true; }, {});
    ASSERT_TRUE(client.PumpUntil([&] { return saved; }));

    std::shared_ptr<PlayerSaveInfo> contest, main;
    // Both states are loaded after the single save: 7.5 must be in the contest state, and the
    // default state must still show 0.
    client.api.GetPlayerEventState(id, [&](auto r) { contest = r; }, {});
    client.api.GetPlayerEventState("default", [&](auto r) { main = r; }, {});
    ASSERT_TRUE(client.PumpUntil([&] { return contest && main; }));
    EXPECT_EQ(contest->CurrentStateName(), id);
    EXPECT_FLOAT_EQ(contest->leaderboard_btc_coof, 7.5F);
    EXPECT_FLOAT_EQ(main->leaderboard_btc_coof, 0.0F);
}

TEST_F(DevServerTest, RefusalsArriveAsErrorData) {
    LiveClient client(Environment());
    client.device = "banned-device";
    // The first sign-in creates the user, whose id the ban below needs.
    auto signIn = client.SignIn();
    ASSERT_TRUE(signIn && signIn->user);

    // A token the server does not know.
    client.token = "not-a-token";
    std::optional<ErrorData> unauthorized;
    client.api.GetMe({}, [&](const ErrorData& e) { unauthorized = e; });
    ASSERT_TRUE(client.PumpUntil([&] { return unauthorized.has_value(); }));
    // Any 4xx status will do; the test does not fix which one the server picks for an unknown
    // token.
    EXPECT_GE(unauthorized->errorCode, 400);
    EXPECT_LT(unauthorized->errorCode, 500);
    EXPECT_EQ(unauthorized->ErrorType, ErrorType::something_wrong);
    // "Error undefined" is the text used when the body cannot be read as an error, as with the
    // HTML page in RepliesOfEveryKind.
    EXPECT_NE(unauthorized->Message, "Error undefined"); // the server's error body

    server->Admin({"ban", "--user", std::to_string(signIn->user->id)});
    client.token.clear();
    EXPECT_FALSE(client.SignIn());
    // The first sign-in succeeded and left error empty, so what is found here comes from the
    // banned attempt.
    ASSERT_TRUE(client.error);
    EXPECT_EQ(client.error->ErrorType, ErrorType::banned_user);

    // Wrong client credentials.
    auto env = Environment();
    // As long as the repository's own secret, so the refusal depends on the value and not on its
    // length.
    env.client_secret = std::string(43, 'x');
    // The environment is handed over at construction, so other credentials need a second client.
    LiveClient stranger(env);
    EXPECT_FALSE(stranger.SignIn());
    ASSERT_TRUE(stranger.error);
    EXPECT_EQ(stranger.error->errorCode, 401);
}

TEST_F(DevServerTest, PriceFeedAndPushToken) {
    LiveClient client(Environment());
    client.device = "feed-device";
    ASSERT_TRUE(client.SignIn());

    std::optional<double> rate;
    client.api.GetExchangeRate([&](double r) { rate = r; });
    // The server time is a global. It is set just for the call and is back at 0 before any frame
    // is pumped, so the requested range has to be worked out inside GetHistoryRates.
    ServerTime::UtcNowTotalSeconds = 1700000000;
    std::optional<std::vector<ChartCandleModel>> candles;
    client.api.GetHistoryRates([&](auto c) { candles = std::move(c); }, {});
    ServerTime::UtcNowTotalSeconds = 0;
    ASSERT_TRUE(client.PumpUntil([&] { return rate && candles; }));
    EXPECT_GT(*rate, 0);
    // Holds only if the rate already has float precision. The scripted price below shows the
    // effect: 43,250.17 arrives as 43250.171875.
    EXPECT_EQ(*rate, static_cast<double>(static_cast<float>(*rate)));
    ASSERT_FALSE(candles->empty());
    for (const auto& c : *candles) {
        EXPECT_GE(c.highPrice, c.lowPrice);
        // Eight days are 691200 seconds, so the oldest timestamp accepted is 1699308800.
        EXPECT_GE(c.timestamp, 1700000000 - 8 * 86400);
        EXPECT_LE(c.timestamp, 1700000000);
    }

    SimulatedPushSdk sdk({DependencyStatus::Available, "live-push-token-0001", false});
    FCMHelper fcm(client.api, sdk, client.loop, [] {});
    // Starts the chain that ends with the push token being sent through client.api; the pump below
    // waits for that send to be done.
    fcm.InitializeFirebase();
    ASSERT_TRUE(client.PumpUntil([&] { return fcm.deviceSendDone(); }));
}

// --- scripted peers for what the development server does not do ---

struct Recorded {
    // The server runs its handlers on its own threads, so handlers and test both take this lock
    // before touching the other fields.
    std::mutex mutex;
    httplib::Headers headers;
    std::string path;
    std::string body;
};

TEST(LiveStub, RepliesOfEveryKind) {
    // Declared before the stub so that it outlives the server whose handlers write to it.
    Recorded seen;
    StubServer stub([&](httplib::Server& s) {
        s.Get("/api/v2/users/server_time", [&](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(seen.mutex);
            seen.headers = req.headers;
            res.set_content(R"({"time":1700000000})", "application/json");
        });
        s.Get("/api/v2/users/me", [](const httplib::Request&, httplib::Response& res) {
            res.status = 422;
            res.set_content(
                R"({"reason":"banned","message":"banned","error":{"type":"BANNED_USER","message":"no"}})",
                "application/json");
        });
        s.Get("/api/v2/market/android", [](const httplib::Request&, httplib::Response& res) {
            // A body that is not JSON: the client must still report the status, with its fallback
            // message and the general error type.
            res.status = 500;
            res.set_content("<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html");
        });
        s.Get("/api/v2/banners/get",
              [](const httplib::Request&, httplib::Response& res) { res.status = 304; });
        s.Get("/api/v2/users/42/state", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                R"({"event_id":42,"file_updated_time":5,"miners":[{"miner_type":"Junkcoin","is_active":true}]})",
                "application/json");
        });
        s.Put("/api/v2/users/42/state", [&](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(seen.mutex);
            seen.path = req.path;
            seen.body = req.body;
            // An empty body is a valid answer to a save; the success callback is still expected.
            res.set_content("", "text/plain");
        });
    });
    LiveClient client(TestEnvironment(stub.BaseAddress()));

    std::shared_ptr<ServerTimeResponse> time;
    client.api.GetServerTime([&](auto r) { time = r; }, {});
    ASSERT_TRUE(client.PumpUntil([&] { return time != nullptr; }));
    EXPECT_EQ(time->time, 1700000000);
    {
        // The lock is held only for this block. If it were kept, the PUT handler further down
        // would block on it and the save would never be answered.
        std::lock_guard lock(seen.mutex);
        EXPECT_EQ(seen.headers.count("AppVersion"), 1U);
        EXPECT_EQ(seen.headers.find("AppVersion")->second, "0.1.0");
        EXPECT_EQ(seen.headers.count("Authorization"), 0U);
        // A GET carries no body, so it should not announce a content type either.
        EXPECT_EQ(seen.headers.count("Content-Type"), 0U);
    }

    std::optional<ErrorData> banned, broken;
    client.api.GetMe({}, [&](const ErrorData& e) { banned = e; });
    client.api.GetMarket({}, [&](const ErrorData& e) { broken = e; });
    bool notModified = false;
    // A 304 reaches the success callback with a null pointer. A reply with content would leave the
    // flag false and the wait would time out.
    client.api.GetBanner([&](std::shared_ptr<BannerResponse> r) { notModified = r == nullptr; }, {});
    // The three requests are under way together, and waiting for all of the flags makes the order
    // of the answers irrelevant.
    ASSERT_TRUE(client.PumpUntil([&] { return banned && broken && notModified; }));
    EXPECT_EQ(banned->errorCode, 422);
    EXPECT_EQ(banned->ErrorType, ErrorType::banned_user);
    EXPECT_EQ(broken->errorCode, 500);
    EXPECT_EQ(broken->ErrorType, ErrorType::something_wrong);
    EXPECT_EQ(broken->Message, "Error undefined");

    std::shared_ptr<PlayerSaveInfo> contest;
    client.api.GetPlayerEventState("42", [&](auto r) { contest = r; }, {});
    bool saved = false;
    auto save = std::make_shared<PlayerSaveInfo>();
    save->event_id = 42;
    save->miners = {Miner("Junkcoin", 1, 0, false, 0), Miner("NEM", 2, 0, false, 0),
                    Miner("Neo", 3, 0, false, 0)};
    client.api.SavePlayersState(save, [&](const std::string&) { saved = true; }, {});
    ASSERT_TRUE(client.PumpUntil([&] { return contest && saved; }));
    EXPECT_EQ(contest->event_id, 42);
    // Held to the end of the test. Being declared after the client and the stub, it is released
    // before either is destroyed.
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.path, "/api/v2/users/42/state");
    auto fields = DecodeForm(seen.body);
    // Eleven fields describe the player and seven each miner, which makes 11 + 3 * 7 = 32.
    ASSERT_EQ(fields.size(), 11U + 3U * 7U);
    // The key has empty brackets in place of an index, so only the order of the fields tells one
    // miner from the next. The first miner starts at 11 and the third at 11 + 2 * 7 = 25, where
    // its type "Neo" is expected.
    EXPECT_EQ(fields[11].first, "state[miners][][miner_type]");
    EXPECT_EQ(fields[25].second, "Neo");
}

TEST(LiveStub, ConnectionTimeOutLosesTheConnectionUnlessItIsThePriceHistory) {
    // Connections to this address are never accepted, so requests sent there run into the
    // connection time-out.
    UnacceptingSocket blackhole;
    StubServer stub([](httplib::Server& s) {
        s.Get("/v2/prices/BTC-USD/sell/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"data":{"amount":"43,250.17","base":"BTC","currency":"USD"}})",
                            "application/json");
        });
    });
    auto env = TestEnvironment(blackhole.BaseAddress());
    // Only the spot price is moved to the answering stub, so one client can see both a dead and a
    // working host.
    env.price_api_host = stub.BaseAddress();
    LiveClient client(env);
    std::vector<bool> statuses;
    auto watch =
        client.api.internetConnectionStatus().SubscribeToChanges([&](bool s) { statuses.push_back(s); });

    client.api.GetMe({}, {});
    client.PumpUntilIdle();
    // Exactly one entry: subscribing reports nothing by itself, and the failed request reports the
    // change to false.
    EXPECT_EQ(statuses, std::vector<bool>{false});

    std::optional<double> rate;
    client.api.GetExchangeRate([&](double r) { rate = r; });
    client.PumpUntilIdle();
    // The amount comes as text with a thousands separator. Floats between 32768 and 65536 are
    // 1/256 apart, so 43250.17 is rounded to 43250 + 44/256 = 43250.171875.
    EXPECT_EQ(rate, 43250.171875);
    // A single successful reply, even from another host, brings the status back to true.
    EXPECT_EQ(statuses, (std::vector<bool>{false, true}));

    client.api.GetHistoryRates({}, {});
    client.PumpUntilIdle();
    // The failed history request must add no entry; the status stays at the true left by the price
    // request.
    EXPECT_EQ(statuses, (std::vector<bool>{false, true}));
    EXPECT_TRUE(client.api.internetConnectionStatus().Value());
}

// A reply that does not come in time reaches no callback; the connection counts as too slow.
TEST(LiveStub, ProcessingTimeOutMarksTheConnectionLost) {
    // Written by the test and read on a server thread, hence atomic. It precedes the stub so that
    // a handler still running can read it.
    std::atomic<bool> release{false};
    StubServer stub([&](httplib::Server& s) {
        s.Get("/api/v2/events/leaderboards", [&](const httplib::Request&, httplib::Response& res) {
            // Holds the reply back for up to 300 * 10 ms = 3 seconds, far beyond the client's 0.3.
            // Setting release cuts the wait short, so shutting the stub down need not sit through
            // it.
            for (int i = 0; i < 300 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("{}", "application/json");
        });
    });
    LiveClient client(TestEnvironment(stub.BaseAddress()), 0.3);
    int notifications = 0;
    auto watch = client.api.internetConnectionStatus().SubscribeToChanges([&](bool) { ++notifications; });
    int calls = 0;
    // Both callbacks raise the same counter, so the expected 0 rules out an error report as well
    // as a reply.
    client.api.GetLeaderboard([&](auto) { ++calls; }, [&](auto&) { ++calls; });
    client.PumpUntilIdle();
    release = true;
    EXPECT_EQ(calls, 0);
    // One change from connected to lost; a second notification would mean that the same time-out
    // was reported twice.
    EXPECT_EQ(notifications, 1);
    EXPECT_FALSE(client.api.internetConnectionStatus().Value());
}

} // namespace
} // namespace idlerig::testing
