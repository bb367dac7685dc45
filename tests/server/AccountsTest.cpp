/*
 * Drives the account side of the server over HTTP: bearer-token checks, sign-in, token expiry,
 * bans, hostile text, server time and unknown addresses. Each test starts with a running server
 * from SetUp, signs in for a token and sends calls with it, then often reads the database
 * directly, so that a refusal which still wrote a row would fail. Time comes from the fixture's
 * clock, which moves when a test advances it, so expiry can be checked to the second. Bans are set
 * through the Admin class on the same store while the server keeps running.
 */
#include "ServerFixture.h"

#include "server/Admin.h"
#include "server/Crypto.h"

#include <algorithm>
#include <sstream>

namespace idlerig::devserver::test {
namespace {

class AccountsTest : public ServerFixture {
protected:
    // The server is already running when a test body begins. A test that needs other settings must
    // drop it, change config and start it again, as the token lifetime test does.
    void SetUp() override {
        ServerFixture::SetUp();
        StartServer();
    }
};

// One call to try. The test picks the client call from the method text and sends whatever is
// neither GET nor PUT as a POST.
struct Route {
    const char* method;
    const char* path;
};

// Every route that needs a bearer token.
const Route AuthorizedRoutes[] = {
    {"GET", "/api/v2/users/me"},
    {"GET", "/api/v2/users/default/state"},
    {"PUT", "/api/v2/users/default/state"},
    {"GET", "/api/v2/market/android"},
    {"POST", "/api/v2/market/android/buy_product"},
    {"POST", "/api/v2/market/buy_booster/11"},
    {"POST", "/api/v2/users/use_booster/1"},
    {"POST", "/api/v2/users/use_ads_booster"},
    {"POST", "/api/v2/users/click_booster_cooldown"},
    {"POST", "/api/v2/events/join"},
    {"POST", "/api/v2/states/default/switch"},
    {"POST", "/api/v2/events/claim_reward"},
    {"GET", "/api/v2/events/leaderboards"},
    {"GET", "/api/v2/banners/get"},
    {"POST", "/api/v2/banners/click"},
    {"POST", "/api/v2/banners/show"},
    {"POST", "/api/v2/devices/create"},
};

// Tries 17 routes with 6 bad sets of headers, 102 requests in all, and looks at the tables only
// after the last one, so a single request that slipped through shows up there.
TEST_F(AccountsTest, EveryAuthorizedRouteRefusesAMissingMalformedOrUnknownTokenAndStoresNothing) {
    const std::string valid = SignIn("device-a");
    // The account gets gems so that a purchase let through by mistake has something to spend,
    // which the balance check at the end would reveal.
    GrantGems(UserId(valid), 500);
    // One form holds the fields of several routes, so the same body can go with each POST and PUT
    // and a refusal is not owed to an empty request.
    const Fields form = {{"booster_type", "multiplier"},
                         {"id", "1"},
                         {"device[token]", "push"},
                         {"game_type", "regular"},
                         {"start", "2023-11-14 22:13:20"}};
    // From no header at all to a nearly right one. The random token has the form of a real one but
    // was never handed out, so it must fail on lookup and not on its shape.
    const std::vector<httplib::Headers> badHeaders = {
        {},
        {{"Authorization", "Bearer "}},
        {{"Authorization", "Bearer " + crypto::RandomToken()}},
        {{"Authorization", valid}},                   // no scheme
        {{"Authorization", "Basic " + valid}},        // another scheme
        {{"Authorization", "Bearer " + valid + "x"}}, // altered token
    };
    for (const auto& route : AuthorizedRoutes) {
        for (const auto& headers : badHeaders) {
            auto client = Client();
            // The method is a const char*, so it is wrapped in a std::string to compare the text;
            // a bare == would compare pointers.
            const std::string body = std::string(route.method) == "GET" ? "" : EncodeForm(form);
            httplib::Result result =
                std::string(route.method) == "GET" ? client.Get(route.path, headers)
                : std::string(route.method) == "PUT"
                    ? client.Put(route.path, headers, body, "application/x-www-form-urlencoded")
                    : client.Post(route.path, headers, body, "application/x-www-form-urlencoded");
            const Reply reply = From(result);
            EXPECT_EQ(reply.status, 401) << route.method << " " << route.path;
            EXPECT_EQ(reply.ErrorType(), "unauthorized") << route.path << ": " << reply.body;
        }
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM owned_boosters"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM devices"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM states"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM event_participants"), 0);
    // This adds up two counters instead of counting rows, because banners come from the
    // configuration and have a row before any call is made.
    EXPECT_EQ(Count("SELECT views + clicks FROM banners"), 0);
    // The untouched token still works and the balance is whole, so the 401 answers came from the
    // headers and not from a broken account.
    EXPECT_EQ(Get("/api/v2/users/me", valid).Json()["user"]["points"], 500);
}

// Three sign-ins on two devices: device-a twice and device-b once must leave 2 users and 3 tokens.
TEST_F(AccountsTest, FirstSignInMakesTheUserLaterOnesReuseItWithNewTokensStoredOnlyAsHashes) {
    const Reply first = Post("/api/v2/users/sign_in", "", SignInForm("device-a"));
    ASSERT_EQ(first.status, 200) << first.body;
    const json signIn = first.Json();
    const std::string firstToken = signIn["access_token"];
    EXPECT_EQ(firstToken.size(), 43u);
    EXPECT_EQ(signIn["user"]["device_uuid"], "device-a");
    EXPECT_EQ(signIn["user"]["current_state_name"], "default");
    // The settings are compared with the fixture's config and not with literals, so changing a
    // default there does not break this test.
    EXPECT_EQ(signIn["app_version"], config.appVersion);
    EXPECT_EQ(signIn["click_booster_cooldown"], config.clickBooster.cooldown);
    EXPECT_EQ(signIn["event_click_booster_multiplier"], config.eventClickBooster.multiplier);
    EXPECT_EQ(signIn["investors_divider_power"], config.investors.dividerPower);
    EXPECT_EQ(signIn["banner"]["image"], config.banners.front().image);

    const std::string secondToken = SignIn("device-a");
    EXPECT_NE(secondToken, firstToken);
    EXPECT_EQ(UserId(firstToken), UserId(secondToken));
    EXPECT_NE(UserId(SignIn("device-b")), UserId(firstToken));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM users"), 2);

    auto connection = Store().database.Acquire();
    auto tokens = connection->Prepare("SELECT token_hash FROM tokens");
    std::vector<std::string> stored;
    while (tokens.Step())
        stored.push_back(tokens.Text(0));
    EXPECT_EQ(stored.size(), 3u);
    for (const auto& hash : stored)
        EXPECT_NE(hash, firstToken);
    // The query has no ORDER BY, so the first token's hash may be in any row and the whole list is
    // searched for it.
    EXPECT_NE(std::find(stored.begin(), stored.end(), crypto::Sha256Hex(firstToken)), stored.end());
}

// A token lives for the configured time from its sign-in; then every authorized call answers 401
// unauthorized (the game signs in again at its next start) and a new sign-in works at once.
TEST_F(AccountsTest, ATokenExpiresAfterItsConfiguredLifetime) {
    // SetUp has already started a server with the default lifetime, so that one is dropped before
    // the setting changes and a new one starts with it.
    server.reset();
    config.tokenLifetimeSeconds = 3600;
    StartServer();
    const std::string early = SignIn("device-a");
    clock->Advance(1800);
    const std::string later = SignIn("device-a");
    // With a lifetime of 3600 the early token is now 1800 + 1799 = 3599 seconds old and still
    // works. One more second makes it 3600 and it is refused, so the last valid second is 3599.
    // The later token is then 1800 seconds old and lives on.
    clock->Advance(1799);
    EXPECT_EQ(Get("/api/v2/users/me", early).status, 200);
    clock->Advance(1);
    const Reply expired = Get("/api/v2/users/me", early);
    EXPECT_EQ(expired.status, 401) << expired.body;
    EXPECT_EQ(expired.ErrorType(), "unauthorized");
    EXPECT_EQ(Get("/api/v2/users/me", later).status, 200);
    // This is the third token issued. With the early one gone, the later one and this one make the
    // 2 rows counted below.
    EXPECT_EQ(Get("/api/v2/users/me", SignIn("device-a")).status, 200);
    // The sign-in dropped the expired token.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tokens"), 2);
}

// Eight threads may all find that the device has no user yet. Those that lose the race must go on
// with the winner's user instead of failing, hence eight answers of 200, one user and a token for
// each sign-in.
TEST_F(AccountsTest, FirstSignInsOfOneDeviceAtOnceMakeOneUser) {
    OpenConnections(8);
    const auto statuses =
        Race(8, [&] { return Post("/api/v2/users/sign_in", "", SignInForm("device-new")); });
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 8);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM users"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tokens"), 8);
}

