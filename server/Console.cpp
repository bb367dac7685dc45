/*
 * Serves the operator console under /admin as HTML for browsers and as JSON for scripts. AddRoutes
 * stacks three wrappers: guard adds headers, opens a connection and turns exceptions into answers;
 * signedIn looks up the session from its cookie and checks the CSRF token of a POST; page renders
 * a view from the JSON its data function returns. The actions check their form first, then change
 * data, write an audit entry, commit and answer through Done. The handlers hold references to the
 * store and to the Console's own Operators, so both must outlive the router's use of them.
 */
#include "server/Console.h"

#include "server/ApiError.h"
#include "server/CalendarTime.h"
#include "server/ConsolePages.h"
#include "server/Crypto.h"
#include "server/Form.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <limits>
#include <map>

namespace idlerig::devserver {
namespace {

using messages::Json;

constexpr const char* SessionCookie = "idlerig_console";
constexpr const char* LoginCookie = "idlerig_console_login";
// Shared by both cookies. The path limits them to console addresses, HttpOnly hides them from page
// scripts, and SameSite=Strict keeps the browser from sending them with requests that start on
// another site.
constexpr const char* CookieAttributes = "; Path=/admin; HttpOnly; SameSite=Strict";
// Counts today as well: 14 means today and the 13 days before it.
constexpr int ChartDays = 14;
// The largest grant one console form may make; the command line's grant-gems does not use this
// limit.
constexpr std::int64_t MaxGrant = 1000000;
// Upper bound for ids in addresses, which also lets a banner id be cast to int without loss.
constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();

bool WantsJson(const HttpRequest& req) {
    return req.Header("Accept").find("application/json") != std::string::npos;
}

// Walks the header pair by pair and returns the first value with the given name, or an empty
// string if there is none. For "a=1; b=2" it looks at "a=1", then at " b=2", whose leading space
// is dropped before the names are compared.
std::string Cookie(const HttpRequest& req, std::string_view name) {
    const std::string header = req.Header("Cookie");
    std::string_view rest = header;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        std::string_view pair = rest.substr(0, end);
        // Without another semicolon the rest becomes empty, which ends the loop after this pair.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        while (!pair.empty() && pair.front() == ' ')
            pair.remove_prefix(1);
        // Splits at the first equals sign, so a value may contain more of them. A piece without
        // one is skipped.
        const auto equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == name)
            return std::string(pair.substr(equals + 1));
    }
    return {};
}

// The session's CSRF token: derived from the session token, so it needs no storage and changes with
// every session, and reveals nothing of the token.
std::string CsrfOf(std::string_view sessionToken) {
    // The fixed prefix makes this value differ from a plain SHA-256 of the token.
    return crypto::Sha256Hex(std::string("console-csrf|") + std::string(sessionToken));
}

// Headers for the console's answers, added before a handler runs so that error answers carry them
// too.
void SecurityHeaders(HttpResponse& res) {
    // Pages hold player data and CSRF tokens, so neither the browser nor a proxy is to store them.
    res.headers.emplace_back("Cache-Control", "no-store");
    res.headers.emplace_back("X-Content-Type-Options", "nosniff");
    res.headers.emplace_back("X-Frame-Options", "DENY");
    res.headers.emplace_back("Referrer-Policy", "same-origin");
    // default-src 'none' with no script-src means that no script runs on these pages, inline or
    // loaded. A page that needs scripts, fonts or images from elsewhere has to extend this policy
    // first, or the browser will block them.
    res.headers.emplace_back("Content-Security-Policy",
                             "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; "
                             "frame-ancestors 'none'; base-uri 'none'");
}

void ReplyJson(HttpResponse& res, const Json& json, int status = 200) {
    res.status = status;
    res.SetContent(json.dump(), "application/json; charset=utf-8");
}

void ReplyHtml(HttpResponse& res, std::string html, int status = 200) {
    res.status = status;
    res.SetContent(std::move(html), "text/html; charset=utf-8");
}

void Redirect(HttpResponse& res, const std::string& to) {
    // 303 makes the browser fetch the target with GET, so reloading the page after an action does
    // not send the form again.
    res.status = 303;
    res.headers.emplace_back("Location", to);
    res.SetContent("", "text/plain; charset=utf-8");
}

// Browsers leave an unticked checkbox out of the form, so a missing field is refused just like a
// wrong value. Actions call this before they change anything.
void RequireConfirmation(const Form& form) {
    const std::string* confirm = form.Find("confirm");
    if (!confirm || *confirm != "yes")
        throw ApiError::Refused("confirmation_needed", "tick the confirmation box to do this");
}

// Reads an id from the address. Text that is no number and values outside 1 to 2147483647 get the
// same 404, since no such record can be addressed.
std::int64_t PathId(const std::string& text) {
    const auto id = Form::ParseInt(text);
    if (!id || *id < 1 || *id > Int32Max)
        throw ApiError::NotFound("no such id");
    return *id;
}

// Keeps an amount as its two parts: coof 2.5 with magnitude 3 stands for 2.5 x 1000^3.
Json Amount(double coof, std::int64_t magnitude) {
    return Json{{"coof", coof}, {"magnitude", magnitude}};
}

