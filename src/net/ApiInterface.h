#pragma once
// The game's one HTTP client. Builds GET, POST and PUT requests with the game's headers
// ("AppVersion"; "Authorization: Bearer <player token>" when authorized; URL-encoded forms in field
// order), sends them through the HTTP transport and turns every reply into exactly one of: a parsed
// result for the caller, an ErrorData for the caller, or only a log line and an analytics event.
//   success status (200-299, 304): the body read into T (empty body: none), then the connection
//       status is set to true (notified even when unchanged); a body that does not fit T calls
//       nothing and leaves the status; the price-history request is read as a list of lists.
//   other status: onFailure(ErrorData) with the server's error type (letter case ignored).
//   transport error, abort, time-outs: neither callback; a transport error or time-out of any
//       request but the price history sets the status to false (the server cannot be reached).
// A request that ends with neither callback for any reason but an abort (transport error,
// time-out, a success reply whose body does not fit) is told on UnansweredRequests, so a caller
// that waits for it (the start-up) can give up and offer a retry instead of waiting for ever.
// Also the sign-in (games sign-in service first, then the game server), every game-server
// operation and the exchange-rate feed. App-wide; main thread only. The loop, transport and
// sign-in service must outlive it; replies that arrive after it is gone are dropped.
// A floor per request (method, full address and form), whatever the callers and the replies: a
// request goes out when the same one is not on its way and last went out at least
// requestFloorSeconds ago (on the frames' time or the loop's clock, whichever ran more), else it
// waits its turn. Waiting GETs of one address are sent once and every caller gets the reply;
// other methods wait in order, one per turn. So no loop of a caller's making can storm a server.
// A game going to the background or quitting sends at once (its last save must not wait).

#include "engine/HttpTransport.h"
#include "engine/MainLoop.h"
#include "net/BuildSettings.h"
#include "net/ChartCandleModel.h"
#include "net/ErrorData.h"
#include "net/Form.h"
#include "net/IGamesSignInService.h"
#include "net/JsonFields.h"
#include "net/Messages.h"
#include "persistence/ISaveServer.h"
#include "reactive/EventStream.h"
#include "reactive/ObservableValue.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace idlerig {

class FacebookManager;

// The sign-in platform; its name is sent as text.
enum class SocialType : std::int32_t { none = 0, android = 1, ios = 2, editor = 3 };
std::string_view SocialTypeName(SocialType type);

// A request that ended without a result or an error for its caller.
struct UnansweredRequest {
    std::string url;
    std::string reason; // for the log and the headless game's message
};

class ApiInterface final : public ISaveServer {
public:
    template <typename T> using SuccessCallback = std::function<void(std::shared_ptr<T>)>;
    using ErrorCallback = std::function<void(const ErrorData&)>;
    using UnansweredCallback = std::function<void(const std::string& reason)>;

    struct Settings {
        EnvironmentSettings environment;
        std::string appVersion;                              // the "AppVersion" header
        std::function<std::string()> playerToken;            // none: PlayerPrefsHelper::GetPlayersToken
        std::function<std::string()> deviceUniqueIdentifier; // taken at sign-in
        double requestFloorSeconds = 2; // per endpoint (the deferred save's own rhythm); 0: none
    };

    ApiInterface(MainLoop& loop, IHttpTransport& transport, IGamesSignInService& gamesSignIn,
                 Settings settings);
    ~ApiInterface() override;
    ApiInterface(const ApiInterface&) = delete;
    ApiInterface& operator=(const ApiInterface&) = delete;

    // Activates the games sign-in service as the platform's social service; later calls do nothing.
    void Start();
    bool IsStarted() const { return _started; }
    const EventStream<Unit>& OnStarted() const { return _startedStream; }

    const std::string& MainUrl() const { return _mainUrl; } // base address + "/api/v2"
    const EnvironmentSettings& Environment() const { return _settings.environment; }
    // True when created; false after a transport error or time-out; true again after any success.
    const ObservableValue<bool>& internetConnectionStatus() const { return _internetConnectionStatus; }
    const EventStream<UnansweredRequest>& UnansweredRequests() const { return _unansweredRequests; }
    const std::string& DeviceUniqueIdentifier() const { return _deviceUniqueIdentifier; }
    // Callers whose request waits for its endpoint's turn (not sent yet).
    std::size_t RequestsWaiting() const { return _waitingCallers; }
    bool IsReadyToSignIn() const { return isReadyToSignIn; }
    bool IsSocial() const { return isSocial; }

