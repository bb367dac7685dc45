/*
 * Checks the HTTP client of the game end to end without a network. A test calls an operation on
 * the client, reads the request that the fake transport recorded, then ends that request by its
 * index with a chosen status, body or end state. What follows is observed from four sides: the
 * caller's callbacks, the connection status, the stream of unanswered requests, and the recorded
 * log lines and analytics events. Time passes only when a test steps the loop, which is how the
 * sign-in wait and the floor between requests are exercised. Because requests are indexed in the
 * order they were sent, an extra request early in a test shifts the later indexes.
 */
#include "NetFixture.h"

#include "engine/ServerTime.h"
#include "net/UtcDateText.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace idlerig::testing {
namespace {

using ApiInterfaceTest = NetFixture;

// Base address that the client also reports through MainUrl(). The price and candle addresses
// share the host but lack the /api/v2 part, so tests of those spell out the full address.
const std::string kMain = "http://127.0.0.1:3000/api/v2";

// None of these requests gets a reply: headers and body are fixed at the moment of sending, so the
// recorded request is enough.
TEST_F(ApiInterfaceTest, HeadersFollowAuthorizationAndMethod) {
    api.Get<ServerTimeResponse>(kMain + "/users/server_time", {}, {}, false);
    const auto& unauthorized = transport.Last();
    // The count matters as much as the content: a request sent without authorization carries the
    // version header and no empty Authorization header.
    ASSERT_EQ(unauthorized.headers.size(), 1U);
    EXPECT_EQ(unauthorized.headers[0], (std::pair<std::string, std::string>{"AppVersion", "0.1.0"}));
    EXPECT_TRUE(unauthorized.body.empty());

    api.Get<UserResponse>(kMain + "/users/me", {}, {}, true);
    // Authorization was asked for while the token is still empty. The header is sent all the same,
    // with nothing after "Bearer ".
    ASSERT_NE(FindHeader(transport.Last(), "Authorization"), nullptr);
    EXPECT_EQ(*FindHeader(transport.Last(), "Authorization"), "Bearer ");

    // The client already exists at this point, so the next check also shows that the token is read
    // for each request and not copied at construction.
    token = "tok-123456";
    // The field "b" comes before "a" to show that form order is kept and not sorted. The space and
    // the ampersand in "x y&z" would split or alter the field if the body were not escaped.
    api.Put<std::string>(kMain + "/users/default/state", Form{{"b", "2"}, {"a", "x y&z"}}, {}, {});
    const auto& put = transport.Last();
    EXPECT_EQ(put.method, HttpMethod::Put);
    EXPECT_EQ(*FindHeader(put, "Authorization"), "Bearer tok-123456");
    EXPECT_EQ(*FindHeader(put, "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(DecodeForm(put.body), (HttpFields{{"b", "2"}, {"a", "x y&z"}}));
}

// One reply of the game server and what the caller and the connection status see.
struct ReplyCase {
    // Also becomes the suffix of the generated test name, so it must be unique within the suite
    // and use only characters that GoogleTest accepts there.
    const char* name;
    long status;
    const char* body;
    // When success and failure are both false, the reply is expected to be reported once as
    // unanswered.
    bool success;          // onSuccess ran
    bool successWithValue; // ... with a parsed record
    bool failure;          // onFailure ran
    // Compared only when failure is true; the success rows leave it value-initialized.
    ErrorType errorType;
    const char* errorMessage; // "" = the body
    // Expected connection status after the reply. Each case starts from false, so false here means
    // the reply did not restore the connection.
    bool statusBecomesTrue;
};
// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const ReplyCase& c, std::ostream* out) {
    *out << c.name;
}

class ReplyHandling : public NetFixture, public ::testing::WithParamInterface<ReplyCase> {};

// Runs one row of the table: lose the connection, send a request, reply to it, then compare
// callbacks, status and the unanswered count with the row.
TEST_P(ReplyHandling, RoutesEachStatusToOneCallback) {
    const auto& c = GetParam();
    // Start from a lost connection so a success shows as the status coming back.
    api.Get<ServerTimeResponse>(kMain + "/users/server_time", {}, {}, false);
    // Index 0 is the server_time request just sent. Its timeout turns the status to false, which
    // the assertion below requires before the real case begins.
    transport.EndWith(0, HttpEndState::ConnectTimeout);
    ASSERT_FALSE(api.internetConnectionStatus().Value());

    // Two levels are needed: the optional tells whether onSuccess ran, and the pointer inside
    // tells whether it was given a record. An empty 200 body yields a set optional holding a null
    // pointer.
    std::optional<std::shared_ptr<UserResponse>> succeeded;
    std::optional<ErrorData> failed;
    int unanswered = 0;
    auto watch = api.UnansweredRequests().Subscribe([&](const UnansweredRequest&) { ++unanswered; });
    api.Get<UserResponse>(
        kMain + "/users/me", [&](std::shared_ptr<UserResponse> r) { succeeded = r; },
        [&](const ErrorData& e) { failed = e; }, true);
    // Index 1, because the request that timed out above still occupies index 0.
    transport.Reply(1, c.status, c.body);

    EXPECT_EQ(succeeded.has_value(), c.success);
    if (succeeded) {
        EXPECT_EQ(*succeeded != nullptr, c.successWithValue);
    }
    ASSERT_EQ(failed.has_value(), c.failure);
    if (failed) {
        EXPECT_EQ(failed->ErrorType, c.errorType);
        EXPECT_EQ(failed->errorCode, c.status);
        // An error body that can be read as JSON is handed on whole as the text, while an HTML or
        // empty body is replaced by a fixed text, which those rows spell out.
        EXPECT_EQ(failed->ToString(),
                  std::string(c.errorMessage).empty() ? std::string(c.body) : c.errorMessage);
    }
    EXPECT_EQ(api.internetConnectionStatus().Value(), c.statusBecomesTrue);
    // A reply that reaches neither callback is told, so a caller waiting for it can give up.
    EXPECT_EQ(unanswered, c.success || c.failure ? 0 : 1);
}

// The type is in capitals on purpose: it must still map to ErrorType::banned_user. The log test
// reuses this body to check that it is written out in full.
const char* kBanned = R"({"reason":"x","message":"no","error":{"type":"BANNED_USER","message":"banned"}})";

// The rows mark the borders between outcomes. 200, 201 and 304 count as success, but 302 is a
// failure. A blank body succeeds without a record, whereas "{}" gives one. A success status with a
// body that does not fit the record reaches neither callback and leaves the status false. An
// unknown or absent error type falls back to something_wrong.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ReplyHandling,
    ::testing::Values(
        ReplyCase{"ok", 200, R"({"user":{"id":7},"extra":1})", true, true, false, {}, "", true},
        ReplyCase{"created", 201, R"({})", true, true, false, {}, "", true},
        ReplyCase{"notModifiedEmpty", 304, "", true, false, false, {}, "", true},
        ReplyCase{"emptyBody", 200, "  ", true, false, false, {}, "", true},
        ReplyCase{"notJson", 200, "<html>", false, false, false, {}, "", false},
        ReplyCase{"wrongKind", 200, R"({"user":{"points":"many"}})", false, false, false, {}, "", false},
        ReplyCase{"notAnObject", 200, "[1,2]", false, false, false, {}, "", false},
        ReplyCase{"bannedCapitals", 422, kBanned, false, false, true, ErrorType::banned_user, "", false},
        ReplyCase{"bannedCountry", 403, R"({"error":{"type":"banned_country"}})", false, false, true,
                  ErrorType::banned_country, "", false},
        ReplyCase{"unknownType", 400, R"({"error":{"type":"slow_down"}})", false, false, true,
                  ErrorType::something_wrong, "", false},
        ReplyCase{"noErrorObject", 401, R"({"message":"who"})", false, false, true,
                  ErrorType::something_wrong, "", false},
        ReplyCase{"htmlError", 500, "<html><body>Internal</body></html>", false, false, true,
                  ErrorType::something_wrong, "Error undefined", false},
        ReplyCase{"emptyError", 502, "", false, false, true, ErrorType::something_wrong, "Error undefined",
                  false},
        ReplyCase{"redirect", 302, "", false, false, true, ErrorType::something_wrong, "Error undefined",
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers requests that end without an HTTP reply. Neither callback may run, so the effects to
// compare are the status, the unanswered stream, the event and the log line.
TEST_F(ApiInterfaceTest, EndStatesWithoutReplyCallNobody) {
    struct Case {
        HttpEndState state;
        std::string url;
        // Expected status after the end state, starting from true. It also decides the expected
        // number of notifications: one if the status drops, none if it stays.
        bool statusAfter;
        // Null means that no event may be recorded at all, as for an abort.
        const char* event;
        const char* logLine;
    };
    // A connect timeout on the candle address leaves the status true, unlike the same timeout on
    // the price address or the main address. It is still logged, tracked and reported as
    // unanswered.
    const std::string history = "http://127.0.0.1:3000/products/BTC-USD/candles?start=a";
    const Case cases[] = {
        {HttpEndState::TransportError, kMain + "/users/me", false, "server_error",
         "Request Finished with Error! "},
        {HttpEndState::Aborted, kMain + "/users/me", true, nullptr, "Request Aborted!"},
        {HttpEndState::ProcessingTimeout, kMain + "/users/me", false, "connection_timeout",
         "Processing the request Timed Out!"},
        {HttpEndState::ConnectTimeout, history, true, "connection_timeout", "Connection Timed Out!"},
        {HttpEndState::ConnectTimeout, "http://127.0.0.1:3000/v2/prices/BTC-USD/sell/", false,
         "connection_timeout", "Connection Timed Out!"},
        {HttpEndState::ConnectTimeout, kMain + "/users/me", false, "connection_timeout",
         "Connection Timed Out!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.state)) + " " + c.url);
        analytics->events.clear();
        // Several rows expect the same "Connection Timed Out!" line, so a line left from an
        // earlier row would let a later one pass wrongly.
        logLines.clear();
        // Make sure the status is true before each case.
        api.Get<std::string>(kMain + "/users/server_time", {}, {}, false);
        // This success is itself a tracked GET and records an event, so the events are cleared
        // again afterwards; otherwise the count of one below would not hold.
        transport.ReplyLast(200, "");
        analytics->events.clear();

        int calls = 0;
        int notifications = 0;
        std::vector<std::string> unanswered;
        // Subscribed only after the preparing reply, because a success notifies even when the
        // status was already true and would be counted here.
        auto watch = api.internetConnectionStatus().SubscribeToChanges([&](bool) { ++notifications; });
        auto told = api.UnansweredRequests().Subscribe(
            [&](const UnansweredRequest& r) { unanswered.push_back(r.url); });
        api.Get<std::string>(
            c.url, [&](auto) { ++calls; }, [&](const ErrorData&) { ++calls; }, false);
        HttpResult result;
        result.state = c.state;
        // Only the transport error carries a message; the timeouts and the abort are told apart by
        // their state alone.
        result.error = c.state == HttpEndState::TransportError ? "Couldn't connect to server" : "";
        transport.End(transport.sent.size() - 1, result);

        EXPECT_EQ(calls, 0);
        // An abort is the one end state here that is not reported as unanswered.
        EXPECT_EQ(unanswered, c.state == HttpEndState::Aborted ? std::vector<std::string>{}
                                                               : std::vector<std::string>{c.url});
        EXPECT_EQ(api.internetConnectionStatus().Value(), c.statusAfter);
        EXPECT_EQ(notifications, c.statusAfter ? 0 : 1);
        EXPECT_TRUE(Logged(c.logLine));
        if (c.event) {
            // Exactly one event also proves that no "server_resp" event is added when no reply
            // arrived.
            ASSERT_EQ(analytics->events.size(), 1U);
            EXPECT_EQ(analytics->events[0].name, c.event);
        } else {
            EXPECT_TRUE(analytics->events.empty());
        }
    }
    // The transport error carries its message, or the fixed text when there is none.
    api.Get<std::string>(kMain + "/users/me", {}, {}, true);
    // This time no error text is supplied. The event and the log then use different fixed texts:
    // "No message exception" in the parameter and "No Exception" in the line.
    transport.EndWith(transport.sent.size() - 1, HttpEndState::TransportError);
    ASSERT_FALSE(analytics->events.empty());
    EXPECT_EQ(analytics->events.back().parameters,
              (DevToDevParameters{{"message", std::string("No message exception")}}));
    EXPECT_TRUE(Logged("Request Finished with Error! No Exception"));
}

// The second reply finds the status already true and still notifies, so two successes give two
// notifications. Subscribers cannot take a notification as proof that the value changed. A 304
// counts like a 200 here.
TEST_F(ApiInterfaceTest, SuccessNotifiesEvenWhenStatusWasTrue) {
    int notifications = 0;
    auto watch = api.internetConnectionStatus().SubscribeToChanges([&](bool) { ++notifications; });
    api.Get<std::string>(kMain + "/users/server_time", {}, {}, false);
    transport.ReplyLast(200, "{}");
    api.Get<std::string>(kMain + "/users/server_time", {}, {}, false);
    transport.ReplyLast(304, "");
    EXPECT_EQ(notifications, 2);
}

// Four requests lead to two events. The GET is tracked even with a 404, the first POST is not
// because its last argument is false, the second is because that argument is true, and the aborted
// GET has no reply to track.
TEST_F(ApiInterfaceTest, TracksEveryGetAndOnlyTrackedPosts) {
    api.Get<std::string>(kMain + "/users/me", {}, {}, true);
    transport.ReplyLast(404, "");
    api.Post<std::string>(kMain + "/banners/click", {}, {}, {}, true, false);
    transport.ReplyLast(200, "");
    api.Post<std::string>(kMain + "/banners/show", {}, {}, {}, true, true);
    transport.ReplyLast(201, "");
    api.Get<std::string>(kMain + "/users/me", {}, {}, true);
    transport.EndWith(transport.sent.size() - 1, HttpEndState::Aborted);

    ASSERT_EQ(analytics->events.size(), 2U);
    EXPECT_EQ(analytics->events[0].name, "server_resp");
    EXPECT_EQ(analytics->events[0].parameters,
              (DevToDevParameters{{"api_www", kMain + "/users/me"}, {"code", std::string("404")}}));
    EXPECT_EQ(analytics->events[1].parameters,
              (DevToDevParameters{{"api_www", kMain + "/banners/show"}, {"code", std::string("201")}}));
}

TEST_F(ApiInterfaceTest, ErrorReplyIsLogged) {
    api.Get<std::string>(kMain + "/users/me", {}, {}, true);
    // Built by hand because the status text is needed: the expected log line joins code and text
    // as "422-Unprocessable Entity" before the body.
    HttpResult result;
    result.state = HttpEndState::Finished;
    result.status = 422;
    result.statusText = "Unprocessable Entity";
    result.body = kBanned;
    transport.End(0, result);
    EXPECT_TRUE(
        Logged(std::string("Request finished Successfully, but the server sent an error. Status Code: "
                           "422-Unprocessable Entity Message: ") +
               kBanned));
    // The same failure writes a second line that names the address, so the log tells which request
    // the error belongs to.
    EXPECT_TRUE(Logged("ERROR " + kMain + "/users/me"));
}

// Every operation's method, address, authorization and form fields in order.
TEST_F(ApiInterfaceTest, OperationsSendTheirRequests) {
    token = "tok-abcdef";
    // Used after the table, where event_id 42 must turn up in the address of the upload.
    auto state = std::make_shared<PlayerSaveInfo>();
    state->event_id = 42;
    struct Case {
        const char* name;
        std::function<void()> call;
        HttpMethod method;
        // Relative to kMain. Values belonging to the path, such as the booster id 77, are written
        // into it here, and the others are listed in fields.
        std::string path;
        bool authorized;
        // Compared in order and in full, so an empty list means that the request must carry no
        // form at all.
        HttpFields fields;
    };
    // One row for each operation. SwitchStateEscaped passes an id with slashes and expects them as
    // %2F, so the id stays a single path segment and cannot lead to another address. The click
    // booster row turns 1700000000 seconds into the UTC text "2023-11-14 22:13:20".
    const Case cases[] = {
        {"GetServerTime",
         [&] { api.GetServerTime({}, {}); },
         HttpMethod::Get,
         "/users/server_time",
         false,
         {}},
        {"GetMe", [&] { api.GetMe({}, {}); }, HttpMethod::Get, "/users/me", true, {}},
        {"GetPlayerEventState",
         [&] { api.GetPlayerEventState("42", {}, {}); },
         HttpMethod::Get,
         "/users/42/state",
         true,
         {}},
        {"GetMarket", [&] { api.GetMarket({}, {}); }, HttpMethod::Get, "/market/android", true, {}},
        {"BuyProduct",
         [&] { api.BuyProduct("gems_100", "{\"r\":1}", {}, {}); },
         HttpMethod::Post,
         "/market/android/buy_product",
         true,
         {{"sku", "gems_100"}, {"receipt", "{\"r\":1}"}}},
        {"BuyBooster",
         [&] { api.BuyBooster(5, {}, {}); },
         HttpMethod::Post,
         "/market/buy_booster/5",
         true,
         {}},
        {"UseBooster",
         [&] { api.UseBooster(77, {}, {}); },
         HttpMethod::Post,
         "/users/use_booster/77",
         true,
         {}},
        {"UseAdsBooster",
         [&] { api.UseAdsBooster(BoosterType::timeskip, {}, {}); },
         HttpMethod::Post,
         "/users/use_ads_booster",
         true,
         {{"booster_type", "timeskip"}}},
        {"UseClickBooster",
         [&] { api.UseClickBooster("event", UtcDateTimeText(1700000000), {}, {}); },
         HttpMethod::Post,
         "/users/click_booster_cooldown",
         true,
         {{"game_type", "event"}, {"start", "2023-11-14 22:13:20"}}},
        {"JoinCurrentEvent",
         [&] { api.JoinCurrentEvent({}, {}); },
         HttpMethod::Post,
         "/events/join",
         true,
         {}},
        {"SwitchState",
         [&] { api.SwitchState("42", {}, {}); },
         HttpMethod::Post,
         "/states/42/switch",
         true,
         {}},
        {"SwitchStateEscaped",
         [&] { api.SwitchState("../users/1", {}, {}); },
         HttpMethod::Post,
         "/states/..%2Fusers%2F1/switch",
         true,
         {}},
        {"ClaimCurrentEvent",
         [&] { api.ClaimCurrentEvent({}, {}); },
         HttpMethod::Post,
         "/events/claim_reward",
         true,
         {}},
        {"GetLeaderboard",
         [&] { api.GetLeaderboard({}, {}); },
         HttpMethod::Get,
         "/events/leaderboards",
         true,
         {}},
        {"GetBanner", [&] { api.GetBanner({}, {}); }, HttpMethod::Get, "/banners/get", true, {}},
        {"SaveBannerAdClick",
         [&] { api.SaveBannerAdClick(3, {}, {}); },
         HttpMethod::Post,
         "/banners/click",
         true,
         {{"id", "3"}}},
        {"SaveBannerAdView",
         [&] { api.SaveBannerAdView(3, {}, {}); },
         HttpMethod::Post,
         "/banners/show",
         true,
         {{"id", "3"}}},
        {"PostDevice",
         [&] { api.PostDevice("push-tok", {}, {}); },
         HttpMethod::Post,
         "/devices/create",
         true,
         {{"device[token]", "push-tok"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = transport.sent.size();
        c.call();
        // Each call must send exactly one request, and at once: the loop is not stepped here. The
        // assertion stops the test before Last() could return the request of the previous row.
        ASSERT_EQ(transport.sent.size(), before + 1);
        const auto& request = transport.Last();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.url, kMain + c.path);
        EXPECT_EQ(FindHeader(request, "Authorization") != nullptr, c.authorized);
        EXPECT_EQ(DecodeForm(request.body), c.fields);
    }
    api.SavePlayersState(state, {}, {});
    EXPECT_EQ(transport.Last().method, HttpMethod::Put);
    // The state name in the path comes from the event_id of the saved record, not from a separate
    // argument.
    EXPECT_EQ(transport.Last().url, kMain + "/users/42/state");
    EXPECT_EQ(*FindHeader(transport.Last(), "Authorization"), "Bearer tok-abcdef");
}

// When the caller asks for text, the body is not parsed, so "<ok>" and an empty 204 both succeed.
TEST_F(ApiInterfaceTest, TextRepliesSucceedWhateverTheBody) {
    int successes = 0;
    // A wrong or missing body adds 100 instead of 1, so the final total of 2 proves both that each
    // callback ran once and that the text arrived unchanged.
    api.PostDevice(
        "t", [&](std::shared_ptr<std::string> body) { successes += body && *body == "<ok>" ? 1 : 100; }, {});
    transport.ReplyLast(200, "<ok>");
    api.SavePlayersState(std::make_shared<PlayerSaveInfo>(), [&](const std::string&) { ++successes; }, {});
    transport.ReplyLast(204, "");
    EXPECT_EQ(successes, 2);
}

// The callbacks of state loading and saving receive plain text instead of ErrorData. An unreadable
// 500 body gives the same fixed text as in the reply table.
TEST_F(ApiInterfaceTest, SaveServerFailureCarriesTheErrorText) {
    std::string message;
    api.GetPlayerEventState("default", {}, [&](const std::string& m) { message = m; });
    transport.ReplyLast(500, "<html>");
    EXPECT_EQ(message, "Error undefined");

    // An upload that ends without any answer fails too, so its saver knows it is over.
    for (auto state : {HttpEndState::TransportError, HttpEndState::ConnectTimeout, HttpEndState::Aborted}) {
        // Aborted belongs to the list too: a plain GET calls nobody on an abort, but an upload
        // must tell its saver about it.
        SCOPED_TRACE(ToString(state));
        int failures = 0;
        api.SavePlayersState(std::make_shared<PlayerSaveInfo>(), {}, [&](const std::string& m) {
            ++failures;
            message = m;
        });
        transport.EndWith(transport.sent.size() - 1, state);
        EXPECT_EQ(failures, 1);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. The words after the prefix are left open and shown if it fails.
        EXPECT_EQ(message.rfind("no answer: ", 0), 0u) << message;
    }
}

// --- sign-in ---

struct SignInCase {
    const char* name;
    // How the simulated games service ends its own sign-in; the game's sign-in request follows in
    // every case.
    SimulatedGamesSignInService::Outcome outcome;
    HttpFields tail; // the fields after device_uuid, client_id and client_secret
    // Expected value of IsSocial() once the service has answered, true only when it signed the
    // player in.
    bool isSocial;
};
void PrintTo(const SignInCase& c, std::ostream* out) {
    *out << c.name;
}

class SignInFlow : public NetFixture, public ::testing::WithParamInterface<SignInCase> {};

// Follows a sign-in in order: wait for the games service, send the request, read the reply, keep
// the token out of the log, then sign in again without waiting.
TEST_P(SignInFlow, WaitsForTheGamesServiceThenSignsIn) {
    const auto& c = GetParam();
    gamesSignIn.GetSettings().outcome = c.outcome;
    // Player id and name are set for every outcome, so the rows without social_id and username
    // show that they are left out and not merely missing.
    gamesSignIn.GetSettings().playerId = "g42";
    gamesSignIn.GetSettings().userName = "Ann";
    SimulatedSocialSdk sdk(loop.GetTimers());
    // The deleter does nothing because the SDK lives on the stack. It is declared before the
    // manager and is therefore destroyed after it.
    FacebookManager facebook(std::shared_ptr<ISocialSdk>(&sdk, [](ISocialSdk*) {}), {});

    std::shared_ptr<SignInResponse> reply;
    api.TryToSignIn(facebook, [&](std::shared_ptr<SignInResponse> r) { reply = r; }, {});
    EXPECT_EQ(sdk.InitCalls(), 1);
    EXPECT_EQ(api.DeviceUniqueIdentifier(), "device-1");
    // Four steps make 0.4 seconds, still short of the answer; the three further steps reach 0.7
    // seconds and pass it.
    loop.StepFrames(4, 0.1); // the service answers after half a second
    EXPECT_TRUE(transport.sent.empty());
    loop.StepFrames(3, 0.1);
    ASSERT_EQ(transport.sent.size(), 1U);
    EXPECT_TRUE(api.IsReadyToSignIn());
    EXPECT_EQ(api.IsSocial(), c.isSocial);

    const auto& request = transport.Last();
    EXPECT_EQ(request.url, kMain + "/users/sign_in");
    EXPECT_EQ(FindHeader(request, "Authorization"), nullptr);
    // These three fields open the form in each case and the outcome only changes what follows, so
    // the row's tail is appended and the whole list compared in order.
    HttpFields expected{{"device_uuid", "device-1"},
                        {"client_id", TestEnvironment().client_id},
                        {"client_secret", TestEnvironment().client_secret}};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(DecodeForm(request.body), expected);

    transport.ReplyLast(
        200, R"({"access_token":"secret-token-1","app_version":2,"user":{"current_state_name":"42"}})");
    ASSERT_TRUE(reply && reply->user);
    EXPECT_EQ(reply->access_token, "secret-token-1");
    EXPECT_EQ(reply->user->current_state_name, "42");
    // The token never reaches the log.
    Log::Info("token is {}", reply->access_token);
    EXPECT_FALSE(Logged("secret-token-1"));

    // A second sign-in in the same run does not wait for the games service.
    api.TryToSignIn(facebook, {}, {});
    // Checked without stepping the loop, so the second request must have left within the call.
    EXPECT_EQ(transport.sent.size(), 2U);
}

// Only a signed-in player adds social_id and username. With the other two outcomes the request
// still goes out, identified by the device and carrying just the platform in its tail.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SignInFlow,
    ::testing::Values(
        SignInCase{"Social",
                   SimulatedGamesSignInService::Outcome::SignedIn,
                   {{"platform", "android"}, {"social_id", "g42"}, {"username", "Ann"}},
                   true},
        SignInCase{
            "Unusable1000", SimulatedGamesSignInService::Outcome::Unusable, {{"platform", "android"}}, false},
        SignInCase{"Failed", SimulatedGamesSignInService::Outcome::Failed, {{"platform", "android"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The test calls nothing before checking, so activation must already have happened while the
// fixture was set up.
TEST_F(ApiInterfaceTest, StartActivatesTheGamesServiceOnce) {
    EXPECT_TRUE(gamesSignIn.IsActivated());
    EXPECT_EQ(api.MainUrl(), kMain);
}

// --- exchange-rate feed ---

TEST_F(ApiInterfaceTest, SpotRateIsRoundedToAFloat) {
    struct Case {
        const char* body;
        // No value means that the callback must not run; it is not a rate of zero.
        std::optional<double> rate;
    };
    // 43,250.17 and 4.325017E4 are the same number. Floats of this size lie 1/256 apart, and 0.17
    // is 43.52/256, which rounds to 44/256 = 0.171875; hence 43250.171875. A negative, unreadable
    // or absent amount gives no rate.
    const Case cases[] = {
        {R"({"data":{"amount":"43,250.17","base":"BTC","currency":"USD"}})", 43250.171875},
        {R"({"data":{"amount":"4.325017E4"}})", 43250.171875},
        {R"({"data":{"amount":"-1"}})", std::nullopt},
        {R"({"data":{"amount":"n/a"}})", std::nullopt},
        {R"({"data":{}})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        std::optional<double> got;
        api.GetExchangeRate([&](double rate) { got = rate; });
        EXPECT_EQ(transport.Last().url, "http://127.0.0.1:3000/v2/prices/BTC-USD/sell/");
        EXPECT_EQ(FindHeader(transport.Last(), "Authorization"), nullptr);
        transport.ReplyLast(200, c.body);
        EXPECT_EQ(got, c.rate);
    }
    std::optional<double> got;
    api.GetExchangeRate([&](double rate) { got = rate; });
    // GetExchangeRate takes a single callback, so on an error status the caller simply hears
    // nothing.
    transport.ReplyLast(503, "busy");
    EXPECT_FALSE(got);
}

TEST_F(ApiInterfaceTest, HistoryAsksForTheWeekOfTheServerDate) {
    // This moment is 2023-11-14 22:13:20 UTC. The request must use whole dates, with the start
    // seven days before the end and one candle per day, 86400 seconds.
    ServerTime::UtcNowTotalSeconds = 1700000000;
    std::vector<ChartCandleModel> candles;
    api.GetHistoryRates([&](std::vector<ChartCandleModel> c) { candles = std::move(c); }, {});
    EXPECT_EQ(transport.Last().url, "http://127.0.0.1:3000/products/BTC-USD/candles"
                                    "?start=2023-11-07&end=2023-11-14&granularity=86400");
    // The columns are time, low, high, open, close and volume. The second row has a fraction in
    // its time, which is cut off and not rounded up, and a surplus column, which is ignored. The
    // third row is too short and is skipped, leaving two candles.
    transport.ReplyLast(200, "[[1700000000, 1, 2, 3, 4, 5], [1699913600.7, 6, 7, 8, 9, 10, 11], [1, 2]]");
    ASSERT_EQ(candles.size(), 2U);
    EXPECT_EQ(candles[0].timestamp, 1700000000);
    EXPECT_EQ(candles[0].lowPrice, 1);
    EXPECT_EQ(candles[0].highPrice, 2);
    EXPECT_EQ(candles[0].openPrice, 3);
    EXPECT_EQ(candles[0].closePrice, 4);
    EXPECT_EQ(candles[0].volume, 5);
    EXPECT_EQ(candles[1].timestamp, 1699913600);
    // The server time is shared by the whole process, so it is put back to 0 for the tests that
    // run afterwards.
    ServerTime::UtcNowTotalSeconds = 0;
}

TEST_F(ApiInterfaceTest, UnreadableHistoryCallsNothingButCountsAsConnected) {
    api.Get<std::string>(kMain + "/users/me", {}, {}, true);
    // Brings the status to false first, so that the later check can show the history reply
    // restoring it.
    transport.EndWith(0, HttpEndState::ConnectTimeout);
    ASSERT_FALSE(api.internetConnectionStatus().Value());

    int calls = 0;
    api.GetHistoryRates([&](auto) { ++calls; }, [&](const ErrorData&) { ++calls; });
    // Valid JSON of the wrong kind. Neither callback runs, yet the status turns true; an unfitting
    // reply to an ordinary record request leaves it false.
    transport.ReplyLast(200, R"({"message":"not a list"})");
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Logged("Parse history exception "));
    EXPECT_TRUE(api.internetConnectionStatus().Value());

    std::optional<ErrorData> failure;
    api.GetHistoryRates({}, [&](const ErrorData& e) { failure = e; });
    // An error status is different from an unreadable list: here onFailure does run and receives
    // the HTTP code.
    transport.ReplyLast(429, R"({"message":"slow down"})");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->errorCode, 429);
}

// The floor between requests of one endpoint, whatever the callers: a caller that asks again on
// every reply gets one request per floor; waiting GETs of one address go out once with every
// caller answered; other requests wait in order; another endpoint is not held; an abort takes a
// waiting caller out; a quitting game sends at once.
class RequestFloor : public NetFixture {
protected:
    // In seconds. The frame counts in the tests below are chosen around this value and must change
    // with it.
    static constexpr double Floor = 2;
    ApiInterface::Settings FlooredSettings() {
        auto settings = MakeSettings();
        settings.requestFloorSeconds = Floor;
        return settings;
    }
    // Counts every request sent so far to exactly this address, whether it has been answered or
    // not.
    std::size_t Sent(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& s : transport.sent)
            n += s.request.url == kMain + path ? 1 : 0;
        return n;
    }
    void ReplyAll(const std::string& body) {
        // Replies to all recorded requests again on each call, including those answered before;
        // the tests rely on a repeated reply not reaching the caller twice. The size is read on
        // every turn because a callback may send another request.
        for (std::size_t i = 0; i < transport.sent.size(); ++i)
            transport.Reply(i, 200, body);
    }
    // A second client on the fixture's loop and transport. As a member of the derived class it is
    // built after them and destroyed before them.
    ApiInterface floored{loop, transport, gamesSignIn, FlooredSettings()};
};

TEST_F(RequestFloor, ACallerAskingOnEveryReplyGetsOneRequestPerFloor) {
    int answers = 0;
    // The function captures itself by reference so that each answer can ask again, and must
    // therefore stay alive while the frames run.
    std::function<void()> ask = [&] {
        floored.GetMe(
            [&](std::shared_ptr<UserResponse>) {
                ++answers;
                ask();
            },
            {});
    };
    ask();
    for (int frame = 0; frame < 600; ++frame) { // ten seconds
        ReplyAll("{}");
        loop.StepFrame(1.0 / 60);
    }
    // Ten seconds over a floor of two gives at least 5 requests. One more is allowed because
    // frames of 1/60 second may or may not reach the last mark exactly.
    EXPECT_GE(Sent("/users/me"), 10 / Floor); // at 0, 2, 4, 6, 8 s (and 10 s, as the frames fall)
    EXPECT_LE(Sent("/users/me"), 10 / Floor + 1);
    // Equal counts show that each request was answered once, although ReplyAll replies to it again
    // on every later frame.
    EXPECT_EQ(answers, static_cast<int>(Sent("/users/me")));
}

TEST_F(RequestFloor, WaitingGetsMergeOtherRequestsWaitInOrderAndOtherEndpointsGoOn) {
    std::vector<std::string> calls;
    floored.GetMe([&](std::shared_ptr<UserResponse>) { calls.push_back("me 1"); }, {});
    floored.GetMe([&](std::shared_ptr<UserResponse>) { calls.push_back("me 2"); }, {});
    floored.GetMe([&](std::shared_ptr<UserResponse>) { calls.push_back("me 3"); }, {});
    // Both view reports have the same form and still must not merge: two views are two facts for
    // the server, while two equal GETs ask for the same thing.
    floored.SaveBannerAdView(1, [&](std::shared_ptr<std::string>) { calls.push_back("view 1"); }, {});
    floored.SaveBannerAdView(1, [&](std::shared_ptr<std::string>) { calls.push_back("view 2"); }, {});
    floored.GetLeaderboard([&](std::shared_ptr<LeaderboardResponse>) { calls.push_back("ranking"); }, {});
    EXPECT_EQ(Sent("/users/me"), 1u);
    EXPECT_EQ(Sent("/banners/show"), 1u);
    EXPECT_EQ(Sent("/events/leaderboards"), 1u) << "another endpoint is not held";
    floored.UseAdsBooster(BoosterType::multiplier, {}, {});
    floored.UseAdsBooster(BoosterType::timeskip, {}, {});
    EXPECT_EQ(Sent("/users/use_ads_booster"), 2u) << "another form is another request";
    // Counts callers and not future requests: "me 2", "me 3" and "view 2" make three, although the
    // first two will share one request.
    EXPECT_EQ(floored.RequestsWaiting(), 3u);
    ReplyAll("{}");
    loop.StepFrames(60, 1.0 / 60); // under the floor: nothing more goes
    // The five are one each for me, view and ranking, plus the two ads boosters.
    EXPECT_EQ(transport.sent.size(), 5u);
    // 60 frames and 61 frames make about 2.02 seconds; the extra frame makes sure that the floor
    // is passed despite rounding.
    loop.StepFrames(61, 1.0 / 60);
    EXPECT_EQ(Sent("/users/me"), 2u) << "the two waiting callers share one request";
    EXPECT_EQ(Sent("/banners/show"), 2u) << "a second view report is a request of its own";
    ReplyAll("{}");
    // The first three were answered by the earlier round of replies. After the floor, one reply
    // serves "me 2" and "me 3" in the order they asked, and then "view 2" gets its own.
    EXPECT_EQ(calls, (std::vector<std::string>{"me 1", "view 1", "ranking", "me 2", "me 3", "view 2"}));
    EXPECT_EQ(floored.RequestsWaiting(), 0u);
}

TEST_F(RequestFloor, AnAbortedWaitingCallerIsLeftOutAndAQuittingGameSendsAtOnce) {
    int answered = 0;
    floored.GetMe([&](std::shared_ptr<UserResponse>) { ++answered; }, {});
    auto second = floored.Get<std::string>(
        kMain + "/users/me", [&](std::shared_ptr<std::string>) { ++answered; }, {}, true);
    // The request is still waiting behind the first one, so the abort must finish it without the
    // transport: it is done at once and logged like any other abort.
    second.Abort();
    EXPECT_TRUE(second.IsDone());
    EXPECT_TRUE(Logged("Request Aborted!"));
    transport.Reply(0, 200, "{}");
    EXPECT_EQ(answered, 1);
    // Three seconds, well past the floor, so a request still waiting would have been sent by now.
    loop.StepFrames(180, 1.0 / 60);
    EXPECT_EQ(Sent("/users/me"), 1u) << "the aborted caller's request is not sent";

    // Aborted after the merged request went out: the other caller still gets the reply.
    floored.GetMe([&](std::shared_ptr<UserResponse>) { ++answered; }, {}); // goes at once
    // Asks for text where the caller merged with it asks for a record. Merging goes by address,
    // and each caller gets the reply in its own type.
    auto later = floored.Get<std::string>(
        kMain + "/users/me", [&](std::shared_ptr<std::string>) { ++answered; }, {}, true);
    floored.GetMe([&](std::shared_ptr<UserResponse>) { ++answered; }, {}); // merged with `later`
    transport.ReplyLast(200, "{}");
    loop.StepFrames(130, 1.0 / 60);
    // The three are the very first request, the one sent at once after the pause, and the merged
    // one.
    ASSERT_EQ(Sent("/users/me"), 3u);
    later.Abort();
    transport.ReplyLast(200, "{}");
    // One answer from the start, one from the request sent at once, and one from the merged
    // request. A fourth would mean that the aborted caller was still called.
    EXPECT_EQ(answered, 3);
    EXPECT_EQ(floored.RequestsWaiting(), 0u);

    floored.SaveBannerAdView(1, {}, {});
    floored.SaveBannerAdView(1, {}, {});
    EXPECT_EQ(Sent("/banners/show"), 1u);
    // The loop is not stepped after this, so the waiting report must leave during the notification
    // itself.
    loop.NotifyQuit();
    EXPECT_EQ(Sent("/banners/show"), 2u) << "what waits goes at the quit";
    floored.SaveBannerAdView(1, {}, {});
    EXPECT_EQ(Sent("/banners/show"), 3u) << "and so does what comes after it";
}

TEST_F(ApiInterfaceTest, RepliesAfterTheClientIsGoneAreDropped) {
    int calls = 0;
    {
        // Kept in an inner scope so that the client is destroyed while its request is still open
        // in the transport, which lives on.
        ApiInterface shortLived(loop, transport, gamesSignIn, MakeSettings());
        shortLived.GetMe([&](auto) { ++calls; }, [&](auto&) { ++calls; });
    }
    // The reply arrives for a client that no longer exists. It must neither touch the client nor
    // run the callbacks it was given.
    transport.ReplyLast(200, "{}");
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace idlerig::testing