// A place without a reward becomes JSON null, which keeps it apart from a reward of zero gems.
Json RewardJson(const std::optional<RewardBand>& reward) {
    if (!reward)
        return nullptr;
    return Json{{"gems", reward->gems},
                {"one_day_time_skip", reward->oneDayTimeSkip},
                {"five_day_time_skip", reward->fiveDayTimeSkip},
                {"five_x_multiplier", reward->fiveXMultiplier}};
}

// The time left is cut off at zero: an active contest with finished_at 1000 shows 0 at time 1010,
// not -10. A contest with another status shows 0 as well.
Json EventJson(const EventRecord& event, std::int64_t now) {
    return Json{
        {"id", event.id},
        {"status", event.status},
        {"started_at", event.startedAt},
        {"finished_at", event.finishedAt},
        {"seconds_left", event.status == "active" ? std::max<std::int64_t>(0, event.finishedAt - now) : 0}};
}

// Runs a counting query with one parameter. The value is usually the earliest time to count, but
// it is bound as a plain number: the contest list passes an event id instead. A query that uses ?1
// twice needs just this one binding.
std::int64_t CountOf(Connection& c, const char* sql, std::int64_t since) {
    auto count = c.Prepare(sql);
    count.Bind(1, since);
    return count.Step() ? count.Int(0) : 0;
}

// What happened in the last days, one entry per day, oldest first.
Json DailyActivity(Connection& c, std::int64_t now) {
    const std::int64_t today = DayOf(now);
    // Midnight UTC of the chart's first day. If today is day 20000, the first day is 19987 and the
    // queries start at 19987 x 86400 = 1726876800.
    const std::int64_t since = (today - ChartDays + 1) * SecondsPerDay;
    struct Day {
        std::int64_t signIns = 0, newPlayers = 0, purchases = 0, gemsBought = 0;
    };
    // Keyed by day number. Each of the three queries fills its own fields of the entry, which is
    // created on first use, so their order does not matter.
    std::map<std::int64_t, Day> days;
    {
        // Whole seconds divided by 86400 give the day number, the same one DayOf gives for times
        // since 1970, so the keys match those of the final loop.
        auto list =
            c.Prepare("SELECT created_at / 86400, COUNT(*) FROM tokens WHERE created_at >= ? GROUP BY "
                      "created_at / 86400");
        list.Bind(1, since);
        while (list.Step())
            days[list.Int(0)].signIns = list.Int(1);
    }
    {
        auto list = c.Prepare("SELECT created_at / 86400, COUNT(*) FROM users WHERE created_at >= ? GROUP BY "
                              "created_at / 86400");
        list.Bind(1, since);
        while (list.Step())
            days[list.Int(0)].newPlayers = list.Int(1);
    }
    {
        auto list =
            c.Prepare("SELECT created_at / 86400, COUNT(*), SUM(points) FROM receipts WHERE created_at >= "
                      "? GROUP BY created_at / 86400");
        list.Bind(1, since);
        while (list.Step()) {
            // A reference into the map, so both values land in the entry that the other queries
            // may have filled already.
            Day& day = days[list.Int(0)];
            day.purchases = list.Int(1);
            day.gemsBought = list.Int(2);
        }
    }
    Json out = Json::array();
    // Goes through the days and not through the map, so a quiet day appears with zeros and the
    // chart has 14 entries whatever the tables hold.
    for (std::int64_t day = today - ChartDays + 1; day <= today; ++day) {
        // Looks before it reads, which avoids adding empty entries to the map.
        const Day d = days.count(day) ? days[day] : Day{};
        out.push_back(Json{{"day", FormatDate(day * SecondsPerDay)},
                           {"sign_ins", d.signIns},
                           {"new_players", d.newPlayers},
                           {"purchases", d.purchases},
                           {"gems_bought", d.gemsBought}});
    }
    return out;
}

// Reads columns by position: a query passed here must start with id, username, device_uuid,
// country, points, current_state_name and banned, in that order. The player page adds its further
// columns after these seven.
Json PlayerRow(const Statement& row) {
    return Json{{"id", row.Int(0)},         {"username", row.Text(1)}, {"device_uuid", row.Text(2)},
                {"country", row.Text(3)},   {"gems", row.Int(4)},      {"current_state", row.Text(5)},
                {"banned", row.Int(6) != 0}};
}

// LIKE's own characters in a search text match only themselves.
std::string LikePattern(std::string_view text) {
    // Percent signs around the text make it match anywhere in a name. A search for 5%_a becomes
    // %5\%\_a%, which works only together with the ESCAPE clause of the player query.
    std::string pattern = "%";
    for (char ch : text) {
        // The backslash is escaped too, because it is the escape character itself.
        if (ch == '%' || ch == '_' || ch == '\\')
            pattern += '\\';
        pattern += ch;
    }
    return pattern + "%";
}

// An action's answer: its result to scripts, the page to go back to for a browser.
void Done(const HttpRequest& req, HttpResponse& res, const std::string& back, Json result) {
    if (WantsJson(req)) {
        result["status"] = "ok";
        ReplyJson(res, result);
    } else {
        Redirect(res, back);
    }
}

// The login page (or its token to scripts), with a fresh login CSRF token in a cookie of its own.
void LoginPage(const HttpRequest& req, HttpResponse& res, int status, std::string_view message) {
    // The token goes out twice, in the cookie and in the form or JSON, and the login POST accepts
    // it if the two copies agree. Showing the page again replaces the cookie, so a form opened
    // earlier no longer matches.
    const std::string loginCsrf = crypto::RandomToken();
    res.headers.emplace_back("Set-Cookie", std::string(LoginCookie) + "=" + loginCsrf + CookieAttributes);
    if (WantsJson(req))
        ReplyJson(res,
                  status == 200
                      ? Json{{"login_csrf", loginCsrf}}
                      : messages::Error(status, status == 401 ? "unauthorized" : "too_many_attempts",
                                        std::string(message)),
                  status);
    else
        ReplyHtml(res, console::LoginPage(loginCsrf, message), status);
}

} // namespace