TEST_F(AccountsTest, RefusedSignInsStoreNothing) {
    // One refused form with the status and error type it must get; the name only labels a failure.
    struct Case {
        const char* name;
        Fields form;
        int status;
        const char* type;
    };
    const auto& client = config.clients.front();
    // Apart from the case without credentials, each form has a single fault and is otherwise
    // valid, so the expected error can come from that fault alone. Bad credentials give 401, a bad
    // device or platform 422.
    const Case cases[] = {
        {"wrong secret",
         {{"device_uuid", "d"},
          {"client_id", client.clientId},
          {"client_secret", "x"},
          {"platform", "android"}},
         401,
         "invalid_client"},
        {"wrong id",
         {{"device_uuid", "d"},
          {"client_id", "x"},
          {"client_secret", client.clientSecret},
          {"platform", "android"}},
         401,
         "invalid_client"},
        {"no credentials", {{"device_uuid", "d"}, {"platform", "android"}}, 401, "invalid_client"},
        {"no device",
         {{"client_id", client.clientId}, {"client_secret", client.clientSecret}, {"platform", "android"}},
         422,
         "invalid_field"},
        {"empty device",
         {{"device_uuid", ""},
          {"client_id", client.clientId},
          {"client_secret", client.clientSecret},
          {"platform", "android"}},
         422,
         "invalid_field"},
        {"device too long",
         {{"device_uuid", std::string(200, 'd')},
          {"client_id", client.clientId},
          {"client_secret", client.clientSecret},
          {"platform", "android"}},
         422,
         "invalid_field"},
        {"control character",
         {{"device_uuid", "a\nb"},
          {"client_id", client.clientId},
          {"client_secret", client.clientSecret},
          {"platform", "android"}},
         422,
         "invalid_field"},
        {"unknown platform",
         {{"device_uuid", "d"},
          {"client_id", client.clientId},
          {"client_secret", client.clientSecret},
          {"platform", "symbian"}},
         422,
         "invalid_field"},
    };
    for (const auto& c : cases) {
        const Reply reply = Post("/api/v2/users/sign_in", "", c.form);
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
        EXPECT_EQ(reply.ErrorType(), c.type) << c.name;
        // A reply that is not JSON makes parse throw, which fails the test, so refusals must
        // always carry the error body.
        const json body = json::parse(reply.body);
        EXPECT_TRUE(body.contains("reason") && body.contains("message") && body["error"].contains("message"))
            << c.name;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM users"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tokens"), 0);
    // An empty form lacks the device as well as the credentials, and the 401 shows that the
    // credentials are judged first.
    EXPECT_EQ(Post("/api/v2/users/sign_in", "", {}).status, 401);
}