    // --- request frame; `call` is a full address ---
    template <typename T>
    HttpRequestHandle Get(std::string call, SuccessCallback<T> onSuccess, ErrorCallback onFailure,
                          bool isAuthorized) {
        return Send(HttpMethod::Get, std::move(call), {}, isAuthorized, true,
                    MakeReader<T>(std::move(onSuccess)), std::move(onFailure));
    }
    template <typename T>
    HttpRequestHandle Post(std::string call, Form form, SuccessCallback<T> onSuccess, ErrorCallback onFailure,
                           bool isAuthorized, bool trackDevToDevLogs) {
        return Send(HttpMethod::Post, std::move(call), std::move(form), isAuthorized, trackDevToDevLogs,
                    MakeReader<T>(std::move(onSuccess)), std::move(onFailure));
    }
    // onUnanswered (optional) runs when the request ends with neither callback (transport error,
    // time-out, abort, a reply that does not fit), with the reason.
    template <typename T>
    HttpRequestHandle Put(std::string call, Form form, SuccessCallback<T> onSuccess, ErrorCallback onFailure,
                          UnansweredCallback onUnanswered = {}) {
        return Send(HttpMethod::Put, std::move(call), std::move(form), true, false,
                    MakeReader<T>(std::move(onSuccess)), std::move(onFailure), std::move(onUnanswered));
    }

    // --- sign-in ---
    // FacebookManager.Initialize(), then the games sign-in service, then SignIn.
    void TryToSignIn(FacebookManager& facebookManager, SuccessCallback<SignInResponse> onSuccess,
                     ErrorCallback onFailure);
    void TryToSignWithSocial(std::string device, SuccessCallback<SignInResponse> onSuccess,
                             ErrorCallback onFailure);
    void SignIn(SuccessCallback<SignInResponse> onSuccess, ErrorCallback onFailure, SocialType type,
                std::string socialToken, std::string device, std::string username);

    // --- game-server operations ---
    void GetServerTime(SuccessCallback<ServerTimeResponse> onSuccess, ErrorCallback onFailure);
    void GetMe(SuccessCallback<UserResponse> onSuccess, ErrorCallback onFailure);
    // ISaveServer: GET and PUT /users/{state}/state; the failure receives ErrorData's text (an upload
    // that ends without an answer fails with the reason).
    void GetPlayerEventState(const std::string& eventId,
                             std::function<void(std::shared_ptr<PlayerSaveInfo>)> onSuccess,
                             ISaveServer::FailureCallback onFailure) override;
    void SavePlayersState(std::shared_ptr<const PlayerSaveInfo> saveInfo,
                          std::function<void(const std::string& reply)> onSuccess,
                          ISaveServer::FailureCallback onFailure) override;
    void GetMarket(SuccessCallback<MarketResponse> onSuccess, ErrorCallback onFailure);
    void BuyProduct(const std::string& sku, const std::string& receipt,
                    SuccessCallback<UserResponse> onSuccess, ErrorCallback onFailure);
    void BuyBooster(std::int32_t id, SuccessCallback<AvailableBoosterResponse> onSuccess,
                    ErrorCallback onFailure);
    void UseBooster(std::int32_t id, SuccessCallback<AvailableBoosterResponse> onSuccess,
                    ErrorCallback onFailure);
    void UseAdsBooster(BoosterType boosterType, SuccessCallback<AvailableBoosterResponse> onSuccess,
                       ErrorCallback onFailure);
    // gameType "regular" or "event"; startDateTime "yyyy-MM-dd HH:mm:ss" (UTC, UtcDateTimeText).
    void UseClickBooster(const std::string& gameType, const std::string& startDateTime,
                         SuccessCallback<std::string> onSuccess, ErrorCallback onFailure);
    void JoinCurrentEvent(SuccessCallback<UserResponse> onSuccess, ErrorCallback onFailure);
    void SwitchState(const std::string& eventId, SuccessCallback<UserResponse> onSuccess,
                     ErrorCallback onFailure);
    void ClaimCurrentEvent(SuccessCallback<UserResponse> onSuccess, ErrorCallback onFailure);
    void GetLeaderboard(SuccessCallback<LeaderboardResponse> onSuccess, ErrorCallback onFailure);
    void GetBanner(SuccessCallback<BannerResponse> onSuccess, ErrorCallback onFailure);
    void SaveBannerAdClick(std::int32_t bannerId, SuccessCallback<std::string> onSuccess,
                           ErrorCallback onFailure);
    void SaveBannerAdView(std::int32_t bannerId, SuccessCallback<std::string> onSuccess,
                          ErrorCallback onFailure);
    void PostDevice(const std::string& token, SuccessCallback<std::string> onSuccess,
                    ErrorCallback onFailure);

