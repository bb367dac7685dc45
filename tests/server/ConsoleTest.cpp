// The live-operations console under /admin: closed until an operator exists, reachable only with an
// operator session (never with a player's token), every action CSRF-checked, confirmed, audited and
// seen by the game; logins rate-limited and secrets kept only as hashes.

#include "ServerFixture.h"
#include "ServerProgram.h"

#include "server/CalendarTime.h"
#include "server/Crypto.h"
#include "server/Operators.h"

#include <map>

namespace idlerig::devserver::test {
namespace {

constexpr const char* OperatorName = "ada";
// Has 28 characters; the operator-add command refuses a password that is too short with the words
// "at least 12".
constexpr const char* OperatorPassword = "correct horse battery staple";
constexpr int FastIterations = 1000; // tests' operators: the stored count is what a login uses

// One reply from the console. A status of -1 means that no HTTP reply came at all, so a failed
// transport shows up as a wrong status in the test.
struct Answer {
    int status = 0;
    std::string body;
    httplib::Headers headers;
    // Throws when the body is not JSON, so it suits only answers that were asked for as JSON.
    json Json() const { return json::parse(body); }
    std::string ErrorType() const {
        // The last argument stops parse from throwing: an HTML page or the transport error text
        // becomes a discarded value, which is not an object, and the result is an empty string.
        const auto parsed = json::parse(body, nullptr, false);
        return parsed.is_object() && parsed.contains("error") ? parsed["error"].value("type", "") : "";
    }
};

// A browser or script talking to the console: keeps the cookies it is given, like a browser does.
class ConsoleClient {
public:
    explicit ConsoleClient(int port) : _port(port) {}

    // With json true the call asks for JSON as a script does; with false it sends no Accept header
    // and stands for a browser, which gets pages and redirects. Inside these methods the parameter
    // hides the json type.
    Answer Get(const std::string& path, bool json = true, const httplib::Headers& extra = {}) {
        return Send("GET", path, "", json, extra);
    }
    Answer Post(const std::string& path, const Fields& form, bool json = true,
                const httplib::Headers& extra = {}) {
        return Send("POST", path, EncodeForm(form), json, extra);
    }

    // Logs in with the login form's own CSRF token; returns the session's CSRF token ("" when refused).
    std::string LogIn(const std::string& name = OperatorName,
                      const std::string& password = OperatorPassword) {
        // LoginCsrf runs before the post is sent, so the cookie that comes with the login page is
        // already in the jar and goes out together with its token. The reply is kept in last,
        // where a test can look up why a login was refused.
        last = Post("/admin/login", {{"csrf", LoginCsrf()}, {"name", name}, {"password", password}});
        return last.status == 200 ? last.Json()["csrf"].get<std::string>() : "";
    }
    // Fetching the token also stores the cookie it belongs to. It needs an operator to exist,
    // since until then the page answers 404 without a token and the conversion to a string throws.
    std::string LoginCsrf() { return Get("/admin/login").Json()["login_csrf"]; }

    // Open to the tests, which copy a session to another client, plant a made-up one or put back a
    // cookie that logout has removed.
    std::map<std::string, std::string> cookies;
    Answer last;

private:
    // Sends one request over a connection of its own, with the jar's cookies in the header, and
    // then brings the jar up to date from the reply. A session thus lives in the cookies alone and
    // never in the connection.
    Answer Send(const std::string& method, const std::string& path, const std::string& body, bool json,
                httplib::Headers headers) {
        httplib::Client client("127.0.0.1", _port);
        client.set_keep_alive(false);
        if (json)
            headers.emplace("Accept", "application/json");
        // Joins the jar into a single header, such as "a=1; b=2".
        std::string cookie;
        for (const auto& [name, value] : cookies)
            cookie += (cookie.empty() ? "" : "; ") + name + "=" + value;
        if (!cookie.empty())
            headers.emplace("Cookie", cookie);
        const auto result = method == "GET"
                                ? client.Get(path, headers)
                                : client.Post(path, headers, body, "application/x-www-form-urlencoded");
        if (!result)
            return {-1, "transport error", {}};
        // A reply can set several cookies, each in its own header of the same name, so the whole
        // list is walked instead of looking one up.
        for (const auto& [name, value] : result->headers) {
            if (name != "Set-Cookie")
                continue;
            // For "idlerig_console=abc; HttpOnly" equals is 15 and end is 19, so the value is the
            // 19 - 15 - 1 = 3 characters after the sign. Without a semicolon end is npos, the
            // length stays huge and substr runs to the end of the text.
            const auto equals = value.find('='), end = value.find(';');
            const std::string key = value.substr(0, equals),
                              content = value.substr(equals + 1, end - equals - 1);
            // The server takes a cookie back by setting it with a lifetime of zero. The jar must
            // forget it then, or logout would seem to leave the session in place.
            if (value.find("Max-Age=0") != std::string::npos)
                cookies.erase(key);
            else
                cookies[key] = content;
        }
        return {result->status, result->body, result->headers};
    }
    int _port;
};

class ConsoleTest : public ServerFixture {
protected:
    // The server starts without any operator, so the console is closed until a test calls
    // AddOperator.
    void SetUp() override {
        ServerFixture::SetUp();
        StartServer();
    }