// The operators get the store's own database, configuration and clock, so sessions and audit times
// follow the same clock as the game data.
Console::Console(GameStore& store, std::filesystem::path bannerFolder)
    : _store(store), _operators(StoreContext{store.database, store.Config(), store.Clock()}),
      _bannerFolder(std::move(bannerFolder)) {}

// Registers the routes and returns; the handlers run later, for each request. The wrappers are
// copied into the handlers by value, as they are locals of this method.
void Console::AddRoutes(HttpRouter& router) {
    // A lambda that captures these references by reference refers to the store and the member
    // themselves.
    GameStore& store = _store;
    Operators& operators = _operators;
    auto now = [&store] { return store.Clock().Now(); };

    // Runs a console route: 404 while no operator exists; a refused request answers as an error page
    // or an ErrorResponse body, a fault a 500, and nothing half-done stays stored.
    struct Session {
        // Who is signed in, used for the page's header and as the author of audit entries.
        OperatorRecord by;
        // Kept so that logging out can end exactly this session.
        std::string token;
        // Computed once for each request; checked against a posted form and put into the forms of
        // the page that is rendered.
        std::string csrf;
    };
    // The body receives an empty session and fills it once the operator is known. The connection
    // is acquired inside the try block, so a failure to get one also ends as a 500 answer.
    auto guard = [&store, &operators](const HttpRequest& req, HttpResponse& res, auto&& body) {
        SecurityHeaders(res);
        const bool json = WantsJson(req);
        // Declared outside the try block, so the handlers below can still name the operator on the
        // error page if the request failed after sign-in.
        std::optional<Session> session;
        try {
            auto connection = store.database.Acquire();
            // Until the first operator is added, the guarded addresses answer as if they did not
            // exist, the login page included.
            if (!operators.AnyExist(*connection))
                throw ApiError::NotFound("no such address");
            body(*connection, session);
        } catch (const ApiError& error) {
            // Without a session the name and token stay empty, and the error page is rendered for
            // nobody in particular.
            const std::string name = session ? session->by.name : "";
            const std::string csrf = session ? session->csrf : "";
            if (json)
                ReplyJson(res, messages::Error(error.Status(), error.Type(), error.what()), error.Status());
            else
                ReplyHtml(res, console::ErrorPage(error.Status(), error.what(), name, csrf), error.Status());
        } catch (const std::exception& error) {
            // The details go to the log; the client gets a fixed text, because an exception's
            // message may reveal internals.
            spdlog::error("console request failed: {}", error.what());
            if (json)
                ReplyJson(res, messages::Error(500, "server_error", "internal server error"), 500);
            else
                ReplyHtml(res, console::ErrorPage(500, "internal server error", "", ""), 500);
        }
    };

    // A page or action of a signed-in operator; without a session: 401 with the login page. A POST
    // must carry the session's CSRF token.
    auto signedIn = [guard, &operators](auto work) {
        return [guard, &operators, work](const HttpRequest& req, HttpResponse& res) {
            guard(req, res, [&](Connection& c, std::optional<Session>& session) {
                const std::string token = Cookie(req, SessionCookie);
                const auto by = operators.FindSession(c, token);
                // Answers with the login page at the address that was asked for instead of
                // redirecting, with status 401 so that scripts notice it.
                if (!by)
                    return LoginPage(req, res, 401, "Log in to use the console.");
                // Set before the CSRF check, so a refused form still gets an error page with the
                // operator's name.
                session = Session{*by, token, CsrfOf(token)};
                // The token is checked for POST alone. A route that changes data must therefore be
                // registered with Post; a GET handler receives an empty form.
                if (req.method == "POST") {
                    const Form form = Form::Parse(req.body);
                    const std::string* csrf = form.Find("csrf");
                    if (!csrf || !crypto::SecretEquals(*csrf, session->csrf))
                        throw ApiError(403, "invalid_csrf", "the form's CSRF token is missing or wrong");
                    work(req, res, c, *session, form);
                } else {
                    work(req, res, c, *session, Form());
                }
            });
        };
    };

    // A page: its JSON data, or that data rendered.
    auto page = [signedIn](const char* view, auto data) {
        return signedIn([view, data](const HttpRequest& req, HttpResponse& res, Connection& c,
                                     const Session& session, const Form&) {
            // Built in full before the reply starts, so an ApiError thrown by the data function
            // still becomes an error answer.
            const Json json = data(req, c);
            if (WantsJson(req))
                ReplyJson(res, json);
            else
                ReplyHtml(res, console::Page(view, json, session.by.name, session.csrf));
        });
    };

    // Served without guard, since the login page needs its styles before there is a session. This
    // is why the headers are added here by hand.
    router.Get("/admin/console.css", [](const HttpRequest&, HttpResponse& res) {
        SecurityHeaders(res);
        res.SetContent(console::StyleSheet, "text/css; charset=utf-8");
    });

    // Runs through guard, so the redirect does not reveal the console while no operator exists.
    router.Get("/admin/", [guard](const HttpRequest& req, HttpResponse& res) {
        guard(req, res, [&](Connection&, std::optional<Session>&) { Redirect(res, "/admin"); });
    });

    router.Get("/admin/login", [guard](const HttpRequest& req, HttpResponse& res) {
        guard(req, res, [&](Connection&, std::optional<Session>&) { LoginPage(req, res, 200, ""); });
    });

    // Logs an operator in. It goes through guard and not signedIn, as there is no session yet; the
    // login token from the cookie takes the place of the session's CSRF token.
    router.Post("/admin/login", [guard, &operators](const HttpRequest& req, HttpResponse& res) {
        guard(req, res, [&](Connection& c, std::optional<Session>&) {
            const Form form = Form::Parse(req.body);
            const std::string* csrf = form.Find("csrf");
            const std::string expected = Cookie(req, LoginCookie);
            // The test for an empty cookie matters: without it a request with no cookie and an
            // empty csrf field would compare equal.
            if (!csrf || expected.empty() || !crypto::SecretEquals(*csrf, expected))
                throw ApiError(403, "invalid_csrf", "the login form's CSRF token is missing or wrong");
            const std::string* name = form.Find("name");
            const std::string* password = form.Find("password");
            std::string token;
            try {
                // Missing fields are passed as empty strings and fail or pass by the rules of
                // LogIn, like typed ones.
                token = operators.LogIn(c, name ? *name : "", password ? *password : "");
            } catch (const ApiError& error) {
                // A browser sees the login page again after wrong details or too many attempts,
                // with a fresh token. Scripts and other errors go on to guard, which writes the
                // error answer.
                if (WantsJson(req) || (error.Status() != 401 && error.Status() != 429))
                    throw;
                return LoginPage(req, res, error.Status(), error.what());
            }
            // The cookie's lifetime comes from the same constant as the operators' sessions, so
            // the two stay in step if it changes.
            res.headers.emplace_back("Set-Cookie",
                                     std::string(SessionCookie) + "=" + token + CookieAttributes +
                                         "; Max-Age=" + std::to_string(Operators::SessionSeconds));
            // Max-Age=0 deletes the login cookie. A browser does this only if name and path match
            // those it was set with, hence the same attributes.
            res.headers.emplace_back("Set-Cookie",
                                     std::string(LoginCookie) + "=" + CookieAttributes + "; Max-Age=0");
            // Scripts get the session's CSRF token here, because their later POST requests have to
            // send it as the field csrf.
            if (WantsJson(req))
                ReplyJson(res, Json{{"status", "ok"}, {"csrf", CsrfOf(token)}});
            else
                Redirect(res, "/admin");
        });
    });

    router.Post("/admin/logout", signedIn([&operators](const HttpRequest& req, HttpResponse& res,
                                                       Connection& c, const Session& session, const Form&) {
                    // The session is ended on the server before the cookie is cleared, so the
                    // logout does not depend on the browser dropping it.
                    operators.LogOut(c, session.token);
                    res.headers.emplace_back("Set-Cookie", std::string(SessionCookie) + "=" +
                                                               CookieAttributes + "; Max-Age=0");
                    Done(req, res, "/admin/login", Json::object());
                }));

    router.Get(
        "/admin", page("overview", [&store, now](const HttpRequest&, Connection& c) {
            store.contests.Refresh(c);
            // Taken once, so the figures on the page refer to the same moment.
            const std::int64_t t = now();
            // Today starts at midnight UTC, while the week is a sliding window: at 10:00 on a
            // Monday it reaches back to 10:00 on the Monday before.
            const std::int64_t today = DayOf(t) * SecondsPerDay;
            const std::int64_t week = t - 7 * SecondsPerDay;
            // UNION drops duplicates, so a player who signed in and also uploaded a state counts
            // once. UNION ALL would count them twice.
            const char* active =
                "SELECT COUNT(*) FROM (SELECT user_id FROM tokens WHERE created_at >= ?1 UNION "
                "SELECT user_id FROM states WHERE file_updated_time >= ?1) AS active";
            // SUM over no rows is NULL in SQL; COALESCE turns it into 0 for a day without
            // purchases.
            auto purchases =
                c.Prepare("SELECT COUNT(*), COALESCE(SUM(points), 0) FROM receipts WHERE created_at >= ?");
            purchases.Bind(1, today);
            // An aggregate without GROUP BY yields exactly one row even for an empty table, so the
            // result of Step needs no test.
            purchases.Step();
            Json data{
                {"time", t},
                {"players", CountOf(c, "SELECT COUNT(*) FROM users WHERE created_at >= ?", 0)},
                {"players_today", CountOf(c, active, today)},
                {"players_week", CountOf(c, active, week)},
                {"new_players_today", CountOf(c, "SELECT COUNT(*) FROM users WHERE created_at >= ?", today)},
                {"sign_ins_today", CountOf(c, "SELECT COUNT(*) FROM tokens WHERE created_at >= ?", today)},
                {"uploads_today",
                 CountOf(c, "SELECT COUNT(*) FROM states WHERE file_updated_time >= ?", today)},
                {"purchases_today", purchases.Int(0)},
                {"gems_bought_today", purchases.Int(1)},
                {"resets_today", CountOf(c,
                                         "SELECT COUNT(*) FROM audit_log WHERE action = 'reset-state' AND "
                                         "created_at >= ?",
                                         today)},
                {"contest", nullptr},
                {"days", DailyActivity(c, t)},
            };
            // Without a current contest the field stays null, as set above.
            if (const auto event = store.contests.Current(c))
                data["contest"] = EventJson(*event, t);
            return data;
        }));

    router.Get(
        "/admin/players", page("players", [](const HttpRequest& req, Connection& c) {
            const std::string* given = req.Query("q");
            // Long search texts are cut at 128 bytes instead of being refused.
            const std::string query = given ? given->substr(0, 128) : "";
            Json players = Json::array();
            const auto id = Form::ParseInt(query);
            // An empty search lists players without a filter. Otherwise the text may be an id, a
            // whole device id or part of a name in either case. Exact hits come first, then the
            // highest ids: searching 42 puts user 42 ahead of a newer player named "Rig42". At
            // most 100 rows come back, so a broad search is not complete.
            auto list = c.Prepare(
                "SELECT id, username, device_uuid, country, points, current_state_name, banned FROM users "
                "WHERE ?1 = '' OR id = ?2 OR device_uuid = ?1 OR LOWER(username) LIKE LOWER(?3) ESCAPE '\\' "
                "ORDER BY CASE WHEN id = ?2 OR device_uuid = ?1 THEN 0 ELSE 1 END, id DESC LIMIT 100");
            // Text that is not a number binds -1 as the id, a value PathId would refuse too, so
            // the id test then finds nobody.
            list.Bind(1, query).Bind(2, id ? *id : -1).Bind(3, LikePattern(query));
            while (list.Step())
                players.push_back(PlayerRow(list));
            return Json{{"query", query}, {"players", players}};
        }));

    // Gathers one player's account, states, contests, bans and audit entries. It reads just what
    // is stored and changes none of it through its own queries.
    router.Get(
        "/admin/players/{}", page("player", [&store, &operators, now](const HttpRequest& req, Connection& c) {
            const std::int64_t userId = PathId(req.matches[1]);
            auto find = c.Prepare("SELECT id, username, device_uuid, country, points, current_state_name, "
                                  "banned, platform, created_at FROM users WHERE id = ?");
            find.Bind(1, userId);
            if (!find.Step())
                throw ApiError::NotFound("no player " + std::to_string(userId));
            // PlayerRow takes the first seven columns; the two read below follow them as numbers 7
            // and 8.
            Json player = PlayerRow(find);
            player["platform"] = find.Text(7);
            player["created_at"] = find.Int(8);
            const std::int64_t t = now();
            // The default state is listed first and even if the player has not saved it; the loop
            // below skips it so that it does not appear twice.
            std::vector<std::string> names{std::string(DefaultStateName)};
            {
                auto list = c.Prepare("SELECT state_name FROM states WHERE user_id = ? ORDER BY state_name");
                list.Bind(1, userId);
                while (list.Step())
                    if (list.Text(0) != DefaultStateName)
                        names.push_back(list.Text(0));
            }
            Json states = Json::array();
            for (const auto& name : names) {
                const StateRecord state = store.states.Load(c, userId, name);
                Json lines = Json::array();
                // Entries with an empty type are unused slots and are left out of the list.
                for (const auto& miner : state.miners)
                    if (!miner.minerType.empty())
                        lines.push_back(Json{{"miner_type", miner.minerType},
                                             {"rig_count", miner.rigCount},
                                             {"level", miner.level},
                                             {"is_auto", miner.isAuto},
                                             {"is_active", miner.isActive}});
                Json boosters = Json::array();
                // Boosters belong to a state, not to the player as a whole, so they are fetched
                // for each name. Their status depends on the time, and one t serves them all.
                for (const auto& item : store.boosters.Owned(c, userId, name))
                    boosters.push_back(Json{{"id", item.id},
                                            {"booster_type", item.boosterType},
                                            {"title", item.title},
                                            {"status", item.Status(t)}});
                states.push_back(
                    Json{{"name", name},
                         {"file_updated_time", state.fileUpdatedTime},
                         {"btc", Amount(state.btcCoof, state.btcMagnitude)},
                         {"usd", Amount(state.usdCoof, state.usdMagnitude)},
                         {"investors", Amount(state.investorsCoof, state.investorsMagnitude)},
                         {"lifetime_btc", Amount(state.lifetimeBtcCoof, state.lifetimeBtcMagnitude)},
                         {"this_run_btc", Amount(state.leaderboardBtcCoof, state.leaderboardBtcMagnitude)},
                         {"lines", lines},
                         {"boosters", boosters}});
            }
            Json contests = Json::array();
            {
                auto list = c.Prepare("SELECT event_id, place, score_coof, score_magnitude, reward IS NOT "
                                      "NULL, is_claimed FROM event_participants WHERE user_id = ? ORDER BY "
                                      "event_id DESC");
                list.Bind(1, userId);
                // The fifth column is the result of IS NOT NULL, so it tells whether a reward was
                // recorded without sending the reward itself.
                while (list.Step())
                    contests.push_back(Json{{"contest", list.Int(0)},
                                            {"place", list.Int(1)},
                                            {"score", Amount(list.Real(2), list.Int(3))},
                                            {"rewarded", list.Int(4) != 0},
                                            {"claimed", list.Int(5) != 0}});
            }
            Json bans = Json::array();
            {
                // The LEFT JOIN keeps a ban whose operator has no matching row; its name then
                // shows as empty. An inner join would hide such bans.
                auto list = c.Prepare("SELECT b.reason, COALESCE(o.name, ''), b.banned_at, b.lifted_at FROM "
                                      "bans b LEFT JOIN operators o ON o.id = b.operator_id WHERE b.user_id "
                                      "= ? ORDER BY b.id DESC");
                list.Bind(1, userId);
                while (list.Step())
                    bans.push_back(Json{{"reason", list.Text(0)},
                                        {"by", list.Text(1)},
                                        {"banned_at", list.Int(2)},
                                        {"lifted_at", list.Int(3)}});
            }
            Json audit = Json::array();
            // The target must be spelled as the actions below write it, such as "user 7", or the
            // history stays empty.
            for (const auto& entry : operators.AuditLog(c, "user " + std::to_string(userId), 50))
                audit.push_back(Json{{"operator", entry.operatorName},
                                     {"action", entry.action},
                                     {"detail", entry.detail},
                                     {"created_at", entry.createdAt}});
            return Json{{"player", player},
                        {"states", states},
                        {"contests", contests},
                        {"bans", bans},
                        {"audit", audit}};
        }));

    router.Post("/admin/players/{}/grant-gems",
                signedIn([&store, &operators](const HttpRequest& req, HttpResponse& res, Connection& c,
                                              const Session& session, const Form& form) {
                    const std::int64_t userId = PathId(req.matches[1]);
                    // Amount and confirmation are checked before the transaction starts, so a bad
                    // form touches no data.
                    const std::int64_t amount = form.Int("amount", 1, MaxGrant);
                    RequireConfirmation(form);
                    // The gems and the audit entry are stored in one transaction: if writing the
                    // entry fails, the commit is not reached and the grant does not stay either.
                    Transaction transaction(c);
                    store.accounts.Load(c, userId);
                    store.accounts.AddPointsLocked(c, userId, amount);
                    operators.AuditLocked(c, session.by, "grant-gems", "user " + std::to_string(userId),
                                          std::to_string(amount) + " gems");
                    transaction.Commit();
                    // Loads the account again after the commit, so the answer shows the stored
                    // balance and not a computed one.
                    Done(req, res, "/admin/players/" + std::to_string(userId),
                         Json{{"gems", store.accounts.Load(c, userId).points}});
                }));

    // Banning and lifting share one handler. The flag is captured by value because the handlers
    // outlive the loop.
    for (const bool banned : {true, false}) {
        router.Post(banned ? "/admin/players/{}/ban" : "/admin/players/{}/unban",
                    signedIn([&store, &operators, now, banned](const HttpRequest& req, HttpResponse& res,
                                                               Connection& c, const Session& session,
                                                               const Form& form) {
                        const std::int64_t userId = PathId(req.matches[1]);
                        // A reason is read for a ban only; lifting one leaves the text empty, also
                        // in the audit entry.
                        const std::string reason = banned ? form.Text("reason", 256) : "";
                        RequireConfirmation(form);
                        Transaction transaction(c);
                        // Locked before the account is read. Otherwise two operators could both
                        // find the player not banned and each add an open row to bans.
                        transaction.Lock(LockKey::User(userId));
                        const UserRecord user = store.accounts.Load(c, userId);
                        // Asking for the state the player is already in is refused, so repeating a
                        // request writes no second ban or audit entry.
                        if (user.banned == banned)
                            throw ApiError::Refused(banned ? "already_banned" : "not_banned",
                                                    banned ? "this player is banned already"
                                                           : "this player is not banned");
                        auto update = c.Prepare("UPDATE users SET banned = ? WHERE id = ?");
                        update.Bind(1, banned ? 1 : 0).Bind(2, userId).Run();
                        if (banned) {
                            auto ban = c.Prepare("INSERT INTO bans (user_id, operator_id, reason, banned_at) "
                                                 "VALUES (?, ?, ?, ?)");
                            ban.Bind(1, userId).Bind(2, session.by.id).Bind(3, reason).Bind(4, now()).Run();
                        } else {
                            // lifted_at = 0 marks a ban that is still open. Bans lifted earlier
                            // keep their own time.
                            auto lift = c.Prepare(
                                "UPDATE bans SET lifted_at = ? WHERE user_id = ? AND lifted_at = 0");
                            lift.Bind(1, now()).Bind(2, userId).Run();
                        }
                        // Written in the same transaction as the flag and the bans row, so the
                        // three cannot disagree.
                        operators.AuditLocked(c, session.by, banned ? "ban" : "unban",
                                              "user " + std::to_string(userId), reason);
                        transaction.Commit();
                        Done(req, res, "/admin/players/" + std::to_string(userId), Json{{"banned", banned}});
                    }));
    }

    router.Post("/admin/players/{}/reset-state",
                signedIn([&store, &operators](const HttpRequest& req, HttpResponse& res, Connection& c,
                                              const Session& session, const Form& form) {
                    const std::int64_t userId = PathId(req.matches[1]);
                    const std::string stateName = form.Text("state", 16);
                    // The name is checked before it is used in the query and in the audit text, so
                    // a mistyped state gives a clear 422 here.
                    if (!ParseStateName(stateName))
                        throw ApiError::Invalid("field \"state\" is not a game state name");
                    RequireConfirmation(form);
                    Transaction transaction(c);
                    // Taken before the delete, on the same key the ban route uses, so actions on
                    // one player wait for each other.
                    transaction.Lock(LockKey::User(userId));
                    store.accounts.Load(c, userId);
                    // Resetting means deleting the stored row; no fresh state is written in its
                    // place here.
                    auto remove = c.Prepare("DELETE FROM states WHERE user_id = ? AND state_name = ?");
                    remove.Bind(1, userId).Bind(2, stateName).Run();
                    // No deleted row means there was nothing to reset. The request is refused
                    // before the audit entry, so the overview's count of resets covers real ones.
                    if (c.Changes() != 1)
                        throw ApiError::Refused("no_state", "the player has no saved state " + stateName);
                    operators.AuditLocked(c, session.by, "reset-state", "user " + std::to_string(userId),
                                          "state " + stateName);
                    transaction.Commit();
                    Done(req, res, "/admin/players/" + std::to_string(userId), Json::object());
                }));

    router.Get("/admin/contests", page("contests", [&store, now](const HttpRequest&, Connection& c) {
                   store.contests.Refresh(c);
                   const std::int64_t t = now();
                   Json list = Json::array();
                   auto events = store.contests.List(c);
                   // Turns round the order that List returns; the command line prints the same
                   // list unreversed.
                   std::reverse(events.begin(), events.end());
                   for (const auto& event : events) {
                       Json row = EventJson(event, t);
                       // Here the number bound by CountOf is the contest's id, not a time.
                       row["participants"] =
                           CountOf(c, "SELECT COUNT(*) FROM event_participants WHERE event_id = ?", event.id);
                       list.push_back(row);
                   }
                   const auto& settings = store.Config().contest;
                   // The next start is null when contests are not scheduled automatically, so no
                   // misleading date is shown.
                   return Json{{"auto_schedule", settings.autoSchedule},
                               {"next_scheduled_start",
                                settings.autoSchedule ? Json(store.contests.NextStart(t)) : Json(nullptr)},
                               {"duration_seconds", settings.duration},
                               {"contests", list}};
               }));

    router.Get("/admin/contests/{}", page("contest", [&store, now](const HttpRequest& req, Connection& c) {
                   store.contests.Refresh(c);
                   const auto event = store.contests.Find(c, PathId(req.matches[1]));
                   if (!event)
                       throw ApiError::NotFound("no contest " + req.matches[1]);
                   // The leaderboard rows do not say whether a reward was claimed, so that is read
                   // separately and joined by user id.
                   std::map<std::int64_t, bool> claimed;
                   {
                       auto list =
                           c.Prepare("SELECT user_id, is_claimed FROM event_participants WHERE event_id = ?");
                       list.Bind(1, event->id);
                       while (list.Step())
                           claimed[list.Int(0)] = list.Int(1) != 0;
                   }
                   Json rows = Json::array();
                   // A user missing from the map reads as false, since operator[] adds a default
                   // entry.
                   for (const auto& row : store.contests.EventLeaderboard(c, *event))
                       rows.push_back(Json{{"place", row.place},
                                           {"user_id", row.userId},
                                           {"username", row.username},
                                           {"score", Amount(row.btcCoof, row.btcMagnitude)},
                                           {"reward", RewardJson(row.reward)},
                                           {"claimed", claimed[row.userId]}});
                   return Json{{"contest", EventJson(*event, now())}, {"leaderboard", rows}};
               }));

    router.Post(
        "/admin/contests/start",
        signedIn([&store, &operators](const HttpRequest& req, HttpResponse& res, Connection& c,
                                      const Session& session, const Form& form) {
            std::optional<std::int64_t> duration;
            // A blank field counts as not given and leaves the length to StartNow. Otherwise 1 to
            // 744 hours are accepted and turned into seconds: 2 becomes 7200.
            if (const std::string* hours = form.Find("duration_hours"); hours && !hours->empty())
                duration = Form::CheckInt("duration_hours", *hours, 1, 24 * 31) * 3600;
            RequireConfirmation(form);
            const EventRecord event = store.contests.StartNow(c, duration);
            // The entry needs the new contest's id and finish time, so it is written once StartNow
            // has returned, in a transaction of its own.
            Transaction transaction(c);
            operators.AuditLocked(c, session.by, "contest-start", "contest " + std::to_string(event.id),
                                  "until " + FormatDateTime(event.finishedAt) + " UTC");
            transaction.Commit();
            Done(req, res, "/admin/contests/" + std::to_string(event.id), Json{{"contest", event.id}});
        }));

    router.Post(
        "/admin/contests/finish",
        signedIn([&store, &operators](const HttpRequest& req, HttpResponse& res, Connection& c,
                                      const Session& session, const Form& form) {
            RequireConfirmation(form);
            const auto event = store.contests.FinishNow(c);
            // Nothing to finish is a refusal here, while the command line treats it as a normal
            // result. No audit entry is written in that case.
            if (!event)
                throw ApiError::Refused("contest_not_active", "no contest is running");
            Transaction transaction(c);
            operators.AuditLocked(c, session.by, "contest-finish", "contest " + std::to_string(event->id),
                                  "");
            transaction.Commit();
            Done(req, res, "/admin/contests/" + std::to_string(event->id), Json{{"contest", event->id}});
        }));

    router.Get("/admin/store", page("store", [this, &store, now](const HttpRequest&, Connection& c) {
                   Json banners = Json::array();
                   for (const auto& stats : store.banners.Stats(c))
                       banners.push_back(Json{{"id", stats.banner.id},
                                              {"name", stats.banner.name},
                                              {"url", stats.banner.url},
                                              {"image", stats.banner.image},
                                              {"status", stats.banner.status},
                                              {"views", stats.views},
                                              {"clicks", stats.clicks}});
                   Json images = Json::array();
                   std::vector<std::string> files;
                   std::error_code error;
                   // With the error code, a missing or unreadable folder gives an empty list
                   // instead of an exception, and the page still opens. Subfolders are not
                   // searched.
                   for (const auto& entry : std::filesystem::directory_iterator(_bannerFolder, error))
                       if (entry.is_regular_file())
                           files.push_back("/banners/images/" + entry.path().filename().string());
                   // A directory is read in no particular order; sorting keeps the list stable
                   // between requests.
                   std::sort(files.begin(), files.end());
                   for (const auto& file : files)
                       images.push_back(file);
                   Json packs = Json::array();
                   // Goes by the configured products, so receipts for a sku that is no longer
                   // configured are not shown.
                   for (const auto& pack : store.Config().products) {
                       auto sold =
                           c.Prepare("SELECT COUNT(*), COALESCE(SUM(points), 0) FROM receipts WHERE sku = ?");
                       sold.Bind(1, pack.sku);
                       sold.Step();
                       packs.push_back(Json{{"id", pack.id},
                                            {"title", pack.title},
                                            {"sku", pack.sku},
                                            {"price_usd_cents", pack.priceUsd},
                                            {"gems", pack.points},
                                            {"sold", sold.Int(0)},
                                            {"gems_sold", sold.Int(1)}});
                   }
                   const std::int64_t t = now();
                   Json closes = Json::array();
                   // Covers the same number of days as the activity chart: from 13 days ago up to
                   // now.
                   auto candles = store.priceFeed.DailyCandles(t - (ChartDays - 1) * SecondsPerDay, t, t);
                   std::reverse(candles.begin(), candles.end());
                   for (const auto& candle : candles)
                       closes.push_back(Json{{"day", FormatDate(candle.time)}, {"close", candle.close}});
                   return Json{{"banners", banners},
                               {"images", images},
                               {"gem_packs", packs},
                               {"price", Json{{"spot", store.priceFeed.Spot(t)}, {"days", closes}}}};
               }));

    router.Post("/admin/banners/{}/edit",
                signedIn([this, &store, &operators](const HttpRequest& req, HttpResponse& res, Connection& c,
                                                    const Session& session, const Form& form) {
                    BannerSettings banner;
                    // PathId has limited the id to the range of a 32-bit integer, so the cast
                    // keeps its value.
                    banner.id = static_cast<int>(PathId(req.matches[1]));
                    banner.name = form.Text("name", 128);
                    banner.url = form.Text("url", 512);
                    // rfind with position 0 tests just the beginning of the text. Addresses with
                    // another scheme, such as javascript:, are refused, as the banner's url is
                    // meant to be opened on a click.
                    if (banner.url.rfind("https://", 0) != 0 && banner.url.rfind("http://", 0) != 0)
                        throw ApiError::Invalid("field \"url\" must be an http:// or https:// address");
                    banner.image = form.Text("image", 256);
                    const std::string prefix = "/banners/images/";
                    // The file name after the prefix, or nothing if the prefix is absent:
                    // "/banners/images/a.png" gives "a.png".
                    const std::string file =
                        banner.image.rfind(prefix, 0) == 0 ? banner.image.substr(prefix.size()) : "";
                    std::error_code error;
                    // The name must be a plain file directly in the banner folder. Refusing a
                    // slash and a leading dot rules out subfolders, ".." and hidden files before
                    // the path is built. The error code makes a failed lookup count as no file.
                    if (file.empty() || file.front() == '.' || file.find('/') != std::string::npos ||
                        !std::filesystem::is_regular_file(_bannerFolder / file, error))
                        throw ApiError::Invalid("field \"image\" must be one of the server's banner images");
                    banner.status = form.Text("status", 16);
                    if (banner.status != "active" && banner.status != "inactive")
                        throw ApiError::Invalid("field \"status\" must be active or inactive");
                    RequireConfirmation(form);
                    Transaction transaction(c);
                    // Throws a 404 for an unknown banner, before the audit entry and the commit.
                    // The edit also marks the row, so the next seeding does not overwrite it.
                    store.banners.EditLocked(c, banner);
                    // The detail holds the new values joined by bars, so the log shows what was
                    // set; the old values are not recorded.
                    operators.AuditLocked(c, session.by, "banner-edit", "banner " + std::to_string(banner.id),
                                          banner.name + " | " + banner.url + " | " + banner.image + " | " +
                                              banner.status);
                    transaction.Commit();
                    Done(req, res, "/admin/store", Json::object());
                }));

    router.Get("/admin/audit", page("audit", [&operators](const HttpRequest&, Connection& c) {
                   Json entries = Json::array();
                   // These entries are not limited to one player, so each row carries its target,
                   // which the player page leaves out.
                   for (const auto& entry : operators.AuditLog(c, "", 500))
                       entries.push_back(Json{{"id", entry.id},
                                              {"operator", entry.operatorName},
                                              {"action", entry.action},
                                              {"target", entry.target},
                                              {"detail", entry.detail},
                                              {"created_at", entry.createdAt}});
                   return Json{{"entries", entries}};
               }));
}

} // namespace idlerig::devserver
