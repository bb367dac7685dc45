/*
 * Ties the HTTP server to the game store and answers the requests made to it. A request passes
 * from the HTTP server to Serve(), through the router to a handler set up in Routes(), and comes
 * back as JSON, a page or an image. Guard() turns exceptions into error replies, so handlers
 * refuse a request by throwing. The constructor builds the store first, because the settings are
 * read back from it, then the HTTP server, the console and the routes. If the database asks for
 * checkpoints, a background thread makes them; the destructor ends request serving before it ends
 * that thread.
 */
#include "server/DevServer.h"

#include "server/ApiError.h"
#include "server/CalendarTime.h"
#include "server/Form.h"
#include "server/Messages.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include <sched.h>

namespace idlerig::devserver {
namespace {

using messages::Json;

constexpr const char* JsonType = "application/json; charset=utf-8";
constexpr std::size_t MaxBodyBytes = 64 * 1024; // every request body, however it is sent
// The highest id accepted from a path or a form, 2147483647; ids start at 1.
constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();
// Counts days with both ends included, so the widest range spans 299 days from its first day to
// its last.
constexpr int MaxCandles = 300;
// The index ties a name to its text in _pages, and the name is both the file name and the last
// part of the URL. The constructor and Routes() each loop over exactly three, so a new page means
// changing those loops too.
constexpr const char* PageNames[3] = {"privacy_policy", "terms", "licenses"};
// Frequent checkpoints keep the write-ahead log short: under thousands of uploads a second a log
// left for a whole second grows by tens of megabytes, and every commit and page lookup pays for it.
constexpr auto CheckpointInterval = std::chrono::milliseconds(100);

void Reply(HttpResponse& res, const Json& json, int status = 200) {
    res.status = status;
    res.SetContent(json.dump(), JsonType);
}

// The status is passed twice on purpose: once into the JSON body and once as the HTTP status, so
// the two agree.
void ReplyError(HttpResponse& res, int status, const std::string& type, const std::string& message) {
    Reply(res, messages::Error(status, type, message), status);
}

// Runs a route; a refused request gets its ErrorResponse, a fault a 500, and nothing half-done stays stored.
template <typename Body> void Guard(HttpResponse& res, Body&& body) {
    // The first matching handler wins, so the general std::exception handler has to stay last;
    // placed earlier, it would turn refusals derived from it into a 500.
    try {
        body();
    } catch (const ApiError& error) {
        // The exception's own text goes to the client here, so an ApiError message must be fit for
        // the player to see.
        ReplyError(res, error.Status(), error.Type(), error.what());
    } catch (const DatabaseUnavailable& error) {
        // Nothing was stored, or nothing more than what a failed commit may have stored: the client
        // may try again.
        spdlog::warn("request failed, the database is unavailable: {}", error.what());
        ReplyError(res, 503, "server_unavailable", "the server cannot reach its database, try again shortly");
    } catch (const std::exception& error) {
        spdlog::error("request failed: {}", error.what());
        // The client gets a fixed text; the exception's details go to the log alone.
        ReplyError(res, 500, "server_error", "internal server error");
    }
}

// Throws when the file cannot be opened. In the constructor that prevents the server from being
// created; in the banner image route it becomes a 500.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::ostringstream text;
    // An empty file sets the fail bit on `text`, not an exception, and the result is then an empty
    // string.
    text << in.rdbuf();
    return text.str();
}

// Reads the first placeholder of the route. Text that is no number, 0 and 2147483648 all give a
// 404 rather than a 400, as the id is part of the address.
std::int64_t PathId(const HttpRequest& req) {
    const auto id = Form::ParseInt(req.matches[1]);
    if (!id || *id < 1 || *id > Int32Max)
        throw ApiError::NotFound("no such id");
    return *id;
}

// Returns the name as text once it is known to parse. Callers rely on this when they dereference
// ParseStateName() on the result without checking it.
std::string PathStateName(const HttpRequest& req) {
    std::string name = req.matches[1];
    if (!ParseStateName(name))
        throw ApiError::NotFound("no game state named like that");
    return name;
}

// The CPUs this process may run on (its affinity, e.g. under taskset), at least one: one request
// thread each keeps them busy without threads queueing for them.
int UsableCpus() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    // The call fails if the kernel's CPU mask is larger than cpu_set_t, among other causes; two is
    // then assumed.
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0)
        return 2;
    return std::max(1, CPU_COUNT(&cpus));
}