    // Built over the database, config and clock of the server's own store, so an operator added
    // here counts for the running server at once.
    Operators MakeOperators() {
        return Operators(StoreContext{Store().database, Store().Config(), Store().Clock()});
    }

    // Writes the operator straight to the database. All of them share one password, so tests tell
    // them apart by name.
    void AddOperator(const std::string& name = OperatorName, int iterations = FastIterations) {
        auto connection = Store().database.Acquire();
        MakeOperators().Add(*connection, name, OperatorPassword, iterations);
    }

    // Each client starts with an empty jar and remembers the port of the server running now; after
    // a restart a new one is needed.
    ConsoleClient Console() { return ConsoleClient(server->Port()); }

    // A signed-in console and its CSRF token.
    std::pair<ConsoleClient, std::string> SignedIn(const std::string& name = OperatorName) {
        // The operator must have been added before, or the login has no form to use.
        ConsoleClient console = Console();
        const std::string csrf = console.LogIn(name);
        // An EXPECT and not an ASSERT, because GoogleTest's fatal checks return without a value
        // and cannot be used in a function that returns one.
        EXPECT_FALSE(csrf.empty()) << console.last.body;
        return {std::move(console), csrf};
    }

    // A player as they come: signed in on a reinstall with gems bought before and a state on the server.
    std::pair<std::string, std::int64_t> Player(const std::string& device) {
        // The first sign-in creates the user and its token is dropped; the second plays the
        // reinstall. Each player therefore counts for two sign-ins, which the overview test relies
        // on.
        SignIn(device);
        const std::string token = SignIn(device);
        const std::int64_t id = UserId(token);
        // The receipt id contains the device name, so the purchases of two players are never taken
        // for the same one. The pack leaves the player with 120 gems.
        EXPECT_EQ(Post("/api/v2/market/android/buy_product", token,
                       {{"sku", "idlerig.gems.120"},
                        {"receipt", ReceiptPayload("idlerig.gems.120", device + "-1")}})
                      .status,
                  200);
        // The tests of the player page and of the state reset look for these numbers again, so
        // they must change together.
        GameSave save;
        save.Line(MinerType::Junkcoin, 25, true, 3).Btc(12.5f, 2).Usd(3.25f, 3);
        EXPECT_EQ(Put("/api/v2/users/default/state", token, save.Form()).status, 200);
        return {token, id};
    }