// The same token is used throughout: a ban is looked up on each call and does not delete the
// token, so lifting the ban makes the token work again without a new sign-in.
TEST_F(AccountsTest, BannedUsersAndCountriesAreRefusedAtSignInAndOnEveryCall) {
    const std::string token = SignIn("device-a");
    const std::int64_t id = UserId(token);
    std::ostringstream out;
    // Admin writes to the store behind the running server, so its changes have to show in the very
    // next request without a restart.
    Admin admin(Store(), out);

    admin.SetBanned(id, true);
    EXPECT_EQ(Post("/api/v2/users/sign_in", "", SignInForm("device-a")).ErrorType(), "banned_user");
    const Reply me = Get("/api/v2/users/me", token);
    EXPECT_EQ(me.status, 422);
    EXPECT_EQ(me.ErrorType(), "banned_user");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tokens"), 1); // the refused sign-in handed out no token

    admin.SetBanned(id, false);
    EXPECT_EQ(Get("/api/v2/users/me", token).status, 200);

    // The user is moved to the country before the country is banned; the user's own ban is already
    // lifted, so the next refusal can only come from the country.
    admin.SetCountry(id, "XX");
    admin.SetCountryBanned("XX", true);
    EXPECT_EQ(Get("/api/v2/users/me", token).ErrorType(), "banned_country");
    EXPECT_EQ(Post("/api/v2/users/sign_in", "", SignInForm("device-a")).ErrorType(), "banned_country");
    EXPECT_EQ(Get("/api/v2/users/me", SignIn("device-b")).status, 200); // other countries still play
    admin.SetCountryBanned("XX", false);
    EXPECT_EQ(Get("/api/v2/users/me", token).status, 200);
}