// Names the errors raised by the HTTP server itself, before or outside any route. Statuses without
// a case go by range: 405 gives "bad_request", 503 gives "server_error".
const char* ErrorTypeOf(int status) {
    switch (status) {
    case 404:
        return "not_found";
    case 413:
        return "payload_too_large";
    case 431:
        return "header_too_large";
    default:
        return status >= 500 ? "server_error" : "bad_request";
    }
}

// Keeps trailing zeros, which a JSON number would lose: 64321.5 becomes "64321.50".
std::string Money(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

// `config` is moved into the store, so from here on the settings must be read from
// _store->Config(), not from the parameter.
DevServer::DevServer(ServerConfig config, const std::string& databaseAddress,
                     std::shared_ptr<const IServerClock> clock)
    : _store(std::make_unique<GameStore>(std::move(config), databaseAddress, std::move(clock))) {
    const auto& settings = _store->Config();
    // The pages stay in memory, so a changed file shows only after a restart, and a missing one is
    // found now instead of at the first request. Banner images, in contrast, are read from disk on
    // each request.
    for (int i = 0; i < 3; ++i)
        _pages[i] = ReadFile(settings.assetsDir / "pages" / (std::string(PageNames[i]) + ".html"));
    _bannerFolder = settings.assetsDir / "banners";
    if (!std::filesystem::is_directory(_bannerFolder))
        throw std::runtime_error("no banner image folder " + _bannerFolder.string());
    HttpServerSettings http;
    // On PostgreSQL a request spends most of its time waiting for the database's answers, so more
    // threads than CPUs keep the CPUs busy; on SQLite the work is all here.
    const int threadsPerCpu = _store->database.Kind() == DatabaseKind::Postgres ? 4 : 1;
    // A positive setting wins. Otherwise, with 8 usable CPUs, this gives 32 threads on PostgreSQL
    // and 8 on SQLite.
    http.threads = settings.threads > 0 ? settings.threads : UsableCpus() * threadsPerCpu;
    http.keepAliveMaxCount = settings.keepAliveMaxCount;
    http.maxConnections = static_cast<std::size_t>(settings.maxConnections);
    http.idleTimeoutSeconds = settings.idleTimeoutSeconds;
    http.requestTimeoutSeconds = settings.requestTimeoutSeconds;
    http.drainTimeoutSeconds = settings.drainTimeoutSeconds;
    http.maxBodyBytes = MaxBodyBytes;
    // The first callback answers requests; the second gives errors found by the HTTP server itself
    // the same JSON form as those of the routes.
    _http = std::make_unique<HttpServer>(
        http, [this](HttpRequest& request, HttpResponse& response) { Serve(request, response); },
        [](int status, const std::string& message, HttpResponse& response) {
            ReplyError(response, status, ErrorTypeOf(status), message);
        });
    // Has to exist before Routes(), which asks it to add its own routes.
    _console = std::make_unique<Console>(*_store, _bannerFolder);
    Routes();
    if (!_store->database.NeedsCheckpoints())
        return; // PostgreSQL looks after its own write-ahead log
    _store->database.UseBackgroundCheckpoints();
    // Started as the constructor's last step, when nothing more can fail while the thread is using
    // this object.
    _checkpointer = std::jthread([this](std::stop_token stop) {
        std::unique_lock lock(_checkpointMutex);
        while (!stop.stop_requested()) {
            // The predicate is always false, so the wait ends only on the timeout or on a stop
            // request. Passing the stop token lets request_stop() wake the thread at once instead
            // of after the interval.
            _checkpointWake.wait_for(lock, stop, CheckpointInterval, [] { return false; });
            // A stop request also ends the wait; the last checkpoint is left to the destructor.
            if (stop.stop_requested())
                break;
            // An exception leaving the thread's function would end the whole process. A failed
            // checkpoint is logged instead, and the next round tries again.
            try {
                _store->database.Checkpoint();
            } catch (const std::exception& error) {
                spdlog::warn("checkpoint failed: {}", error.what());
            }
        }
    });
}

// The order matters: requests end first, then the background thread is joined, and only then is
// the final checkpoint made, with neither of them still at work on the database.
DevServer::~DevServer() {
    Stop();
    _checkpointer.request_stop();
    // On a database that needs no checkpoints the thread was never started, and there is nothing
    // to join.
    if (_checkpointer.joinable())
        _checkpointer.join();
    // Destructors are noexcept by default, so an exception escaping here would terminate the
    // process.
    try {
        _store->database.Checkpoint();
    } catch (const std::exception& error) {
        spdlog::warn("checkpoint failed: {}", error.what());
    }
}

int DevServer::Bind(const std::string& host, int port) {
    _port = _http->Bind(host, port);
    return _port;
}

// Serves on the calling thread; Start() is the variant that gives it a thread of its own.
void DevServer::Run() {
    _http->Run();
}

int DevServer::Start(const std::string& host, int port) {
    // Binding happens on the caller's thread, so an exception from it reaches the caller; thrown
    // inside _thread it would terminate the process.
    Bind(host, port);
    _thread = std::thread([this] { Run(); });
    // The socket is already listening; wait until it is served so that Stop() finds it running.
    while (!_http->IsRunning())
        std::this_thread::yield();
    return _port;
}

// May be called again, as the destructor does after an explicit Stop(): the thread is no longer
// joinable the second time, nor is there one if Run() was used directly. It must not be called
// from _thread, which cannot join itself.
void DevServer::Stop() {
    _http->Stop();
    if (_thread.joinable())
        _thread.join();
}

void DevServer::Serve(HttpRequest& request, HttpResponse& response) {
    // Covers unmatched addresses and the routes without a Guard of their own, such as the banner
    // images. Where a route has its own Guard, the error reply is already written and no exception
    // arrives here.
    Guard(response, [&] {
        if (!_router.Dispatch(request, response))
            throw ApiError::NotFound("no such address");
    });
    // Only the method, path and status: bodies and headers carry tokens, receipts and secrets.
    spdlog::debug("{} {} {}", request.method, request.path, response.status);
}

// Tells a short database outage from a long one. With databaseWaitSeconds at 10, a first failed
// check at second 100 and another at 104 both answer 200 with "waiting for the database"; one at
// 110 answers 503, as 10 is no longer less than 10. A check that succeeds clears the record.
void DevServer::Health(HttpResponse& response) {
    if (_draining)
        return ReplyError(response, 503, "server_unavailable", "the server is stopping");
    try {
        // One round trip on a pooled connection, without waiting for a database that is away.
        auto connection = _store->database.Acquire(Database::Wait::No);
        connection->Prepare("SELECT 1").Run();
    } catch (const std::exception& error) {
        // For as long as requests wait for the database (a restart takes a moment) this process
        // still takes work: were every process reported down, the balancer would refuse everything.
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        // Zero stands for "reachable". The exchange succeeds only for the first failed check, so
        // later or simultaneous ones neither move the start of the outage nor log it again.
        std::int64_t reachable = 0;
        if (_unreachableSince.compare_exchange_strong(reachable, now))
            spdlog::warn("health check: the database cannot be reached: {}", error.what());
        const auto away = std::chrono::steady_clock::duration(now - _unreachableSince.load());
        if (std::chrono::duration<double>(away).count() < _store->Config().databaseWaitSeconds)
            return Reply(response, Json{{"status", "waiting for the database"}});
        return ReplyError(response, 503, "server_unavailable", "the server cannot reach its database");
    }
    // The exchange returns the old value while clearing it, so only one of several simultaneous
    // checks reports the recovery.
    if (_unreachableSince.exchange(0) != 0)
        spdlog::info("health check: the database is reachable again");
    Reply(response, Json{{"status", "ok"}});
}

// The handlers run long after this function has returned. They refer to the store and to this
// object, which must outlive them, and hold copies of local helpers such as `now`.
void DevServer::Routes() {
    auto& http = _router;
    GameStore& store = *_store;

    // Every authorized route: the bearer token's user, then the route's own work.
    auto authorized = [&store](auto work) {
        return [&store, work](const HttpRequest& req, HttpResponse& res) {
            // Guard stands outside database.Run(), so a failure unwinds the read transaction and
            // passes through Run() before it becomes a reply. Caught further in, it would look
            // like success to Run().
            Guard(res, [&] {
                store.database.Run([&](Connection& connection) {
                    const ReadTransaction reads(connection);
                    // A throw from here skips `work`, so no authorized handler runs without a
                    // user.
                    const UserRecord user =
                        store.accounts.Authenticate(connection, req.Header("Authorization"));
                    work(req, res, connection, user);
                });
            });
        };
    };
    auto now = [&store] { return store.Clock().Now(); };

    http.Get("/api/v2/users/me",
             authorized([&store](const auto&, auto& res, Connection& c, const UserRecord& user) {
                 store.contests.RefreshForReading(c);
                 // Built from the id, because `user` was read before the refresh.
                 Reply(res, store.UserResponse(c, user.id));
             }));

    http.Put("/api/v2/users/{}/state",
             authorized([&store, now](const auto& req, auto& res, Connection& c, const UserRecord& user) {
                 const std::string stateName = PathStateName(req);
                 // A state this user may not access gets a 404, the same status as a name that
                 // does not exist. The check comes before the body is parsed or anything is saved.
                 if (!store.contests.CanAccessState(c, user.id, *ParseStateName(stateName)))
                     throw ApiError::NotFound("no game state " + stateName + " for this user");
                 const auto saved = store.states.SaveUpload(
                     c, user.id, stateName, SaveStates::FromForm(Form::Parse(req.body), now()));
                 // The game does not read this reply: the time of the copy is all it says.
                 Reply(res, Json{{"status", "ok"}, {"file_updated_time", saved.fileUpdatedTime}});
             }));

    http.Get("/api/v2/users/{}/state",
             authorized([&store, now](const auto& req, auto& res, Connection& c, const UserRecord& user) {
                 const std::string stateName = PathStateName(req);
                 if (!store.contests.CanAccessState(c, user.id, *ParseStateName(stateName)))
                     throw ApiError::NotFound("no game state " + stateName + " for this user");
                 const auto state = store.states.Load(c, user.id, stateName);
                 // Lists the boosters of the state named in the path, whereas the market route
                 // takes those of the user's current state.
                 Reply(res, messages::State(state, store.boosters.Owned(c, user.id, stateName), now()));
             }));

    // Not wrapped in authorized(), since this is where a client gets its token.
    http.Post("/api/v2/users/sign_in", [&store](const HttpRequest& req, HttpResponse& res) {
        Guard(res, [&] {
            const Form form = Form::Parse(req.body);
            const std::string* clientId = form.Find("client_id");
            const std::string* clientSecret = form.Find("client_secret");
            SignInRequest request;
            // An absent credential becomes empty text and goes through the same client check, so
            // it is not reported as a missing field.
            request.clientId = clientId ? *clientId : "";
            request.clientSecret = clientSecret ? *clientSecret : "";
            if (!store.accounts.IsKnownClient(request.clientId, request.clientSecret))
                throw ApiError(401, "invalid_client", "unknown client credentials");
            // The fields are read only after the client is accepted, and before database.Run(), so
            // a malformed form is refused without entering it.
            request.deviceUuid = form.Text("device_uuid", 128);
            request.platform = form.Text("platform", 16);
            if (request.platform != "android" && request.platform != "ios" && request.platform != "editor")
                throw ApiError::Invalid("field \"platform\" must be android, ios or editor");
            request.socialId = form.OptionalText("social_id", 256);
            request.username = form.OptionalText("username", 64);
            store.database.Run([&](Connection& connection) {
                const auto result = store.accounts.SignIn(connection, request);
                Reply(res, messages::SignIn(result.accessToken, result.user,
                                            store.banners.Current(connection), store.Config()));
            });
        });
    });

    // Kept out of authorized() and database.Run(), because Health() needs its own attempt that
    // does not wait for the database.
    http.Get("/healthz", [this](const HttpRequest&, HttpResponse& res) { Health(res); });

    http.Get("/api/v2/users/server_time", [now](const HttpRequest&, HttpResponse& res) {
        Reply(res, Json{{"time", now()}});
    });

    http.Get("/api/v2/market/{}",
             authorized([&store, now](const auto& req, auto& res, Connection& c, const UserRecord& user) {
                 if (req.matches[1] != "android")
                     throw ApiError::NotFound("no market for this platform");
                 Reply(res, messages::Market(store.Config(),
                                             store.boosters.Owned(c, user.id, user.currentStateName), now()));
             }));

    http.Post("/api/v2/market/android/buy_product",
              authorized([&store](const auto& req, auto& res, Connection& c, const UserRecord& user) {
                  const Form form = Form::Parse(req.body);
                  store.purchases.BuyProduct(c, user, form.Text("sku", 128), form.Text("receipt", 8192));
                  // The refresh follows the purchase, and the reply is built last so that it
                  // reflects both.
                  store.contests.Refresh(c);
                  Reply(res, store.UserResponse(c, user.id));
              }));

    http.Post("/api/v2/market/buy_booster/{}",
              authorized([&store, now](const auto& req, auto& res, Connection& c, const UserRecord& user) {
                  Reply(res, messages::Booster(store.boosters.Buy(c, user, PathId(req)), now()));
              }));

    http.Post("/api/v2/users/use_booster/{}",
              authorized([&store, now](const auto& req, auto& res, Connection& c, const UserRecord& user) {
                  Reply(res, messages::Booster(store.boosters.Use(c, user, PathId(req)), now()));
              }));

    http.Post("/api/v2/users/use_ads_booster",
              authorized([&store, now](const auto& req, auto& res, Connection& c, const UserRecord& user) {
                  const Form form = Form::Parse(req.body);
                  Reply(res, messages::Booster(
                                 store.boosters.GrantForAd(c, user, form.Text("booster_type", 16)), now()));
              }));

    http.Post("/api/v2/users/click_booster_cooldown",
              authorized([&store](const auto& req, auto& res, Connection& c, const UserRecord& user) {
                  const Form form = Form::Parse(req.body);
                  const std::string gameType = form.Text("game_type", 16);
                  // The game's clock is only checked for its form: the server's clock decides.
                  if (!ParseDateTime(form.Text("start", 32)))
                      throw ApiError::BadRequest(
                          "field \"start\" is not a date and time yyyy-MM-dd HH:mm:ss");
                  store.accounts.StartClickBooster(c, user, gameType);
                  store.contests.Refresh(c);
                  Reply(res, store.UserResponse(c, user.id));
              }));

    http.Post("/api/v2/events/join",
              authorized([&store](const auto&, auto& res, Connection& c, const UserRecord& user) {
                  // Refresh comes first here and in the switch and claim routes, so that the
                  // action works on contests already brought up to date.
                  store.contests.Refresh(c);
                  store.contests.Join(c, user);
                  Reply(res, store.UserResponse(c, user.id));
              }));

    http.Post("/api/v2/states/{}/switch",
              authorized([&store](const auto& req, auto& res, Connection& c, const UserRecord& user) {
                  store.contests.Refresh(c);
                  store.contests.Switch(c, user, req.matches[1]);
                  Reply(res, store.UserResponse(c, user.id));
              }));

    http.Post("/api/v2/events/claim_reward",
              authorized([&store](const auto&, auto& res, Connection& c, const UserRecord& user) {
                  store.contests.Refresh(c);
                  store.contests.Claim(c, user);
                  Reply(res, store.UserResponse(c, user.id));
              }));

    http.Get("/api/v2/events/leaderboards",
             authorized([&store](const auto&, auto& res, Connection& c, const UserRecord&) {
                 store.contests.Refresh(c);
                 const auto event = store.contests.Current(c);
                 // With no current event the weekly list is empty, and the all-time list is still
                 // sent.
                 const auto weekly =
                     event ? store.contests.EventLeaderboard(c, *event) : std::vector<LeaderboardRow>{};
                 Reply(res, messages::Leaderboard(weekly, store.contests.AllTimeLeaderboard(c)));
             }));

    http.Get("/api/v2/banners/get",
             authorized([&store](const auto&, auto& res, Connection& c, const UserRecord&) {
                 // Starts as an object so that the reply is {} when there is no banner, with the
                 // "banner" key left out.
                 Json reply = Json::object();
                 if (const auto banner = store.banners.Current(c))
                     reply["banner"] = messages::Banner(*banner);
                 Reply(res, reply);
             }));

    http.Post("/api/v2/banners/click",
              authorized([&store](const auto& req, auto& res, Connection& c, const UserRecord&) {
                  // The id has the same bounds as in PathId(), but it comes from the form.
                  store.banners.CountClick(c, Form::Parse(req.body).Int("id", 1, Int32Max));
                  Reply(res, messages::Done());
              }));

    http.Post("/api/v2/banners/show",
              authorized([&store](const auto& req, auto& res, Connection& c, const UserRecord&) {
                  store.banners.CountView(c, Form::Parse(req.body).Int("id", 1, Int32Max));
                  Reply(res, messages::Done());
              }));

    http.Post("/api/v2/devices/create",
              authorized([&store](const auto& req, auto& res, Connection& c, const UserRecord& user) {
                  // The brackets are part of the field's literal name.
                  store.devices.Register(c, user.id, Form::Parse(req.body).Text("device[token]", 4096));
                  Reply(res, messages::Done());
              }));

    _console->AddRoutes(http);

    // The price feed, at the paths of the public price APIs.
    auto spot = [&store, now](const HttpRequest&, HttpResponse& res) {
        Reply(res, Json{{"data", Json{{"amount", Money(store.priceFeed.Spot(now()))},
                                      {"base", "BTC"},
                                      {"currency", "USD"}}}});
    };
    // Both spellings are registered, with and without the final slash, and share one handler.
    http.Get("/v2/prices/BTC-USD/sell/", spot);
    http.Get("/v2/prices/BTC-USD/sell", spot);

    http.Get("/products/BTC-USD/candles", [&store, now](const HttpRequest& req, HttpResponse& res) {
        // The exchange API's own error form: {"message": "..."} with a 400.
        auto refuse = [&res](const std::string& message) { Reply(res, Json{{"message", message}}, 400); };
        // Has its own try block because Guard() would answer in this server's usual error form
        // instead.
        try {
            const std::int64_t current = now();
            auto param = [&req](const char* key) {
                const std::string* value = req.Query(key);
                return value ? *value : std::string();
            };
            // The parameter may be left out, but if present it must be exactly one day in seconds,
            // as only daily candles are served.
            if (req.Query("granularity")) {
                const auto granularity = Form::ParseInt(param("granularity"));
                if (!granularity || *granularity != SecondsPerDay)
                    return refuse("Unsupported granularity");
            }
            // Without a range, the last 300 days are served: today and the 299 before it.
            std::int64_t start = current - (MaxCandles - 1) * SecondsPerDay, end = current;
            // Either parameter alone also leads here, and the absent one is then parsed as empty
            // text.
            if (req.Query("start") || req.Query("end")) {
                const auto from = ParseDateOrDateTime(param("start"));
                const auto to = ParseDateOrDateTime(param("end"));
                if (!from || !to)
                    return refuse("Invalid start or end");
                if (*to < *from)
                    return refuse("end is before start");
                // Counts calendar days, both ends included: days 1000 to 1299 make 300 and pass,
                // 1000 to 1300 make 301 and are refused. Two times a few minutes apart across
                // midnight count as two days.
                if (DayOf(*to) - DayOf(*from) + 1 > MaxCandles)
                    return refuse("Too many candles requested");
                start = *from;
                end = *to;
            }
            auto candles = Json::array();
            // Each candle is a plain array whose values are known by position alone, so their
            // order must not change.
            for (const auto& candle : store.priceFeed.DailyCandles(start, end, current))
                candles.push_back(Json::array(
                    {candle.time, candle.low, candle.high, candle.open, candle.close, candle.volume}));
            Reply(res, candles);
        } catch (const std::exception& error) {
            spdlog::error("candles failed: {}", error.what());
            Reply(res, Json{{"message", "internal error"}}, 500);
        }
    });

    for (int i = 0; i < 3; ++i) {
        // `i` is captured by value, since the loop variable is gone when a request arrives.
        http.Get(std::string("/pages/") + PageNames[i], [this, i](const HttpRequest&, HttpResponse& res) {
            res.SetContent(_pages[i], "text/html; charset=utf-8");
        });
    }

    // Banner images: plain file names of the banner folder only.
    http.Get("/banners/images/{}", [this](const HttpRequest& req, HttpResponse& res) {
        const std::string& name = req.matches[1];
        // The list of characters has no slash, so a name cannot point into another folder, and the
        // check of the first character refuses ".." and hidden files.
        if (name.front() == '.' ||
            name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.-") !=
                std::string::npos)
            throw ApiError::NotFound("no such image");
        const std::filesystem::path file = _bannerFolder / name;
        std::error_code error;
        // The overload with an error code returns false instead of throwing, so a file system
        // error gives a 404 here, not a 500.
        if (!std::filesystem::is_regular_file(file, error))
            throw ApiError::NotFound("no such image");
        // The comparison is case-sensitive: "a.png" is sent as image/png, "a.PNG" as
        // application/octet-stream.
        const std::string extension = file.extension().string();
        res.SetContent(ReadFile(file), extension == ".png" ? "image/png"
                                       : extension == ".jpg" || extension == ".jpeg"
                                           ? "image/jpeg"
                                           : "application/octet-stream");
    });
}

} // namespace idlerig::devserver