    // Asks the game's own endpoint and not the table, so a change made in the console is seen the
    // way the game sees it.
    std::int64_t Gems(const std::string& token) {
        return Get("/api/v2/users/me", token).Json()["user"]["points"];
    }
};

struct ConsoleRoute {
    const char* method;
    const char* path;
};

// The login page is left out because it opens without a session. The ids are fixed at 1, so the
// first player of a test is the target, while contest 1 need not exist: a caller without a session
// must be refused before anything is looked up.
const ConsoleRoute PagesAndActions[] = {
    {"GET", "/admin"},
    {"GET", "/admin/players"},
    {"GET", "/admin/players/1"},
    {"GET", "/admin/contests"},
    {"GET", "/admin/contests/1"},
    {"GET", "/admin/store"},
    {"GET", "/admin/audit"},
    {"POST", "/admin/players/1/grant-gems"},
    {"POST", "/admin/players/1/ban"},
    {"POST", "/admin/players/1/unban"},
    {"POST", "/admin/players/1/reset-state"},
    {"POST", "/admin/contests/start"},
    {"POST", "/admin/contests/finish"},
    {"POST", "/admin/banners/1/edit"},
    {"POST", "/admin/logout"},
};

// Fields that would make every action do its work.
Fields ActionForm(const std::string& csrf) {
    // The one form serves all the actions, each of which finds its own fields in it. As the values
    // are valid, a refusal has to come from the missing session.
    return {{"csrf", csrf},
            {"confirm", "yes"},
            {"amount", "500"},
            {"reason", "cheating"},
            {"state", "default"},
            {"duration_hours", "2"},
            {"name", "Hacked"},
            {"url", "https://evil.example"},
            {"image", "/banners/images/rig_empire.png"},
            {"status", "active"}};
}

TEST_F(ConsoleTest, StaysClosedUntilAnOperatorExistsThenAsksForALogin) {
    ConsoleClient console = Console();
    for (const auto& route : PagesAndActions) {
        // The table holds just GET and POST, so the first letter is enough to choose the call.
        const Answer answer = route.method[0] == 'G' ? console.Get(route.path) : console.Post(route.path, {});
        EXPECT_EQ(answer.status, 404) << route.path;
    }
    // Before the first operator even the login page answers 404, the same as the other addresses.
    EXPECT_EQ(console.Get("/admin/login").status, 404);
    EXPECT_EQ(console.Get("/admin/").status, 404);

    // No restart follows: the running server must notice the first operator by itself.
    AddOperator();
    // A browser gets the login form as the body of the 401, while a script asking for the same
    // address gets the error type instead.
    const Answer page = console.Get("/admin", false);
    EXPECT_EQ(page.status, 401);
    EXPECT_NE(page.body.find("action=\"/admin/login\""), std::string::npos);
    EXPECT_NE(page.body.find("name=\"csrf\""), std::string::npos);
    EXPECT_EQ(console.Get("/admin").ErrorType(), "unauthorized");
    const Answer slash = console.Get("/admin/", false);
    // The client does not follow redirects, so the 303 and its target can be checked directly.
    EXPECT_EQ(slash.status, 303);
    EXPECT_EQ(slash.headers.find("Location")->second, "/admin");
}

TEST_F(ConsoleTest, NoPageOrActionOpensWithoutASessionWithAPlayersTokenOrAnExpiredSession) {
    AddOperator();
    const auto [token, userId] = Player("device-a");
    // The routes name player 1. If this player had another id, the checks at the end would look at
    // an account that the actions never aimed at.
    ASSERT_EQ(userId, 1);
    const std::int64_t gems = Gems(token);
    auto [expired, expiredCsrf] = SignedIn();
    // The clock moves by exactly the length of a session, so a session must already be refused at
    // its last second and not one later.
    clock->Advance(Operators::SessionSeconds);

    struct Caller {
        const char* what;
        std::map<std::string, std::string> cookies;
        httplib::Headers headers;
    };
    // Five callers on 15 routes make 75 requests. All posts carry the CSRF token of the expired
    // session, a real one, so the token alone must not open an action either.
    const Caller callers[] = {
        {"no session", {}, {}},
        {"a player's bearer token", {}, {{"Authorization", "Bearer " + token}}},
        {"a player's token as the cookie", {{"idlerig_console", token}}, {}},
        {"a made-up session", {{"idlerig_console", crypto::RandomToken()}}, {}},
        {"an expired session", expired.cookies, {}},
    };
    for (const auto& caller : callers) {
        for (const auto& route : PagesAndActions) {
            // A new client for each request, so a cookie set by one answer cannot help the next.
            ConsoleClient console = Console();
            console.cookies = caller.cookies;
            const Answer answer = route.method[0] == 'G' ? console.Get(route.path, true, caller.headers)
                                                         : console.Post(route.path, ActionForm(expiredCsrf),
                                                                        true, caller.headers);
            EXPECT_EQ(answer.status, 401) << caller.what << ": " << route.method << " " << route.path;
            EXPECT_EQ(answer.body.find("\"players\""), std::string::npos) << route.path;
        }
    }
    EXPECT_EQ(Gems(token), gems);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM audit_log"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM events"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM users WHERE banned = 1"), 0);
    // The state saved by the player is still there, so reset-state did nothing.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM states"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM banners WHERE edited = 1"), 0);
}

TEST_F(ConsoleTest, ActionsNeedTheSessionsCsrfTokenAndAConfirmation) {
    AddOperator();
    AddOperator("grace");
    const auto [token, userId] = Player("device-a");
    const std::int64_t gems = Gems(token);
    auto [console, csrf] = SignedIn();
    // A second operator's session supplies a CSRF token that is real but belongs to someone else.
    auto [other, otherCsrf] = SignedIn("grace");
    const std::string grant = "/admin/players/" + std::to_string(userId) + "/grant-gems";

    // Each row breaks one thing and leaves the rest valid. The amounts 0 and 1000001 are numbers
    // out of range and give invalid_field, while 5x is not a number and gives bad_request.
    const std::pair<Fields, std::string> refused[] = {
        {{{"amount", "500"}, {"confirm", "yes"}}, "invalid_csrf"},
        {{{"csrf", ""}, {"amount", "500"}, {"confirm", "yes"}}, "invalid_csrf"},
        {{{"csrf", otherCsrf}, {"amount", "500"}, {"confirm", "yes"}}, "invalid_csrf"},
        {{{"csrf", csrf + "0"}, {"amount", "500"}, {"confirm", "yes"}}, "invalid_csrf"},
        {{{"csrf", csrf}, {"amount", "500"}}, "confirmation_needed"},
        {{{"csrf", csrf}, {"amount", "500"}, {"confirm", "no"}}, "confirmation_needed"},
        {{{"csrf", csrf}, {"amount", "0"}, {"confirm", "yes"}}, "invalid_field"},
        {{{"csrf", csrf}, {"amount", "1000001"}, {"confirm", "yes"}}, "invalid_field"},
        {{{"csrf", csrf}, {"amount", "5x"}, {"confirm", "yes"}}, "bad_request"},
    };
    for (const auto& [form, type] : refused) {
        const Answer answer = console.Post(grant, form);
        EXPECT_EQ(answer.ErrorType(), type) << EncodeForm(form);
        // A wrong token answers 403 and an unreadable number 400; a missing confirmation or an
        // amount out of range answers 422.
        EXPECT_EQ(answer.status, type == "invalid_csrf" ? 403 : type == "bad_request" ? 400 : 422);
    }
    // A browser's form without the token gets the error page, not the action.
    EXPECT_EQ(console.Post(grant, {{"amount", "500"}, {"confirm", "yes"}}, false).status, 403);
    EXPECT_EQ(Gems(token), gems);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM audit_log"), 0);

    // The login form too: without its own cookie's token no session is made.
    ConsoleClient fresh = Console();
    // Fetches the login page for its cookie, so that the forged form token is the only thing wrong
    // with the login below.
    fresh.LoginCsrf();
    EXPECT_EQ(fresh
                  .Post("/admin/login",
                        {{"csrf", "forged"}, {"name", OperatorName}, {"password", OperatorPassword}})
                  .status,
              403);
    EXPECT_EQ(fresh.cookies.count("idlerig_console"), 0u);
}

TEST_F(ConsoleTest, GrantedGemsReachTheGamesNextUserRecordAndTheAuditLog) {
    AddOperator();
    const auto [token, userId] = Player("device-a");
    // The balance before any grant comes from the purchase in Player; the sums below start here:
    // 120 + 500 = 620, then 620 + 5 = 625.
    EXPECT_EQ(Gems(token), 120);
    auto [console, csrf] = SignedIn();
    const std::string path = "/admin/players/" + std::to_string(userId);

    const Answer granted =
        console.Post(path + "/grant-gems", {{"csrf", csrf}, {"amount", "500"}, {"confirm", "yes"}});
    ASSERT_EQ(granted.status, 200) << granted.body;
    EXPECT_EQ(granted.Json()["gems"], 620);
    EXPECT_EQ(Gems(token), 620);
    // A browser's form is sent back to the player's page.
    const Answer browser =
        console.Post(path + "/grant-gems", {{"csrf", csrf}, {"amount", "5"}, {"confirm", "yes"}}, false);
    EXPECT_EQ(browser.status, 303);
    EXPECT_EQ(browser.headers.find("Location")->second, path);
    EXPECT_EQ(Gems(token), 625);

    const json page = console.Get(path).Json();
    EXPECT_EQ(page["player"]["gems"], 625);
    // The newest entry comes first, so the grant of 500 is at index 1 and the later grant of 5 at
    // index 0.
    ASSERT_EQ(page["audit"].size(), 2u);
    EXPECT_EQ(page["audit"][1]["operator"], OperatorName);
    EXPECT_EQ(page["audit"][1]["action"], "grant-gems");
    EXPECT_EQ(page["audit"][1]["detail"], "500 gems");
    EXPECT_EQ(page["audit"][1]["created_at"], StartTime);
    const json audit = console.Get("/admin/audit").Json()["entries"];
    ASSERT_EQ(audit.size(), 2u);
    EXPECT_EQ(audit[0]["target"], "user " + std::to_string(userId));
    // There is no player 99. The action fails after the token and confirmation were accepted, and
    // the count below shows that a failed action leaves no audit entry.
    EXPECT_EQ(
        console.Post("/admin/players/99/grant-gems", {{"csrf", csrf}, {"amount", "5"}, {"confirm", "yes"}})
            .status,
        404);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM audit_log"), 2);
}

TEST_F(ConsoleTest, PlayerPagesShowTheServersCopyAndSearchFindsPlayers) {
    AddOperator();
    const auto [token, userId] = Player("device-a");
    // The second player has a name with markup in it, which serves both the search and the check
    // of the HTML page further down.
    Fields social = SignInForm("device-b");
    social.emplace_back("social_id", "g-1");
    social.emplace_back("username", "<script>alert(1)</script> Bob");
    ASSERT_EQ(Post("/api/v2/users/sign_in", "", social).status, 200);
    auto [console, csrf] = SignedIn();

    // The search ignores case and matches part of a name: bob finds the player whose name ends in
    // Bob.
    const json byName = console.Get("/admin/players?q=bob").Json()["players"];
    ASSERT_EQ(byName.size(), 1u);
    EXPECT_EQ(byName[0]["device_uuid"], "device-b");
    EXPECT_EQ(console.Get("/admin/players?q=" + std::to_string(userId)).Json()["players"][0]["id"], userId);
    EXPECT_EQ(console.Get("/admin/players?q=device-a").Json()["players"].size(), 1u);
    // The query arrives as a single percent sign. As a wildcard it would match both players; taken
    // literally it matches none, since neither has one in a name.
    EXPECT_EQ(console.Get("/admin/players?q=%25").Json()["players"].size(), 0u); // LIKE's % matches itself
    EXPECT_EQ(console.Get("/admin/players").Json()["players"].size(), 2u);

    const json page = console.Get("/admin/players/" + std::to_string(userId)).Json();
    ASSERT_EQ(page["states"].size(), 1u);
    const json& state = page["states"][0];
    EXPECT_EQ(state["name"], "default");
    EXPECT_EQ(state["btc"]["magnitude"], 2);
    EXPECT_DOUBLE_EQ(state["usd"]["coof"].get<double>(), 3.25);
    ASSERT_FALSE(state["lines"].empty());
    EXPECT_EQ(state["lines"][0]["miner_type"], "Junkcoin");
    EXPECT_EQ(state["lines"][0]["rig_count"], 25);
    EXPECT_EQ(console.Get("/admin/players/42").status, 404);
    // An id that is not a number gets the same 404 as an id that nobody has.
    EXPECT_EQ(console.Get("/admin/players/x").status, 404);

    // The player's own texts are shown, never run.
    const Answer html = console.Get("/admin/players?q=bob", false);
    // The same search as a page for a browser: the tag must arrive escaped, and the policy header
    // tells the browser to load nothing that is not allowed by name.
    ASSERT_EQ(html.status, 200);
    EXPECT_EQ(html.body.find("<script>alert"), std::string::npos);
    EXPECT_NE(html.body.find("&lt;script&gt;alert(1)&lt;/script&gt; Bob"), std::string::npos);
    EXPECT_NE(html.headers.find("Content-Security-Policy")->second.find("default-src 'none'"),
              std::string::npos);
}

TEST_F(ConsoleTest, BanAndUnbanReachTheGameAndKeepTheirHistory) {
    AddOperator();
    const auto [token, userId] = Player("device-a");
    auto [console, csrf] = SignedIn();
    const std::string path = "/admin/players/" + std::to_string(userId);

    // A ban without a reason is refused; lifting one needs no reason.
    EXPECT_EQ(console.Post(path + "/ban", {{"csrf", csrf}, {"confirm", "yes"}}).ErrorType(), "invalid_field");
    ASSERT_EQ(
        console.Post(path + "/ban", {{"csrf", csrf}, {"reason", "chargebacks"}, {"confirm", "yes"}}).status,
        200);
    EXPECT_EQ(Get("/api/v2/users/me", token).ErrorType(), "banned_user");
    EXPECT_EQ(Post("/api/v2/users/sign_in", "", SignInForm("device-a")).ErrorType(), "banned_user");
    // A second ban is refused and does not replace the first, so the history below still holds the
    // first reason.
    EXPECT_EQ(
        console.Post(path + "/ban", {{"csrf", csrf}, {"reason", "again"}, {"confirm", "yes"}}).ErrorType(),
        "already_banned");

    // Moves the clock so that the time of the ban and the time it was lifted differ in the
    // history.
    clock->Advance(60);
    ASSERT_EQ(console.Post(path + "/unban", {{"csrf", csrf}, {"confirm", "yes"}}).status, 200);
    EXPECT_EQ(Gems(token), 120);
    EXPECT_EQ(console.Post(path + "/unban", {{"csrf", csrf}, {"confirm", "yes"}}).ErrorType(), "not_banned");

    const json page = console.Get(path).Json();
    EXPECT_EQ(page["player"]["banned"], false);
    // Lifting a ban closes its record instead of deleting it. The refused calls added neither a
    // ban nor an audit entry, which leaves one record and two entries.
    ASSERT_EQ(page["bans"].size(), 1u);
    EXPECT_EQ(page["bans"][0]["reason"], "chargebacks");
    EXPECT_EQ(page["bans"][0]["by"], OperatorName);
    EXPECT_EQ(page["bans"][0]["banned_at"], StartTime);
    EXPECT_EQ(page["bans"][0]["lifted_at"], StartTime + 60);
    EXPECT_EQ(page["audit"].size(), 2u);
}

TEST_F(ConsoleTest, ResettingAStateMakesTheGameReadAFreshRecordAndKeepsTheGems) {
    AddOperator();
    const auto [token, userId] = Player("device-a");
    auto [console, csrf] = SignedIn();
    const std::string path = "/admin/players/" + std::to_string(userId) + "/reset-state";

    // The name is checked before it is looked up: a path is not a valid name at all, while 7 is a
    // valid one for which this player has no state.
    EXPECT_EQ(console.Post(path, {{"csrf", csrf}, {"state", "../default"}, {"confirm", "yes"}}).ErrorType(),
              "invalid_field");
    EXPECT_EQ(console.Post(path, {{"csrf", csrf}, {"state", "7"}, {"confirm", "yes"}}).ErrorType(),
              "no_state");
    ASSERT_EQ(console.Post(path, {{"csrf", csrf}, {"state", "default"}, {"confirm", "yes"}}).status, 200);

    // The game reads its state through the usual call and gets a beginner's one, with a single
    // mining line of one rig instead of the 25 saved before. The gems are not part of the state
    // and stay at 120.
    const json state = Get("/api/v2/users/default/state", token).Json();
    EXPECT_EQ(state["btc_magnitude"], 0);
    EXPECT_EQ(state["usd_coof"], 0);
    ASSERT_EQ(state["miners"].size(), 1u);
    EXPECT_EQ(state["miners"][0]["rig_count"], 1);
    EXPECT_EQ(Gems(token), 120);
    // One, because the two refused resets are not counted.
    EXPECT_EQ(console.Get("/admin").Json()["resets_today"], 1);
    EXPECT_EQ(
        Count("SELECT COUNT(*) FROM audit_log WHERE action = 'reset-state' AND detail = 'state default'"), 1);
}

TEST_F(ConsoleTest, ContestsStartAndFinishFromTheConsoleWithLeaderboardsResultsAndClaims) {
    AddOperator();
    const auto [token, userId] = Player("device-a");
    auto [console, csrf] = SignedIn();

    // With no contest running there is nothing to finish.
    EXPECT_EQ(console.Post("/admin/contests/finish", {{"csrf", csrf}, {"confirm", "yes"}}).ErrorType(),
              "contest_not_active");
    EXPECT_EQ(
        console.Post("/admin/contests/start", {{"csrf", csrf}, {"duration_hours", "0"}, {"confirm", "yes"}})
            .ErrorType(),
        "invalid_field");
    const Answer started =
        console.Post("/admin/contests/start", {{"csrf", csrf}, {"duration_hours", "2"}, {"confirm", "yes"}});
    ASSERT_EQ(started.status, 200) << started.body;
    const std::int64_t contest = started.Json()["contest"];
    const json list = console.Get("/admin/contests").Json()["contests"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["status"], "active");
    // Two hours are 7200 seconds, and the clock has not moved since the start.
    EXPECT_EQ(list[0]["seconds_left"], 7200);

    ASSERT_EQ(Post("/api/v2/events/join", token).status, 200);
    // The save is made for the contest and stored under its id, apart from the default state. The
    // player must have joined first, and the score in this save puts them on the leaderboard.
    GameSave save(static_cast<std::int32_t>(contest));
    save.Leaderboard(4.5f, 1);
    ASSERT_EQ(Put("/api/v2/users/" + std::to_string(contest) + "/state", token, save.Form()).status, 200);
    const std::string page = "/admin/contests/" + std::to_string(contest);
    json live = console.Get(page).Json();
    ASSERT_EQ(live["leaderboard"].size(), 1u);
    EXPECT_EQ(live["leaderboard"][0]["user_id"], userId);
    EXPECT_EQ(console.Get("/admin").Json()["contest"]["id"], contest);

    // Ten minutes into a contest of two hours: the console ends it early, without waiting for its
    // time to run out.
    clock->Advance(600);
    ASSERT_EQ(console.Post("/admin/contests/finish", {{"csrf", csrf}, {"confirm", "yes"}}).status, 200);
    json results = console.Get(page).Json();
    EXPECT_EQ(results["contest"]["status"], "finished");
    ASSERT_EQ(results["leaderboard"].size(), 1u);
    // The places and rewards are settled when the contest finishes, but the reward stays unclaimed
    // until the game asks for it.
    EXPECT_EQ(results["leaderboard"][0]["place"], 1);
    EXPECT_FALSE(results["leaderboard"][0]["reward"].is_null());
    EXPECT_EQ(results["leaderboard"][0]["claimed"], false);
    ASSERT_EQ(Post("/api/v2/events/claim_reward", token).status, 200);
    EXPECT_EQ(console.Get(page).Json()["leaderboard"][0]["claimed"], true);
    EXPECT_EQ(console.Get("/admin/players/" + std::to_string(userId)).Json()["contests"][0]["claimed"], true);

    const json audit = console.Get("/admin/audit").Json()["entries"];
    // The refused finish and the refused start at the top left no entry, and the player's claim is
    // not an operator's action. The newest comes first.
    ASSERT_EQ(audit.size(), 2u);
    EXPECT_EQ(audit[0]["action"], "contest-finish");
    EXPECT_EQ(audit[1]["action"], "contest-start");
    EXPECT_EQ(audit[1]["target"], "contest " + std::to_string(contest));
}

TEST_F(ConsoleTest, TheOverviewCountsTheDaysPlayersSignInsAndPurchases) {
    AddOperator();
    // Two players with two sign-ins and one pack each give the first day 4 sign-ins, 2 new
    // players, 2 purchases and 2 x 120 = 240 gems.
    Player("device-a");
    Player("device-b");
    // A full day forward puts what comes next on the following calendar day, whatever the hour at
    // the start.
    clock->Advance(SecondsPerDay);
    SignIn("device-a");
    auto [console, csrf] = SignedIn();

    const json overview = console.Get("/admin").Json();
    EXPECT_EQ(overview["players"], 2);
    // Only device-a came back on the second day, while both players fall within the week.
    EXPECT_EQ(overview["players_today"], 1);
    EXPECT_EQ(overview["players_week"], 2);
    EXPECT_EQ(overview["new_players_today"], 0);
    EXPECT_EQ(overview["sign_ins_today"], 1);
    EXPECT_EQ(overview["purchases_today"], 0);
    const json& days = overview["days"];
    // The list runs from the oldest day to today, so index 13 is today and index 12 the day when
    // the players were made.
    ASSERT_EQ(days.size(), 14u);
    EXPECT_EQ(days[13]["sign_ins"], 1);
    EXPECT_EQ(days[12]["sign_ins"], 4);
    EXPECT_EQ(days[12]["new_players"], 2);
    EXPECT_EQ(days[12]["purchases"], 2);
    EXPECT_EQ(days[12]["gems_bought"], 240);
    const Answer html = console.Get("/admin", false);
    EXPECT_NE(html.body.find("<svg"), std::string::npos);
}

TEST_F(ConsoleTest, ABannerEditedInTheConsoleReachesTheGameAndOutlivesARestart) {
    AddOperator();
    const auto [token, userId] = Player("device-a");
    auto [console, csrf] = SignedIn();
    // A valid edit. The loop below spoils one field of a copy at a time, so a refusal is owed to
    // that value.
    Fields form = {{"csrf", csrf},
                   {"name", "Spring sale"},
                   {"url", "https://example.com/spring"},
                   {"image", "/banners/images/rig_empire.png"},
                   {"status", "active"},
                   {"confirm", "yes"}};
    // An image must be one of the server's own: neither a path that climbs out of the folder nor
    // another host is taken. The link may not be a script, and the status has to be a known one.
    for (const auto& [key, bad] :
         std::vector<std::pair<std::string, std::string>>{{"image", "/banners/images/../../devserver.json"},
                                                          {"image", "https://evil.example/x.png"},
                                                          {"url", "javascript:alert(1)"},
                                                          {"status", "everywhere"}}) {
        Fields broken = form;
        for (auto& field : broken)
            if (field.first == key)
                field.second = bad;
        EXPECT_EQ(console.Post("/admin/banners/1/edit", broken).ErrorType(), "invalid_field") << bad;
    }
    // The form is valid here, so the 404 comes from the banner's id.
    EXPECT_EQ(console.Post("/admin/banners/9/edit", form).status, 404);
    ASSERT_EQ(console.Post("/admin/banners/1/edit", form).status, 200);
    EXPECT_EQ(Get("/api/v2/banners/get", token).Json()["banner"]["name"], "Spring sale");

    // The configuration still holds the old banner when the server starts again, and loading it
    // must not overwrite the edited row.
    server.reset();
    StartServer();
    // The player's token is from before the restart and still works, because tokens are kept in
    // the database.
    EXPECT_EQ(Get("/api/v2/banners/get", token).Json()["banner"]["url"], "https://example.com/spring");
    // Logs in with a new client, since the old one remembers the port of the server that was
    // dropped.
    const json store = SignedIn().first.Get("/admin/store").Json();
    EXPECT_EQ(store["banners"][0]["name"], "Spring sale");
    EXPECT_EQ(store["gem_packs"][1]["sold"], 1);
    EXPECT_EQ(store["price"]["days"].size(), 14u);
}

TEST_F(ConsoleTest, LoginsAreRateLimitedAndSecretsAreKeptOnlyAsHashes) {
    AddOperator();
    // This operator gets the default iteration count, so the stored hash can be checked for it
    // below; logins use the other, faster one.
    AddOperator("grace", Operators::DefaultIterations);
    ConsoleClient console = Console();
    // Up to the limit each wrong password is an ordinary 401. After that even the right password
    // gets 429, so guessing on brings nothing until the window has passed.
    for (int i = 0; i < Operators::NameFailureLimit; ++i) {
        EXPECT_EQ(console.LogIn(OperatorName, "wrong password " + std::to_string(i)), "");
        EXPECT_EQ(console.last.status, 401);
    }
    EXPECT_EQ(console.LogIn(), "");
    EXPECT_EQ(console.last.status, 429);
    EXPECT_EQ(console.last.ErrorType(), "too_many_attempts");
    // A browser is shown the login page with the reason.
    const std::string loginCsrf = console.LoginCsrf();
    const Answer page = console.Post(
        "/admin/login", {{"csrf", loginCsrf}, {"name", OperatorName}, {"password", OperatorPassword}}, false);
    EXPECT_EQ(page.status, 429);
    EXPECT_NE(page.body.find("too many failed logins"), std::string::npos);

    // The failures stop counting once they are exactly as old as the window, and the right
    // password works again.
    clock->Advance(Operators::FailureWindowSeconds);
    const std::string csrf = console.LogIn();
    ASSERT_FALSE(csrf.empty()) << console.last.body;
    EXPECT_EQ(Console().LogIn("nobody", OperatorPassword), "");

    const std::string cookie = console.cookies.at("idlerig_console");
    // The last reply is still that of the successful login, because only LogIn stores it and not
    // Get or Post.
    const auto setCookie = console.last.headers.find("Set-Cookie");
    ASSERT_NE(setCookie, console.last.headers.end());
    EXPECT_NE(setCookie->second.find("HttpOnly"), std::string::npos);
    EXPECT_NE(setCookie->second.find("SameSite=Strict"), std::string::npos);
    {
        // The block ends the use of this connection before the logout request is sent.
        auto connection = Store().database.Acquire();
        auto hash = connection->Prepare("SELECT password_hash FROM operators WHERE name = 'grace'");
        ASSERT_TRUE(hash.Step());
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the hash begins with the scheme and the iteration count.
        EXPECT_EQ(hash.Text(0).rfind("pbkdf2-sha256$600000$", 0), 0u);
        EXPECT_EQ(hash.Text(0).find(OperatorPassword), std::string::npos);
        auto session = connection->Prepare("SELECT token_hash FROM operator_sessions");
        ASSERT_TRUE(session.Step());
        // The browser holds the token itself and the table only its SHA-256 hash, so a copy of the
        // table does not give a usable cookie.
        EXPECT_EQ(session.Text(0), crypto::Sha256Hex(cookie));
    }

    // Logging out needs the CSRF token like other actions but no confirmation.
    ASSERT_EQ(console.Post("/admin/logout", {{"csrf", csrf}}).status, 200);
    EXPECT_EQ(console.cookies.count("idlerig_console"), 0u);
    console.cookies["idlerig_console"] = cookie; // the old cookie kept by hand opens nothing
    EXPECT_EQ(console.Get("/admin").status, 401);
}

TEST_F(ConsoleTest, ASessionOpenedOnOneServerServesOnAnotherOfTheSameDatabase) {
    AddOperator();
    const auto [token, userId] = Player("device-a");
    auto [console, csrf] = SignedIn();
    // A second server in the same process shares the database and the clock. Port 0 lets the
    // system choose a free port, which Start returns.
    DevServer second(config, DatabaseAddress(), clock);
    ConsoleClient elsewhere(second.Start("127.0.0.1", 0));
    // The client takes over the cookies without logging in. That works only if the session and its
    // CSRF token can be checked from the database, not from the first server's memory.
    elsewhere.cookies = console.cookies;

    const Answer granted = elsewhere.Post("/admin/players/" + std::to_string(userId) + "/grant-gems",
                                          {{"csrf", csrf}, {"amount", "7"}, {"confirm", "yes"}});
    ASSERT_EQ(granted.status, 200) << granted.body;
    // The grant of 7 made on the second server is read through the first: 120 + 7 = 127.
    EXPECT_EQ(Gems(token), 127);
    // Logging out on one server ends the session on both.
    ASSERT_EQ(elsewhere.Post("/admin/logout", {{"csrf", csrf}}).status, 200);
    EXPECT_EQ(console.Get("/admin").status, 401);
}

TEST_F(ConsoleTest, OperatorAddTakesThePasswordFromTheEnvironmentOrStandardInputNeverArgv) {
    // The fixture's server is dropped first, so the program below does not share the database with
    // it.
    server.reset();
    // Skips when the tests run on PostgreSQL or when the path of the server program is empty.
    if (TestDatabase::OnPostgres() || !*idlerig::DevServerProgram())
        GTEST_SKIP() << "the program test runs on the SQLite file";
    const std::string program = idlerig::DevServerProgram();
    const std::string db = DatabaseAddress();
    { GameStore created(config, db, clock); }
    // The arguments name just the operator, and the password travels in the environment, because
    // arguments can be seen in the system's process list.
    Program add({program, "--db", db, "admin", "operator-add", "ada"},
                {std::string("IDLERIG_OPERATOR_PASSWORD=") + OperatorPassword});
    EXPECT_EQ(add.Wait(), 0) << add.Output();
    EXPECT_EQ(add.Output().find(OperatorPassword), std::string::npos);
    // Adding the same name again must fail with exit code 1 instead of replacing the password.
    Program again({program, "--db", db, "admin", "operator-add", "ada"},
                  {std::string("IDLERIG_OPERATOR_PASSWORD=") + OperatorPassword});
    EXPECT_EQ(again.Wait(), 1);
    EXPECT_NE(again.Output().find("exists"), std::string::npos);
    Program shortOne({program, "--db", db, "admin", "operator-add", "bob"},
                     {"IDLERIG_OPERATOR_PASSWORD=short"});
    EXPECT_EQ(shortOne.Wait(), 1);
    EXPECT_NE(shortOne.Output().find("at least 12"), std::string::npos);

    // The programs have ended by now, so the store is opened here to see what they left behind.
    GameStore store(config, db, clock);
    auto connection = store.database.Acquire();
    auto rows = connection->Prepare("SELECT name, password_hash FROM operators");
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.Text(0), "ada");
    // The hash has a random salt and cannot be compared with a fixed text, so the password is
    // verified against it.
    EXPECT_TRUE(crypto::VerifyPassword(OperatorPassword, rows.Text(1)));
    // No second row: neither the repeated name nor the short password added an operator.
    EXPECT_FALSE(rows.Step());
}

} // namespace
} // namespace idlerig::devserver::test
