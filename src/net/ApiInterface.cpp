/*
 * Sends the game's HTTP requests to the game server and the exchange-rate feed, and spaces out
 * repeats of the same request. The public operations build an address and a form and end up in
 * Send, which either passes the request to Dispatch at once or lines it up under its endpoint key
 * until SendWaiting finds its turn has come. Dispatch adds headers and hands it to the transport;
 * HandleReply then routes the result to the callers' success, failure or unanswered callbacks.
 * Callbacks may destroy the object, so code that goes on after one first checks a weak pointer to
 * _alive.
 */
#include "net/ApiInterface.h"

#include "engine/Log.h"
#include "engine/ServerTime.h"
#include "net/ExchangeRate.h"
#include "net/FacebookManager.h"
#include "net/GlobalConstant.h"
#include "net/StateForm.h"
#include "persistence/PlayerPrefsHelper.h"
#include "services/DevToDevManager.h"

#include <algorithm>
#include <cctype>

namespace idlerig {
namespace {

constexpr std::size_t kLoggedBodyLimit = 2000;

// Returns a view into body, so the body must outlive the log call. A body shorter than the limit
// comes back whole, since substr clamps the length.
std::string_view ForLog(const std::string& body) {
    return std::string_view(body).substr(0, kLoggedBodyLimit);
}

// 304 (Not Modified) counts as success and its body goes to the readers; other redirects, such as
// 302, take the same error path as 404 or 500.
bool IsSuccessStatus(long status) {
    return (status >= 200 && status <= 299) || status == 304;
}

// A path segment taken from a caller's text, so it cannot change the address's shape.
std::string PathSegment(const std::string& text) {
    return HttpRequest::UrlEncode(text);
}

} // namespace

namespace detail {
// An empty body counts as blank. The cast matters for bytes above 127: where char is signed they
// are negative, and std::isspace is undefined for such values.
bool IsBlankBody(const std::string& body) {
    for (char c : body)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}
} // namespace detail

std::string_view SocialTypeName(SocialType type) {
    switch (type) {
    case SocialType::none:
        return "none";
    case SocialType::android:
        return "android";
    case SocialType::ios:
        return "ios";
    case SocialType::editor:
        return "editor";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new SocialType lacks a case.
    return "none";
}

// One request and the callers waiting for its reply (several only for merged GETs).
struct ApiInterface::PendingRequest {
    // The reader turns a body into a closure that delivers the parsed reply, which lets
    // HandleReply parse for everyone before it calls anyone. The done flag is shared with the
    // caller's handle and also identifies the caller when an abort searches the list.
    struct Caller {
        ReplyReader reader;
        ErrorCallback onFailure;
        UnansweredCallback onUnanswered;
        std::shared_ptr<bool> done = std::make_shared<bool>(false); // for the caller's handle
        bool aborted = false; // by its handle after the request went out: its reply is not handed on
    };
    HttpMethod method = HttpMethod::Get;
    std::string url;
    Form form;
    bool isAuthorized = false;
    bool track = false;
    // Set by Dispatch. From then on an abort marks its caller instead of removing it, and leaves
    // _waitingCallers alone, since SendWaiting has already subtracted it.
    bool sent = false;
    std::vector<Caller> callers;
};

ApiInterface::ApiInterface(MainLoop& loop, IHttpTransport& transport, IGamesSignInService& gamesSignIn,
                           Settings settings)
    : _loop(loop), _transport(transport), _gamesSignIn(gamesSignIn), _settings(std::move(settings)),
      _mainUrl(_settings.environment.CrudEndpoint()), _routines(loop) {
    // Registered for masking before a request can be built, because SignIn puts this value into a
    // form.
    Log::AddSecret(_settings.environment.client_secret);
    if (!_settings.playerToken)
        _settings.playerToken = &PlayerPrefsHelper::GetPlayersToken;
    // Runs on the main loop. Forgetting comes first and skips endpoints with callers in line, so
    // nothing that SendWaiting still has to send is lost.
    _floorPoller = loop.AddPoller([this] {
        if (_endpoints.size() > KeptEndpoints)
            ForgetIdleEndpoints();
        if (_waitingCallers > 0)
            SendWaiting();
    });
    // _quitting is set before the pass because LeavingGame reads it: only then does SendWaiting
    // ignore the floor and requests still on their way.
    _quitSubscription = loop.OnQuit([this] {
        _quitting = true;
        if (_waitingCallers > 0)
            SendWaiting();
    });
}

ApiInterface::~ApiInterface() {
    *_alive = false;
}

// Later calls do nothing. The flag is set before the outside calls, so a listener of the started
// stream that calls Start again returns at once.
void ApiInterface::Start() {
    if (_started)
        return;
    _started = true;
    _gamesSignIn.Activate();
    _startedStream.Push();
}

// Looks for the configured address anywhere in the text, so it still matches when HistoryRatesUrl
// has put a time range behind it.
bool ApiInterface::IsHistoryRequest(const std::string& url) const {
    return url.find(_settings.environment.HistoryPriceUrl()) != std::string::npos;
}

// The key decides what counts as the same request. Example with a floor of 5 s: a GET sent at 0 s
// goes out directly, one at 1 s is put in line, and one at 2 s joins it. A single request then
// answers both, once the first has ended and 5 s have passed. Requests with other methods are
// lined up but not merged, so two identical POSTs stay two requests.
HttpRequestHandle ApiInterface::Send(HttpMethod method, std::string call, Form form, bool isAuthorized,
                                     bool track, ReplyReader reader, ErrorCallback onFailure,
                                     UnansweredCallback onUnanswered) {
    PendingRequest::Caller caller{std::move(reader), std::move(onFailure), std::move(onUnanswered)};
    // Copied before the caller is moved into a request: the abort closure needs the flag to find
    // its caller again, and the handle needs it to see the end.
    auto done = caller.done;
    // The same request again: method, address and body (a different form is another request).
    std::string key = std::string(ToString(method)) + " " + call;
    if (method != HttpMethod::Get && !form.Empty())
        key += " " + form.Encode();
    Endpoint& endpoint = _endpoints[key];
    // A free endpoint is not enough, its line must be empty too; otherwise a new request would
    // overtake one that has waited longer. Callers sent here are not counted in _waitingCallers.
    if (_settings.requestFloorSeconds <= 0 || LeavingGame() ||
        (!endpoint.inFlight && endpoint.waiting.empty() && FloorPassed(endpoint))) {
        auto pending = std::make_shared<PendingRequest>(
            PendingRequest{method, std::move(call), std::move(form), isAuthorized, track, false, {}});
        pending->callers.push_back(std::move(caller));
        return Dispatch(key, std::move(pending));
    }
    // Its turn comes later. A GET joins the one already waiting for the same address.
    std::shared_ptr<PendingRequest> pending;
    if (method == HttpMethod::Get && !endpoint.waiting.empty()) {
        // The joined request keeps its own address and form; the new caller brings only its
        // callbacks. One caller asking for tracking is enough to have the shared reply tracked.
        pending = endpoint.waiting.back();
        pending->track = pending->track || track;
    } else {
        pending = std::make_shared<PendingRequest>(
            PendingRequest{method, std::move(call), std::move(form), isAuthorized, track, false, {}});
        endpoint.waiting.push_back(pending);
        Log::Info("{} {} waits its turn ({} s apart at least)", ToString(method), pending->url,
                  _settings.requestFloorSeconds);
    }
    pending->callers.push_back(std::move(caller));
    ++_waitingCallers;
    // Weak pointers, so a handle kept by a caller prolongs the life of neither this object nor the
    // request. The abort does nothing once either is gone.
    std::weak_ptr<bool> alive = _alive;
    std::weak_ptr<PendingRequest> weakPending = pending;
    // Aborting a caller still waiting takes it out of the line, as the transport would end it.
    auto abort = [this, alive, weakPending, done, key] {
        auto request = weakPending.lock();
        if (alive.expired() || !request || *done)
            return;
        auto& callers = request->callers;
        auto it = std::find_if(callers.begin(), callers.end(),
                               [&](const PendingRequest::Caller& c) { return c.done == done; });
        if (it == callers.end())
            return;
        *done = true;
        // Copied out because the erase below destroys the caller that holds it.
        auto onUnanswered = it->onUnanswered;
        if (request->sent) {
            it->aborted = true; // the request is on its way for the other callers
        } else {
            callers.erase(it);
            --_waitingCallers;
            // When the last caller leaves, the request is dropped from the line and is not sent.
            // With others still waiting it keeps its place for them.
            if (callers.empty()) // nobody waits for it any more: it leaves the line
                std::erase(_endpoints[key].waiting, request);
        }
        Log::Warning("Request Aborted!");
        // Called last, after the line and the count are settled, since the callback may send a new
        // request or destroy this object.
        if (onUnanswered)
            onUnanswered("aborted");
    };
    return HttpRequestHandle(std::move(abort), done);
}

// The last saves of a game going to the background or quitting go at once: the frames that would
// send them later may not come.
bool ApiInterface::LeavingGame() const {
    return _quitting || _loop.IsInBackground();
}

// Either clock is enough. With a floor of 5 s, 3 s of frame time and 6 s on the clock count as
// passed. An endpoint that has not sent yet has no times to compare and passes at once.
bool ApiInterface::FloorPassed(const Endpoint& endpoint) const {
    const double floor = _settings.requestFloorSeconds;
    if (!endpoint.everSent)
        return true;
    return _loop.UnscaledTime() - endpoint.sentAtFrames >= floor ||
           _loop.Clock().Now() - endpoint.sentAtClock >= floor;
}

// Requests with a form of their own each time (the uploads) would pile up: those with nothing on its
// way or waiting, whose floor has passed, are forgotten.
void ApiInterface::ForgetIdleEndpoints() {
    // The floor has to be over before an entry goes: the entry holds the last send times, and a
    // new one starts with everSent unset, which would let the next request out early.
    std::erase_if(_endpoints, [this](const auto& entry) {
        const Endpoint& endpoint = entry.second;
        return !endpoint.inFlight && endpoint.waiting.empty() && FloorPassed(endpoint);
    });
}

// Every frame while callers wait: the endpoints whose turn has come send their first waiting request.
void ApiInterface::SendWaiting() {
    // If a callback run during Dispatch destroys this object, the map being walked goes with it,
    // so the loop must return without another step.
    std::weak_ptr<bool> alive = _alive;
    for (auto& [key, endpoint] : _endpoints) {
        // While the game is leaving, neither a request on its way nor the floor holds an endpoint
        // back. Otherwise one request leaves per endpoint, and the next in line waits for its
        // reply and a new floor.
        if (endpoint.waiting.empty() || (!LeavingGame() && (endpoint.inFlight || !FloorPassed(endpoint))))
            continue;
        auto pending = std::move(endpoint.waiting.front());
        endpoint.waiting.pop_front();
        // Callers that aborted while waiting were taken off the list and off the count by their
        // handle, so the list size is exactly what is left to subtract.
        _waitingCallers -= pending->callers.size();
        if (pending->callers.empty())
            continue; // every caller aborted
        Dispatch(key, std::move(pending));
        if (alive.expired())
            return;
    }
}

// Builds the real request and starts the endpoint's floor. The token is read here and not in Send,
// so a request that waited in line carries the token that is current when it leaves.
HttpRequestHandle ApiInterface::Dispatch(const std::string& key, std::shared_ptr<PendingRequest> pending) {
    HttpRequest request;
    request.method = pending->method;
    request.url = pending->url;
    request.headers.emplace_back("AppVersion", _settings.appVersion);
    if (pending->isAuthorized) {
        std::string token = _settings.playerToken();
        // _maskedToken remembers the last token registered with the log, so the same one is not
        // added again with each request. A changed token is registered before it goes into a
        // header.
        if (!token.empty() && token != _maskedToken) {
            Log::AddSecret(token);
            _maskedToken = token;
        }
        request.headers.emplace_back("Authorization", "Bearer " + token);
    }
    // A form passed along with a GET is not sent and does not count in the key either.
    if (pending->method != HttpMethod::Get) {
        request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        request.body = pending->form.Encode();
    }

    // The marks are set before the transport is called. If it answers from inside Send, the
    // callback clears inFlight, and setting it afterwards would block the endpoint for good.
    pending->sent = true;
    Endpoint& endpoint = _endpoints[key];
    endpoint.inFlight = true;
    endpoint.everSent = true;
    endpoint.sentAtFrames = _loop.UnscaledTime();
    endpoint.sentAtClock = _loop.Clock().Now();
    std::weak_ptr<bool> alive = _alive;
    // The closure holds pending, which keeps the callers alive until the reply; apart from it,
    // handles have only weak pointers. The key is copied because the endpoint's entry may be
    // forgotten later.
    return _transport.Send(std::move(request), [this, alive, pending, key](const HttpResult& result) {
        if (alive.expired())
            return;
        // Both the endpoint and the handles are settled before any callback runs: a callback that
        // repeats the request does not find it still on its way, and a late abort sees done and
        // does nothing.
        _endpoints[key].inFlight = false;
        for (auto& caller : pending->callers)
            *caller.done = true;
        HandleReply(*pending, result);
    });
}

// Each end state picks one kind of callback. A finished request with a success status goes to the
// readers, one with another status to onFailure, and anything without a usable reply to
// onUnanswered. Callers whose handle aborted are skipped throughout.
void ApiInterface::HandleReply(const PendingRequest& request, const HttpResult& result) {
    std::weak_ptr<bool> alive = _alive;
    switch (result.state) {
    case HttpEndState::Finished: {
        if (request.track)
            DevToDevManager::SetEventWithParams(
                DevToDevKeys::server_resp,
                {{DevToDevKeys::api_www, request.url}, {DevToDevKeys::code, std::to_string(result.status)}});
        if (IsSuccessStatus(result.status)) {
            // Every caller's reply is read before any is handed on: a body that does not fit is
            // unanswered for all of them.
            std::vector<std::function<void()>> deliveries;
            for (const auto& caller : request.callers) {
                if (caller.aborted) {
                    deliveries.emplace_back();
                    continue;
                }
                try {
                    deliveries.push_back(caller.reader(result.body));
                } catch (const std::exception& e) {
                    // A price-history body that cannot be read only leaves a warning. The empty
                    // entry means that this caller is not called at all, and the other callers are
                    // still served.
                    if (IsHistoryRequest(request.url)) {
                        Log::Warning("Parse history exception {}", e.what());
                        deliveries.emplace_back();
                        continue;
                    }
                    // Returning here drops the deliveries already collected, so no caller gets
                    // data while another is told that there was no answer.
                    Log::Error("The reply of {} does not fit its message: {}", request.url, e.what());
                    Unanswered(request, std::string("the reply does not fit its message: ") + e.what());
                    return;
                }
            }
            for (auto& deliver : deliveries) {
                if (deliver)
                    deliver();
                if (alive.expired())
                    return;
            }
            // Reached only after the replies have been handed on. An error status does not touch
            // the connection state, although the server did answer.
            _internetConnectionStatus.SetAndForceNotify(true);
            return;
        }
        Log::Warning(
            "Request finished Successfully, but the server sent an error. Status Code: {}-{} Message: {}",
            result.status, result.statusText, ForLog(result.body));
        Log::Error("ERROR {}", request.url);
        ErrorData error;
        error.errorCode = result.status;
        // A body that parses as the server's error message is passed on as raw text with its type.
        // Anything else, such as an HTML error page, becomes a fixed text and something_wrong, and
        // the body goes to the log only.
        if (auto response = ErrorResponse::Parse(result.body)) {
            error.Message = result.body;
            error.ErrorType = response->GetErrorType();
        } else {
            Log::Error("{}", ForLog(result.body));
            error.Message = "Error undefined";
            error.ErrorType = ErrorType::something_wrong;
        }
        for (const auto& caller : request.callers) {
            if (caller.onFailure && !caller.aborted)
                caller.onFailure(error);
            if (alive.expired())
                return;
        }
        return;
    }
    case HttpEndState::TransportError:
        Log::Error("Request Finished with Error! {}", result.error.empty() ? "No Exception" : result.error);
        DevToDevManager::SetEventWithParams(
            DevToDevKeys::server_error,
            {{DevToDevKeys::message,
              result.error.empty() ? std::string("No message exception") : result.error}});
        // The connection state changes first, so a caller reading it in onUnanswered sees it as
        // lost. Its listeners may destroy this object, hence the check before going on.
        ConnectionLost(request);
        if (!alive.expired())
            Unanswered(request, result.error.empty() ? std::string("the request failed") : result.error);
        return;
    // An abort says nothing about the network: the connection state stays as it is and no entry
    // goes to the stream of unanswered requests.
    case HttpEndState::Aborted:
        Log::Warning("Request Aborted!");
        for (const auto& caller : request.callers) {
            if (caller.onUnanswered && !caller.aborted)
                caller.onUnanswered("aborted");
            if (alive.expired())
                return;
        }
        return;
    case HttpEndState::ConnectTimeout:
        Log::Error("Connection Timed Out!");
        ConnectionLost(request);
        if (!alive.expired())
            DevToDevManager::SetEventWith(DevToDevKeys::connection_timeout);
        if (!alive.expired())
            Unanswered(request, "the connection timed out");
        return;
    case HttpEndState::ProcessingTimeout:
        Log::Error("Processing the request Timed Out!");
        // Sent before ConnectionLost, so no alive check is needed between the two.
        DevToDevManager::SetEventWith(DevToDevKeys::connection_timeout);
        ConnectionLost(request);
        if (!alive.expired())
            Unanswered(request, "the reply did not come in time");
        return;
    }
}

// A request that could not reach its server (refused, reset, timed out) marks the connection as
// lost; the price history is an extra of the exchange popup and does not count.
void ApiInterface::ConnectionLost(const PendingRequest& request) {
    if (!IsHistoryRequest(request.url))
        _internetConnectionStatus.SetAndForceNotify(false);
}

// Tells the listeners of the stream first, then the callers one by one. The check stands at the
// top of the loop because the push itself may already have ended this object.
void ApiInterface::Unanswered(const PendingRequest& request, std::string reason) {
    std::weak_ptr<bool> alive = _alive;
    _unansweredRequests.Push(UnansweredRequest{request.url, reason});
    for (const auto& caller : request.callers) {
        if (alive.expired())
            return;
        if (caller.onUnanswered && !caller.aborted)
            caller.onUnanswered(reason);
    }
}

// --- sign-in ---

void ApiInterface::TryToSignIn(FacebookManager& facebookManager, SuccessCallback<SignInResponse> onSuccess,
                               ErrorCallback onFailure) {
    // The device id is kept in the member and passed on from there; without a configured provider
    // it is an empty text.
    facebookManager.Initialize();
    _deviceUniqueIdentifier =
        _settings.deviceUniqueIdentifier ? _settings.deviceUniqueIdentifier() : std::string();
    TryToSignWithSocial(_deviceUniqueIdentifier, std::move(onSuccess), std::move(onFailure));
}

// Two halves meet through flags: the authentication callback records its outcome, and the routine
// started below polls it each frame. It does not matter whether the callback comes at once or many
// frames later.
void ApiInterface::TryToSignWithSocial(std::string device, SuccessCallback<SignInResponse> onSuccess,
                                       ErrorCallback onFailure) {
    std::weak_ptr<bool> alive = _alive;
    _gamesSignIn.Authenticate([this, alive](bool succeeded) {
        if (alive.expired())
            return;
        // A user id of "1000" is treated as no social account, even though the authentication
        // reported success; the sign-in then goes by device alone.
        if (succeeded && _gamesSignIn.LocalUserId() != "1000") {
            Log::Info("Game Center Authentication successful");
            isSocial = true;
        } else if (succeeded) {
            Log::Info("Social api doesn't work");
        }
        // Set after isSocial, and on failure too: the routine waits for this flag without a time
        // limit, so leaving it unset would mean that the sign-in request is not sent.
        isReadyToSignIn = true;
    });
    _routines.Start(SignInWhenReady(std::move(device), std::move(onSuccess), std::move(onFailure)));
}

// The arguments are taken by value because the coroutine outlives the call that started it;
// references would dangle after the first co_await.
Routine ApiInterface::SignInWhenReady(std::string device, SuccessCallback<SignInResponse> onSuccess,
                                      ErrorCallback onFailure) {
    while (!isReadyToSignIn)
        co_await NextFrame();
    if (isSocial)
        SignIn(std::move(onSuccess), std::move(onFailure), SocialType::android, _gamesSignIn.LocalUserId(),
               std::move(device), _gamesSignIn.LocalUserName());
    else
        SignIn(std::move(onSuccess), std::move(onFailure), SocialType::none, "", std::move(device), "");
}

// The device id and the client fields go into every form. A social type adds the account's id and
// name and sends its own name as platform; for none, platform is the build's constant.
void ApiInterface::SignIn(SuccessCallback<SignInResponse> onSuccess, ErrorCallback onFailure, SocialType type,
                          std::string socialToken, std::string device, std::string username) {
    Form form;
    form.AddField("device_uuid", std::move(device));
    form.AddField("client_id", _settings.environment.client_id);
    form.AddField("client_secret", _settings.environment.client_secret);
    if (type != SocialType::none) {
        form.AddField("platform", std::string(SocialTypeName(type)));
        form.AddField("social_id", std::move(socialToken));
        form.AddField("username", std::move(username));
    } else {
        form.AddField("platform", std::string(GlobalConstant::platform));
    }
    // The token is masked in the log before anyone can see the reply.
    SuccessCallback<SignInResponse> masked =
        [onSuccess = std::move(onSuccess)](std::shared_ptr<SignInResponse> reply) {
            // Wraps the caller's callback instead of replacing it: the token is registered first,
            // and an empty one is skipped.
            if (reply && !reply->access_token.empty())
                Log::AddSecret(reply->access_token);
            if (onSuccess)
                onSuccess(std::move(reply));
        };
    Post<SignInResponse>(_mainUrl + "/users/sign_in", std::move(form), std::move(masked),
                         std::move(onFailure), false, false);
}

// --- game-server operations ---

std::string ApiInterface::StateUrl(const std::string& stateName) const {
    // Used by both the download and the upload of a state, so the two cannot drift apart in their
    // address.
    return _mainUrl + "/users/" + PathSegment(stateName) + "/state";
}

void ApiInterface::GetServerTime(SuccessCallback<ServerTimeResponse> onSuccess, ErrorCallback onFailure) {
    Get<ServerTimeResponse>(_mainUrl + "/users/server_time", std::move(onSuccess), std::move(onFailure),
                            false);
}

void ApiInterface::GetMe(SuccessCallback<UserResponse> onSuccess, ErrorCallback onFailure) {
    Get<UserResponse>(_mainUrl + "/users/me", std::move(onSuccess), std::move(onFailure), true);
}

// Translates the ErrorData of an error status into the plain text that save callers expect.
void ApiInterface::GetPlayerEventState(const std::string& eventId,
                                       std::function<void(std::shared_ptr<PlayerSaveInfo>)> onSuccess,
                                       ISaveServer::FailureCallback onFailure) {
    auto url = StateUrl(eventId);
    Log::Info("STATE URL: {}", url);
    Get<PlayerSaveInfo>(
        std::move(url), std::move(onSuccess),
        [onFailure = std::move(onFailure)](const ErrorData& error) {
            if (onFailure)
                onFailure(error.ToString());
        },
        true);
}

// The form is built during this call, so the upload holds the record as it is now; changes made
// while the request waits its turn are not in it. onFailure hears of a missing record at once, of
// an error status, and of no answer, the last marked by "no answer: ".
void ApiInterface::SavePlayersState(std::shared_ptr<const PlayerSaveInfo> saveInfo,
                                    std::function<void(const std::string& reply)> onSuccess,
                                    ISaveServer::FailureCallback onFailure) {
    if (!saveInfo) {
        if (onFailure)
            onFailure("no record to upload");
        return;
    }
    // The form is part of the key in Send, so a changed record counts as a request of its own and
    // does not wait behind the previous upload.
    Put<std::string>(
        StateUrl(saveInfo->CurrentStateName()), MakeStateForm(*saveInfo),
        [onSuccess = std::move(onSuccess)](std::shared_ptr<std::string> reply) {
            // A missing reply text is handed on as an empty one, so the caller need not deal with
            // a null pointer.
            if (onSuccess)
                onSuccess(reply ? *reply : std::string());
        },
        [onFailure](const ErrorData& error) {
            if (onFailure)
                onFailure(error.ToString());
        },
        [onFailure](const std::string& reason) {
            if (onFailure)
                onFailure("no answer: " + reason);
        });
}

// The platform is part of the path here and in BuyProduct, so the list and the purchase address
// the same market.
void ApiInterface::GetMarket(SuccessCallback<MarketResponse> onSuccess, ErrorCallback onFailure) {
    Get<MarketResponse>(_mainUrl + "/market/" + std::string(GlobalConstant::platform), std::move(onSuccess),
                        std::move(onFailure), true);
}

void ApiInterface::BuyProduct(const std::string& sku, const std::string& receipt,
                              SuccessCallback<UserResponse> onSuccess, ErrorCallback onFailure) {
    Post<UserResponse>(_mainUrl + "/market/" + std::string(GlobalConstant::platform) + "/buy_product",
                       Form{{"sku", sku}, {"receipt", receipt}}, std::move(onSuccess), std::move(onFailure),
                       true, false);
}

// The id goes into the path and the form stays empty. Two quick calls for the same id are not
// merged: the second waits for its turn and is sent as a purchase of its own.
void ApiInterface::BuyBooster(std::int32_t id, SuccessCallback<AvailableBoosterResponse> onSuccess,
                              ErrorCallback onFailure) {
    Post<AvailableBoosterResponse>(_mainUrl + "/market/buy_booster/" + std::to_string(id), {},
                                   std::move(onSuccess), std::move(onFailure), true, false);
}

void ApiInterface::UseBooster(std::int32_t id, SuccessCallback<AvailableBoosterResponse> onSuccess,
                              ErrorCallback onFailure) {
    Post<AvailableBoosterResponse>(_mainUrl + "/users/use_booster/" + std::to_string(id), {},
                                   std::move(onSuccess), std::move(onFailure), true, false);
}

// Names the kind of booster instead of an item id.
void ApiInterface::UseAdsBooster(BoosterType boosterType, SuccessCallback<AvailableBoosterResponse> onSuccess,
                                 ErrorCallback onFailure) {
    Post<AvailableBoosterResponse>(_mainUrl + "/users/use_ads_booster",
                                   Form{{"booster_type", std::string(BoosterTypeName(boosterType))}},
                                   std::move(onSuccess), std::move(onFailure), true, false);
}

void ApiInterface::UseClickBooster(const std::string& gameType, const std::string& startDateTime,
                                   SuccessCallback<std::string> onSuccess, ErrorCallback onFailure) {
    Post<std::string>(_mainUrl + "/users/click_booster_cooldown",
                      Form{{"game_type", gameType}, {"start", startDateTime}}, std::move(onSuccess),
                      std::move(onFailure), true, false);
}

// No event id is sent, so the server decides which event is meant; the same holds for
// ClaimCurrentEvent.
void ApiInterface::JoinCurrentEvent(SuccessCallback<UserResponse> onSuccess, ErrorCallback onFailure) {
    Post<UserResponse>(_mainUrl + "/events/join", {}, std::move(onSuccess), std::move(onFailure), true,
                       false);
}

// Unlike join and claim, this names its target. The id passes through PathSegment because it
// becomes part of the address.
void ApiInterface::SwitchState(const std::string& eventId, SuccessCallback<UserResponse> onSuccess,
                               ErrorCallback onFailure) {
    Post<UserResponse>(_mainUrl + "/states/" + PathSegment(eventId) + "/switch", {}, std::move(onSuccess),
                       std::move(onFailure), true, false);
}

void ApiInterface::ClaimCurrentEvent(SuccessCallback<UserResponse> onSuccess, ErrorCallback onFailure) {
    Post<UserResponse>(_mainUrl + "/events/claim_reward", {}, std::move(onSuccess), std::move(onFailure),
                       true, false);
}

void ApiInterface::GetLeaderboard(SuccessCallback<LeaderboardResponse> onSuccess, ErrorCallback onFailure) {
    Get<LeaderboardResponse>(_mainUrl + "/events/leaderboards", std::move(onSuccess), std::move(onFailure),
                             true);
}

void ApiInterface::GetBanner(SuccessCallback<BannerResponse> onSuccess, ErrorCallback onFailure) {
    Get<BannerResponse>(_mainUrl + "/banners/get", std::move(onSuccess), std::move(onFailure), true);
}

void ApiInterface::SaveBannerAdClick(std::int32_t bannerId, SuccessCallback<std::string> onSuccess,
                                     ErrorCallback onFailure) {
    Post<std::string>(_mainUrl + "/banners/click", Form{{"id", std::to_string(bannerId)}},
                      std::move(onSuccess), std::move(onFailure), true, false);
}

// Differs from SaveBannerAdClick only in the address, so clicks and views of the same banner have
// separate floors.
void ApiInterface::SaveBannerAdView(std::int32_t bannerId, SuccessCallback<std::string> onSuccess,
                                    ErrorCallback onFailure) {
    Post<std::string>(_mainUrl + "/banners/show", Form{{"id", std::to_string(bannerId)}},
                      std::move(onSuccess), std::move(onFailure), true, false);
}

// The brackets in the field name are the form notation for a token nested in a device record.
void ApiInterface::PostDevice(const std::string& token, SuccessCallback<std::string> onSuccess,
                              ErrorCallback onFailure) {
    Post<std::string>(_mainUrl + "/devices/create", Form{{"device[token]", token}}, std::move(onSuccess),
                      std::move(onFailure), true, false);
}

// --- exchange-rate feed ---

void ApiInterface::GetExchangeRate(std::function<void(double)> onSuccess) {
    // Takes no failure callback: when the request fails or the amount does not read as a number,
    // onSuccess is simply not called, and the caller keeps whatever rate it had.
    Get<ExchangeRate>(
        _settings.environment.SpotPriceUrl(),
        [onSuccess = std::move(onSuccess)](std::shared_ptr<ExchangeRate> reply) {
            std::optional<float> rate;
            if (reply && reply->data)
                rate = ParseRateAmount(reply->data->amount);
            if (!rate) {
                Log::Warning("The spot price reply holds no amount that reads as a number");
                return;
            }
            if (onSuccess)
                onSuccess(static_cast<double>(*rate));
        },
        {}, false);
}

// Rows are judged one by one: a row that makes no candle is left out with a warning and the rest
// keep their order, so the list may be shorter than the reply. A reply without rows gives an empty
// list, while a body that cannot be read at all ends in HandleReply and calls nobody.
void ApiInterface::GetHistoryRates(std::function<void(std::vector<ChartCandleModel>)> onSuccess,
                                   ErrorCallback onFailure) {
    auto url = HistoryRatesUrl(_settings.environment.HistoryPriceUrl(), ServerTime::UtcNowTotalSeconds);
    Get<HistoryRows>(
        std::move(url),
        [onSuccess = std::move(onSuccess)](std::shared_ptr<HistoryRows> rows) {
            std::vector<ChartCandleModel> candles;
            if (rows) {
                candles.reserve(rows->size());
                for (const auto& row : *rows) {
                    if (auto candle = ChartCandleModel::FromRow(row))
                        candles.push_back(*candle);
                    else
                        Log::Warning("A price-history entry with {} numbers is left out", row.size());
                }
            }
            if (onSuccess)
                onSuccess(std::move(candles));
        },
        std::move(onFailure), false);
}

} // namespace idlerig