// The texts would end a quoted string and start a new statement if they were pasted into SQL. They
// must come back unchanged, and the row counts show that no DROP or DELETE inside them ran.
TEST_F(AccountsTest, FieldValuesThatLookLikeSqlAreStoredAsPlainText) {
    const std::string device = "x'); DROP TABLE users; --";
    const std::string username = "Robert'); DELETE FROM tokens WHERE ('1'='1";
    Fields form = SignInForm(device);
    form.emplace_back("social_id", "1 OR 1=1");
    form.emplace_back("username", username);
    const Reply signIn = Post("/api/v2/users/sign_in", "", form);
    ASSERT_EQ(signIn.status, 200) << signIn.body;
    const std::string token = signIn.Json()["access_token"];

    const json user = Get("/api/v2/users/me", token).Json()["user"];
    EXPECT_EQ(user["device_uuid"], device);
    EXPECT_EQ(user["username"], username);
    const std::string pushToken = "'; DELETE FROM devices; SELECT '";
    EXPECT_EQ(Post("/api/v2/devices/create", token, {{"device[token]", pushToken}}).status, 200);

    auto connection = Store().database.Acquire();
    // The push token is read from the table itself, so the comparison covers what was stored and
    // not what a reply made of it.
    auto device_row = connection->Prepare("SELECT token FROM devices");
    ASSERT_TRUE(device_row.Step());
    EXPECT_EQ(device_row.Text(0), pushToken);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM users"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tokens"), 1);
    EXPECT_EQ(SignIn(device).empty(), false); // the same text finds the same user again
    EXPECT_EQ(Count("SELECT COUNT(*) FROM users"), 1);
}

// No token is sent, and the time must match the fixture's clock exactly, before and after a jump
// of 90 seconds.
TEST_F(AccountsTest, ServerTimeIsPublicAndFollowsTheClock) {
    EXPECT_EQ(Get("/api/v2/users/server_time").Json()["time"], StartTime);
    clock->Advance(90);
    EXPECT_EQ(Get("/api/v2/users/server_time").Json()["time"], StartTime + 90);
}

TEST_F(AccountsTest, UnknownAddressesAnswerAnErrorBody) {
    // A valid token is sent so that the 404 cannot be confused with the 401 for a missing one.
    const Reply reply = Get("/api/v2/nothing/here", SignIn("device-a"));
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.ErrorType(), "not_found");
}

} // namespace
} // namespace idlerig::devserver::test
