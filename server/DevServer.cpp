#include "server/DevServer.h"

#include "server/ApiError.h"
#include "server/CalendarTime.h"
#include "server/Form.h"
#include "server/Messages.h"

#include <httplib.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>

namespace idlerig::devserver {
namespace {

using messages::Json;

constexpr const char* JsonType = "application/json; charset=utf-8";
constexpr std::size_t MaxBodyBytes = 64 * 1024;
constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr int MaxCandles = 300;
constexpr const char* PageNames[3] = {"privacy_policy", "terms", "licenses"};

// The library listens with a backlog of 5, so a burst of new connections (the game opens one per
// request) would wait for TCP's one-second retry. Listening again on the bound socket raises it.
class HttpServer : public httplib::Server {
public:
    void RaiseBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

void Reply(httplib::Response& res, const Json& json, int status = 200) {
    res.status = status;
    res.set_content(json.dump(), JsonType);
}

void ReplyError(httplib::Response& res, int status, const std::string& type, const std::string& message) {
    Reply(res, messages::Error(status, type, message), status);
}

// Runs a route; a refused request gets its ErrorResponse, a fault a 500, and nothing half-done stays stored.
template <typename Body> void Guard(httplib::Response& res, Body&& body) {
    try {
        body();
    } catch (const ApiError& error) {
        ReplyError(res, error.Status(), error.Type(), error.what());
    } catch (const std::exception& error) {
        spdlog::error("request failed: {}", error.what());
        ReplyError(res, 500, "server_error", "internal server error");
    }
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::int64_t PathId(const httplib::Request& req) {
    const auto id = Form::ParseInt(req.matches[1].str());
    if (!id || *id < 1 || *id > Int32Max)
        throw ApiError::NotFound("no such id");
    return *id;
}

std::string PathStateName(const httplib::Request& req) {
    std::string name = req.matches[1].str();
    if (!ParseStateName(name))
        throw ApiError::NotFound("no game state named like that");
    return name;
}

std::string Money(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

DevServer::DevServer(ServerConfig config, const std::string& databasePath,
                     std::shared_ptr<const IServerClock> clock)
    : _store(std::make_unique<GameStore>(std::move(config), databasePath, std::move(clock))),
      _http(std::make_unique<HttpServer>()) {
    const auto& settings = _store->Config();
    for (int i = 0; i < 3; ++i)
        _pages[i] = ReadFile(settings.assetsDir / "pages" / (std::string(PageNames[i]) + ".html"));
    if (!_http->set_mount_point("/banners/images", (settings.assetsDir / "banners").string()))
        throw std::runtime_error("no banner image folder " + (settings.assetsDir / "banners").string());
    const int threads = settings.threads;
    _http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    _http->set_keep_alive_max_count(static_cast<std::size_t>(settings.keepAliveMaxCount));
    _http->set_payload_max_length(MaxBodyBytes);
    _http->set_tcp_nodelay(true);
    // Only SO_REUSEADDR: with the library's default SO_REUSEPORT a second server on the same port
    // would bind too and share the connections instead of failing.
    _http->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    Routes();
    _store->database.UseBackgroundCheckpoints();
    _checkpointer = std::jthread([this](std::stop_token stop) {
        std::unique_lock lock(_checkpointMutex);
        while (!stop.stop_requested()) {
            _checkpointWake.wait_for(lock, stop, std::chrono::seconds(1), [] { return false; });
            if (stop.stop_requested())
                break;
            try {
                _store->database.Checkpoint();
            } catch (const std::exception& error) {
                spdlog::warn("checkpoint failed: {}", error.what());
            }
        }
    });
}

DevServer::~DevServer() {
    Stop();
    _checkpointer.request_stop();
    if (_checkpointer.joinable())
        _checkpointer.join();
    try {
        _store->database.Checkpoint();
    } catch (const std::exception& error) {
        spdlog::warn("checkpoint failed: {}", error.what());
    }
}

int DevServer::Bind(const std::string& host, int port) {
    const bool bound =
        port == 0 ? (port = _http->bind_to_any_port(host)) > 0 : _http->bind_to_port(host, port);
    if (!bound)
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    static_cast<HttpServer&>(*_http).RaiseBacklog();
    _port = port;
    return port;
}

void DevServer::Run() {
    _http->listen_after_bind();
}

int DevServer::Start(const std::string& host, int port) {
    Bind(host, port);
    _thread = std::thread([this] { Run(); });
    // The socket is already listening; wait until the accept loop runs so that Stop() can end it.
    while (!_http->is_running())
        std::this_thread::yield();
    return _port;
}

void DevServer::Stop() {
    if (_thread.joinable()) {
        while (!_http->is_running())
            std::this_thread::yield();
        _http->stop();
        _thread.join();
    } else {
        _http->stop();
    }
}

void DevServer::Routes() {
    auto& http = *_http;
    GameStore& store = *_store;

    // Every authorized route: the bearer token's user, then the route's own work.
    auto authorized = [&store](auto work) {
        return [&store, work](const httplib::Request& req, httplib::Response& res) {
            Guard(res, [&] {
                auto connection = store.database.Acquire();
                const UserRecord user =
                    store.accounts.Authenticate(*connection, req.get_header_value("Authorization"));
                work(req, res, *connection, user);
            });
        };
    };
    auto now = [&store] { return store.Clock().Now(); };

    http.Get("/api/v2/users/me",
             authorized([&store](const auto&, auto& res, Connection& c, const UserRecord& user) {
                 store.contests.Refresh(c);
                 Reply(res, store.UserResponse(c, user.id));
             }));

    http.Put(R"(/api/v2/users/([^/]+)/state)",
             authorized([&store, now](const auto& req, auto& res, Connection& c, const UserRecord& user) {
                 const std::string stateName = PathStateName(req);
                 if (!store.contests.CanAccessState(c, user.id, *ParseStateName(stateName)))
                     throw ApiError::NotFound("no game state " + stateName + " for this user");
                 const auto saved = store.states.Save(c, user.id, stateName,
                                                      SaveStates::FromForm(Form::Parse(req.body), now()));
                 Reply(res, messages::State(saved, store.boosters.Owned(c, user.id, stateName), now()));
             }));

    http.Get(R"(/api/v2/users/([^/]+)/state)",
             authorized([&store, now](const auto& req, auto& res, Connection& c, const UserRecord& user) {
                 const std::string stateName = PathStateName(req);
                 if (!store.contests.CanAccessState(c, user.id, *ParseStateName(stateName)))
                     throw ApiError::NotFound("no game state " + stateName + " for this user");
                 const auto state = store.states.Load(c, user.id, stateName);
                 Reply(res, messages::State(state, store.boosters.Owned(c, user.id, stateName), now()));
             }));

    http.Post("/api/v2/users/sign_in", [&store](const httplib::Request& req, httplib::Response& res) {
        Guard(res, [&] {
            const Form form = Form::Parse(req.body);
            const std::string* clientId = form.Find("client_id");
            const std::string* clientSecret = form.Find("client_secret");
            SignInRequest request;
            request.clientId = clientId ? *clientId : "";
            request.clientSecret = clientSecret ? *clientSecret : "";
            if (!store.accounts.IsKnownClient(request.clientId, request.clientSecret))
                throw ApiError(401, "invalid_client", "unknown client credentials");
            request.deviceUuid = form.Text("device_uuid", 128);
            request.platform = form.Text("platform", 16);
            if (request.platform != "android" && request.platform != "ios" && request.platform != "editor")
                throw ApiError::Invalid("field \"platform\" must be android, ios or editor");
            request.socialId = form.OptionalText("social_id", 256);
            request.username = form.OptionalText("username", 64);
            auto connection = store.database.Acquire();
            const auto result = store.accounts.SignIn(*connection, request);
            Reply(res, messages::SignIn(result.accessToken, result.user, store.banners.Current(*connection),
                                        store.Config()));
        });
    });

    http.Get("/api/v2/users/server_time", [now](const httplib::Request&, httplib::Response& res) {
        Reply(res, Json{{"time", now()}});
    });

    http.Get(R"(/api/v2/market/([^/]+))",
             authorized([&store, now](const auto& req, auto& res, Connection& c, const UserRecord& user) {
                 if (req.matches[1].str() != "android")
                     throw ApiError::NotFound("no market for this platform");
                 Reply(res, messages::Market(store.Config(),
                                             store.boosters.Owned(c, user.id, user.currentStateName), now()));
             }));

    http.Post("/api/v2/market/android/buy_product",
              authorized([&store](const auto& req, auto& res, Connection& c, const UserRecord& user) {
                  const Form form = Form::Parse(req.body);
                  store.purchases.BuyProduct(c, user, form.Text("sku", 128), form.Text("receipt", 8192));
                  store.contests.Refresh(c);
                  Reply(res, store.UserResponse(c, user.id));
              }));

    http.Post(R"(/api/v2/market/buy_booster/([^/]+))",
              authorized([&store, now](const auto& req, auto& res, Connection& c, const UserRecord& user) {
                  Reply(res, messages::Booster(store.boosters.Buy(c, user, PathId(req)), now()));
              }));

    http.Post(R"(/api/v2/users/use_booster/([^/]+))",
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
                  store.contests.Refresh(c);
                  store.contests.Join(c, user);
                  Reply(res, store.UserResponse(c, user.id));
              }));

    http.Post(R"(/api/v2/states/([^/]+)/switch)",
              authorized([&store](const auto& req, auto& res, Connection& c, const UserRecord& user) {
                  store.contests.Refresh(c);
                  store.contests.Switch(c, user, req.matches[1].str());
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
                 const auto weekly =
                     event ? store.contests.EventLeaderboard(c, *event) : std::vector<LeaderboardRow>{};
                 Reply(res, messages::Leaderboard(weekly, store.contests.AllTimeLeaderboard(c)));
             }));

    http.Get("/api/v2/banners/get",
             authorized([&store](const auto&, auto& res, Connection& c, const UserRecord&) {
                 Json reply = Json::object();
                 if (const auto banner = store.banners.Current(c))
                     reply["banner"] = messages::Banner(*banner);
                 Reply(res, reply);
             }));

    http.Post("/api/v2/banners/click",
              authorized([&store](const auto& req, auto& res, Connection& c, const UserRecord&) {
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
                  store.devices.Register(c, user.id, Form::Parse(req.body).Text("device[token]", 4096));
                  Reply(res, messages::Done());
              }));

    // The price feed, at the paths of the public price APIs.
    auto spot = [&store, now](const httplib::Request&, httplib::Response& res) {
        Reply(res, Json{{"data", Json{{"amount", Money(store.priceFeed.Spot(now()))},
                                      {"base", "BTC"},
                                      {"currency", "USD"}}}});
    };
    http.Get("/v2/prices/BTC-USD/sell/", spot);
    http.Get("/v2/prices/BTC-USD/sell", spot);

    http.Get("/products/BTC-USD/candles", [&store, now](const httplib::Request& req, httplib::Response& res) {
        // The exchange API's own error form: {"message": "..."} with a 400.
        auto refuse = [&res](const std::string& message) { Reply(res, Json{{"message", message}}, 400); };
        try {
            const std::int64_t current = now();
            if (req.has_param("granularity")) {
                const auto granularity = Form::ParseInt(req.get_param_value("granularity"));
                if (!granularity || *granularity != SecondsPerDay)
                    return refuse("Unsupported granularity");
            }
            std::int64_t start = current - (MaxCandles - 1) * SecondsPerDay, end = current;
            if (req.has_param("start") || req.has_param("end")) {
                const auto from = ParseDateOrDateTime(req.get_param_value("start"));
                const auto to = ParseDateOrDateTime(req.get_param_value("end"));
                if (!from || !to)
                    return refuse("Invalid start or end");
                if (*to < *from)
                    return refuse("end is before start");
                if (DayOf(*to) - DayOf(*from) + 1 > MaxCandles)
                    return refuse("Too many candles requested");
                start = *from;
                end = *to;
            }
            auto candles = Json::array();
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
        http.Get(std::string("/pages/") + PageNames[i],
                 [this, i](const httplib::Request&, httplib::Response& res) {
                     res.set_content(_pages[i], "text/html; charset=utf-8");
                 });
    }

    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            ReplyError(res, res.status, res.status == 404 ? "not_found" : "bad_request",
                       res.status == 404 ? "no such address" : "the request was refused");
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        ReplyError(res, 500, "server_error", "internal server error");
    });
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // Only the method, path and status: bodies and headers carry tokens, receipts and secrets.
        spdlog::debug("{} {} {}", req.method, req.path, res.status);
    });
}

} // namespace idlerig::devserver