    // --- exchange-rate feed (outside the game server, unauthorized) ---
    // The BTC sell price in USD, rounded to a 32-bit float; nothing is called when it cannot be had.
    void GetExchangeRate(std::function<void(double rate)> onSuccess);
    // The week of daily candles ending on the server clock's UTC date, in the order received.
    void GetHistoryRates(std::function<void(std::vector<ChartCandleModel>)> onSuccess,
                         ErrorCallback onFailure);

    // The body read as a reply of type T: std::string takes the body as it is, HistoryRows a JSON
    // list of lists of numbers, a message type a JSON object (an empty or null body gives none).
    // Throws when the body does not fit.
    template <typename T> static std::shared_ptr<T> ParseReply(const std::string& body);

private:
    // Parses a body and returns the call that hands the result on; throws when the body does not fit.
    using ReplyReader = std::function<std::function<void()>(const std::string& body)>;

    template <typename T> static ReplyReader MakeReader(SuccessCallback<T> onSuccess) {
        return [onSuccess = std::move(onSuccess)](const std::string& body) -> std::function<void()> {
            std::shared_ptr<T> value = ParseReply<T>(body);
            return [onSuccess, value] {
                if (onSuccess)
                    onSuccess(value);
            };
        };
    }

    struct PendingRequest;
    struct Endpoint {
        bool inFlight = false;
        bool everSent = false;
        double sentAtFrames = 0; // the loop's frame time when the last one went out
        double sentAtClock = 0;  // the loop's clock then
        std::deque<std::shared_ptr<PendingRequest>> waiting;
    };
    HttpRequestHandle Send(HttpMethod method, std::string call, Form form, bool isAuthorized, bool track,
                           ReplyReader reader, ErrorCallback onFailure, UnansweredCallback onUnanswered = {});
    HttpRequestHandle Dispatch(const std::string& key, std::shared_ptr<PendingRequest> pending);
    void SendWaiting();
    void ForgetIdleEndpoints();
    static constexpr std::size_t KeptEndpoints = 64; // beyond this, idle ones are forgotten
    bool FloorPassed(const Endpoint& endpoint) const;
    bool LeavingGame() const;
    void HandleReply(const PendingRequest& request, const HttpResult& result);
    bool IsHistoryRequest(const std::string& url) const;
    std::string StateUrl(const std::string& stateName) const;
    Routine SignInWhenReady(std::string device, SuccessCallback<SignInResponse> onSuccess,
                            ErrorCallback onFailure);

    MainLoop& _loop;
    IHttpTransport& _transport;
    IGamesSignInService& _gamesSignIn;
    Settings _settings;
    std::string _mainUrl;
    void ConnectionLost(const PendingRequest& request);
    void Unanswered(const PendingRequest& request, std::string reason);

    ObservableValue<bool> _internetConnectionStatus{true};
    EventStream<UnansweredRequest> _unansweredRequests;
    std::string _deviceUniqueIdentifier;
    bool isReadyToSignIn = false;
    bool isSocial = false;
    bool _started = false;
    EventStream<Unit> _startedStream;
    std::string _maskedToken;
    std::map<std::string, Endpoint> _endpoints; // by method, address and form
    std::size_t _waitingCallers = 0;
    Subscription _floorPoller;
    Subscription _quitSubscription;
    bool _quitting = false;
    RoutineRunner _routines;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

namespace detail {
bool IsBlankBody(const std::string& body);
}

template <typename T> std::shared_ptr<T> ApiInterface::ParseReply(const std::string& body) {
    if constexpr (std::is_same_v<T, std::string>) {
        return std::make_shared<std::string>(body);
    } else if constexpr (std::is_same_v<T, HistoryRows>) {
        return std::make_shared<HistoryRows>(ParseHistoryRows(body));
    } else {
        if (detail::IsBlankBody(body))
            return nullptr;
        auto json = nlohmann::json::parse(body); // throws on text that is not JSON
        if (json.is_null())
            return nullptr;
        return json_fields::ReadRecord<T>(json, "reply");
    }
}

} // namespace idlerig
