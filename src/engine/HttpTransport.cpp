/*
 * Runs HTTP requests through curl's multi interface without a thread of its own, driven by a
 * poller of the main loop. Send turns a request into a transfer, files it by id and queues it;
 * queued transfers enter curl as slots come free. Poll moves the data, takes ended transfers out,
 * classifies them and runs their callbacks last. Requests that end without curl wait for the next
 * poll too, so no callback runs from inside Send or an abort. Callbacks may therefore send, abort
 * or even destroy the transport.
 */
#include "engine/HttpTransport.h"

#include "engine/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>

#include <strings.h>

namespace idlerig {

const char* ToString(HttpMethod method) {
    switch (method) {
    case HttpMethod::Get:
        return "GET";
    case HttpMethod::Post:
        return "POST";
    case HttpMethod::Put:
        return "PUT";
    }
    // Reached only by a value that none of the cases names.
    return "GET";
}

const char* ToString(HttpEndState state) {
    switch (state) {
    case HttpEndState::Finished:
        return "Finished";
    case HttpEndState::TransportError:
        return "TransportError";
    case HttpEndState::Aborted:
        return "Aborted";
    case HttpEndState::ConnectTimeout:
        return "ConnectTimeout";
    case HttpEndState::ProcessingTimeout:
        return "ProcessingTimeout";
    }
    return "TransportError";
}

// Keeps letters, digits and "-_.~" and writes every other byte as a percent sign and two hex
// digits. A space becomes "%20", not "+", and a two-byte UTF-8 letter becomes two such groups.
std::string HttpRequest::UrlEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The byte must be unsigned: a negative char would index outside the hex table and is not a
    // valid argument for isalnum.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string HttpRequest::UrlEncodeForm(const HttpFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // The "=" is added even for an empty name, so the text is non-empty after the first field.
        // The fields a="1 2" and b="" give "a=1%202&b=".
        if (!out.empty())
            out += '&';
        out += UrlEncode(name);
        out += '=';
        out += UrlEncode(value);
    }
    return out;
}

namespace {

// Stands in when a reply brings no phrase of its own, as with HTTP/2; a status not listed here
// gives an empty text.
const char* ReasonPhrase(long status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "";
    }
}

// "scheme://host:port" of an address (resolved against base when it is relative), lower case,
// with the scheme's default port filled in; none when it cannot be read.
std::optional<std::string> Origin(const std::string& url, const char* base) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
    if (!u)
        return std::nullopt;
    // Setting the base first lets curl resolve a relative address against it when the second one
    // is set on the same handle.
    if (base && curl_url_set(u.get(), CURLUPART_URL, base, 0) != CURLUE_OK)
        return std::nullopt;
    if (curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    std::string origin;
    // Asking for the default port makes an address without a port equal to one that spells out 443
    // for https; without the flag curl reports a missing port as an error.
    for (auto [part, flags, separator] :
         {std::tuple{CURLUPART_SCHEME, 0u, "://"}, std::tuple{CURLUPART_HOST, 0u, ":"},
          std::tuple{CURLUPART_PORT, unsigned(CURLU_DEFAULT_PORT), ""}}) {
        char* text = nullptr;
        if (curl_url_get(u.get(), part, &text, flags) != CURLUE_OK || !text)
            return std::nullopt;
        origin += text;
        // The text was allocated by curl and must go back through curl_free.
        curl_free(text);
        origin += separator;
    }
    // Schemes and host names ignore case, so the origins are lowered before they are compared as
    // plain text.
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return origin;
}

void GlobalInit() {
    // The flag makes the process-wide setup run once, however many transports are made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

// Holds everything that curl works on. It is shared so that a running Poll can outlive the
// transport, while request handles hold it only weakly.
struct CurlHttpTransport::Impl {
    // Curl keeps raw pointers to this object, so it must stay at one address: it lives on the
    // heap, and only the owning pointer moves between the map and the delivery list.
    struct Transfer {
        std::uint64_t id = 0;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        HttpCallback callback;
        HttpResult result;
        // Shared with the handle that Send returns; it turns true just before the callback runs.
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
        std::size_t maxBody = 0;
        bool tooLarge = false;
        long status = 0;             // of the reply whose headers are arriving
        std::string location;        // its Location header
        std::string refusedRedirect; // the other origin a redirect pointed to (not followed)
        // True while curl's multi handle holds the request. It changes together with `active`,
        // which counts these transfers.
        bool inMulti = false;
        char error[CURL_ERROR_SIZE] = {};

        // The easy handle goes first because it still refers to the header list, which curl does
        // not copy.
        ~Transfer() {
            if (easy)
                curl_easy_cleanup(easy);
            if (headers)
                curl_slist_free_all(headers);
        }
    };

    Settings settings;
    CURLM* multi = nullptr;
    CURLSH* share = nullptr; // TLS sessions and names, shared by this transport's requests
    std::uint64_t nextId = 0;
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> transfers; // sent, not yet delivered
    std::deque<std::uint64_t> waiting; // beyond maxConcurrent, in order of sending
    std::vector<std::uint64_t>
        deliverNext; // ended without curl (aborted, not startable): delivered on the next poll
    int active = 0;

    explicit Impl(Settings s) : settings(s) {
        GlobalInit();
        multi = curl_multi_init();
        // Curl reads 0 as no limit, so a setting of 0 or less is raised to 1.
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS,
                          static_cast<long>(std::max(1, settings.maxConnectionsPerHost)));
        curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS,
                          static_cast<long>(std::max(1, settings.maxConnectionsPerHost) * 4));
        // No lock functions are given to the share, so all requests using it must run on one
        // thread.
        share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION); // resumed handshakes
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    // Order matters: the requests leave the multi handle, then are freed, and the share goes last
    // because it cannot be released while a request uses it. Callbacks of unfinished requests are
    // not run.
    ~Impl() {
        for (auto& [id, t] : transfers)
            if (t->inMulti)
                curl_multi_remove_handle(multi, t->easy);
        transfers.clear();
        curl_multi_cleanup(multi);
        curl_share_cleanup(share);
    }

    // Receives the body piece by piece. Returning less than was offered makes curl end the
    // transfer with a write error: with a cap of 100 and 90 bytes held, a piece of 20 is dropped
    // whole and the flag tells Classify the real cause.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const auto n = size * count;
        if (t->result.body.size() + n > t->maxBody) {
            t->tooLarge = true;
            return 0;
        }
        t->result.body.append(data, n);
        return n;
    }

    // Curl calls this once for each header line, including the status line and the blank line that
    // ends the head. Data from an earlier reply must not mix with the last one, so a status line
    // starts afresh.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const auto n = size * count;
        std::string_view line(data, n);
        if (line.starts_with("HTTP/")) {
            // A new status line (after a redirect or "100 Continue"): the reply starts again.
            t->result.headers.clear();
            t->result.statusText.clear();
            t->location.clear();
            // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, which gives the status 404
            // and the phrase "Not Found".
            auto first = line.find(' ');
            auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
            t->status = first == std::string_view::npos
                            ? 0
                            : std::atol(std::string(line.substr(first + 1, 3)).c_str());
            if (second != std::string_view::npos)
                t->result.statusText = Trim(line.substr(second + 1));
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            auto name = Trim(line.substr(0, colon));
            // Only the first colon splits the line, so a value may hold more of them. Repeated
            // names stay separate entries.
            auto value = Trim(line.substr(colon + 1));
            if (strcasecmp(name.c_str(), "Location") == 0)
                t->location = value;
            t->result.headers.emplace_back(std::move(name), std::move(value));
        } else if (Trim(line).empty() && t->status >= 300 && t->status <= 399 && !t->location.empty()) {
            // The end of a redirect's head: curl follows it only within the origin asked (scheme,
            // host and port), so a request's body and headers never go to another server.
            char* current = nullptr;
            // The address this reply came from, which after an earlier redirect is no longer the
            // one first asked for. The text belongs to curl and must not be freed.
            curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &current);
            const auto from = Origin(current ? current : "", nullptr);
            const auto to = Origin(t->location, current);
            // An origin that cannot be read counts as different. A move from https to http on the
            // same host is refused too, as the scheme differs.
            if (!from || !to || *from != *to) {
                t->refusedRedirect = to.value_or("an unreadable address");
                return 0; // ends the transfer here; Classify hands on the redirect as the reply
            }
        }
        return n;
    }

    // Builds a fully configured request but does not start it. If curl gives no handle, the
    // transfer comes back without one and Send reports the failure on the next poll.
    std::unique_ptr<Transfer> Make(const HttpRequest& request, HttpCallback callback) {
        auto t = std::make_unique<Transfer>();
        t->callback = std::move(callback);
        t->maxBody = settings.maxBodyBytes;
        t->easy = curl_easy_init();
        auto* e = t->easy;
        if (!e)
            return t;
        // Despite its name it returns milliseconds: 2.5 gives 2500, and a request value of 0 or
        // less takes the fallback. The floor of 1 is needed because curl gives a timeout of 0 a
        // meaning of its own.
        auto seconds = [](double requested, double fallback) {
            return static_cast<long>(std::max(1.0, (requested > 0 ? requested : fallback) * 1000.0));
        };
        curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
        // Both lists are needed: this one limits the first address, the next one the addresses
        // reached by redirects.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
        // Keeps curl from using signals for its timeouts, which would be unsound in a program with
        // several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // HTTPS connections (and TLS sessions) are kept and reused: a request to a host already
        // talked to costs no new handshake in the frame's poll; idle ones close after a while.
        // A plain HTTP connection (the local development server) costs next to nothing and is
        // closed after its request, so it holds no server thread while idle.
        curl_easy_setopt(e, CURLOPT_SHARE, share);
        const bool keep = request.url.size() >= 8 && strncasecmp(request.url.c_str(), "https://", 8) == 0;
        if (keep) {
            curl_easy_setopt(e, CURLOPT_MAXAGE_CONN, static_cast<long>(settings.idleConnectionSeconds));
        } else {
            curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
            // Forbidding reuse closes this connection afterwards; asking for a fresh one also
            // keeps the request off a connection that is already open.
            curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        }
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                         seconds(request.connectTimeoutSeconds, settings.connectTimeoutSeconds));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                         seconds(request.totalTimeoutSeconds, settings.totalTimeoutSeconds));
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        if (!settings.caFile.empty())
            curl_easy_setopt(e, CURLOPT_CAINFO, settings.caFile.c_str());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        // Curl writes here until the handle is cleaned up, so the buffer lives in the same object
        // as the handle.
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
        switch (request.method) {
        case HttpMethod::Get:
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::Post:
        case HttpMethod::Put:
            // The size must be set before the body: curl copies that many bytes, and without it
            // would stop at the first zero byte.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            // Curl has to copy the body, since the request is gone once Send returns.
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
            // The body options make this a POST; only the verb is replaced for a PUT.
            if (request.method == HttpMethod::Put)
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
            break;
        }
        for (const auto& [name, value] : request.headers)
            t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
        // A name without a value removes curl's own Expect header, so a larger body is sent
        // without first waiting for a "100 Continue".
        t->headers = curl_slist_append(t->headers, "Expect:");
        if (!keep)
            t->headers = curl_slist_append(t->headers, "Connection: close");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        // Lets Poll find the transfer again from the bare handle in curl's message.
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        return t;
    }

    void StartWaiting() {
        // Starts requests in the order sent until the slots are full: with a limit of 4 and 3
        // running, one of two waiting starts. The limit is at least 1, or a setting of 0 would
        // hold the queue forever.
        while (!waiting.empty() && active < std::max(1, settings.maxConcurrent)) {
            auto id = waiting.front();
            waiting.pop_front();
            auto it = transfers.find(id);
            if (it == transfers.end())
                continue;
            auto& t = *it->second;
            if (curl_multi_add_handle(multi, t.easy) == CURLM_OK) {
                t.inMulti = true;
                ++active;
            } else {
                t.result.state = HttpEndState::TransportError;
                t.result.error = "the request could not be started";
                deliverNext.push_back(id); // delivered on the next poll with this state
            }
        }
    }

    // Turns curl's end code into the result the callback sees. A reply with any HTTP status, 404
    // and 500 included, is Finished; the other states mean that no usable reply arrived.
    void Classify(Transfer& t, CURLcode code) {
        auto& r = t.result;
        if (code == CURLE_OK) {
            r.state = HttpEndState::Finished;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
            if (r.statusText.empty())
                r.statusText = ReasonPhrase(r.status);
            return;
        }
        // Must be tested before the general failures, because the refusal in OnHeader reaches this
        // point as a write error. The redirect's status and headers are kept so the caller can
        // read where it pointed.
        if (!t.refusedRedirect.empty()) {
            r.state = HttpEndState::Finished;
            r.status = t.status;
            r.body.clear();
            if (r.statusText.empty())
                r.statusText = ReasonPhrase(r.status);
            r.error = "redirect to " + t.refusedRedirect + " not followed: another origin";
            return;
        }
        r.body.clear();
        r.headers.clear();
        r.statusText.clear();
        // The buffer holds the more exact text; it is empty when curl wrote none, and the general
        // text for the code is used.
        std::string detail = t.error[0] ? t.error : curl_easy_strerror(code);
        if (code == CURLE_OPERATION_TIMEDOUT) {
            curl_off_t connected = 0;
            curl_easy_getinfo(t.easy, CURLINFO_CONNECT_TIME_T, &connected);
            // The connect time stays 0 until a connection is made. If 30000 microseconds were
            // recorded before time ran out, the server was reached but did not finish, so it is a
            // ProcessingTimeout.
            r.state = connected > 0 ? HttpEndState::ProcessingTimeout : HttpEndState::ConnectTimeout;
        } else {
            r.state = HttpEndState::TransportError;
            if (t.tooLarge)
                detail = "the reply is longer than " + std::to_string(t.maxBody) + " bytes";
        }
        r.error = detail;
    }

    void Poll() {
        std::vector<std::unique_ptr<Transfer>> ready;
        if (active > 0) {
            int running = 0;
            // Does only the work that is possible right now and returns without waiting for the
            // network.
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE)
                    continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
                // Read before the handle is removed, because curl's message is no longer valid
                // after that.
                auto code = msg->data.result;
                curl_multi_remove_handle(multi, msg->easy_handle);
                if (!t)
                    continue;
                t->inMulti = false;
                --active;
                Classify(*t, code);
                auto it = transfers.find(t->id);
                if (it != transfers.end()) {
                    // Taken out of the map before its callback runs, so aborting it from a
                    // callback finds nothing and changes nothing.
                    ready.push_back(std::move(it->second));
                    transfers.erase(it);
                }
            }
        }
        // Empties the list first; a request that StartWaiting fails to start below joins the new
        // list and is delivered on the next poll.
        for (auto id : std::exchange(deliverNext, {})) {
            auto it = transfers.find(id);
            if (it == transfers.end())
                continue;
            ready.push_back(std::move(it->second));
            transfers.erase(it);
        }
        // Runs after ended transfers have given up their slots, so the queue moves on in the same
        // frame.
        StartWaiting();
        if (active > 0 && !ready.empty()) {
            int running = 0;
            curl_multi_perform(multi, &running); // get the newly started ones going this frame
        }
        // Callbacks last: they may send or abort requests.
        for (auto& t : ready) {
            *t->done = true;
            // A callback that throws is logged, and the rest of the batch still gets its results.
            try {
                if (t->callback)
                    t->callback(t->result);
            } catch (...) {
                detail::ReportCallbackFailure("HTTP callback", std::current_exception());
            }
        }
    }

    // An id already delivered, or ended and waiting for delivery, is left alone, so a request gets
    // one result. A freed slot is filled on the next poll.
    void Abort(std::uint64_t id) {
        auto it = transfers.find(id);
        if (it == transfers.end())
            return;
        auto& t = *it->second;
        if (std::find(deliverNext.begin(), deliverNext.end(), id) != deliverNext.end())
            return;
        if (t.inMulti) {
            curl_multi_remove_handle(multi, t.easy);
            t.inMulti = false;
            --active;
        }
        std::erase(waiting, id);
        // Drops whatever part of the reply had arrived, so an aborted request hands on no half
        // body.
        t.result = HttpResult{};
        t.result.state = HttpEndState::Aborted;
        t.result.error = "aborted";
        deliverNext.push_back(id);
    }
};

CurlHttpTransport::CurlHttpTransport(MainLoop& loop) : CurlHttpTransport(loop, Settings{}) {}

CurlHttpTransport::CurlHttpTransport(MainLoop& loop, Settings settings)
    : _impl(std::make_shared<Impl>(settings)), _poller(loop.AddPoller([this] { Poll(); })) {}

CurlHttpTransport::~CurlHttpTransport() {
    // The poller goes first, so the loop can no longer call into this object. If a callback is
    // destroying the transport, the copy held by Poll keeps the inner state alive until the batch
    // is done.
    _poller.Dispose();
    _impl.reset();
}

HttpRequestHandle CurlHttpTransport::Send(HttpRequest request, HttpCallback callback) {
    auto& impl = *_impl;
    auto transfer = impl.Make(request, std::move(callback));
    transfer->id = ++impl.nextId;
    auto id = transfer->id;
    auto done = transfer->done;
    if (!transfer->easy) {
        transfer->result.state = HttpEndState::TransportError;
        transfer->result.error = "the request could not be made";
        impl.transfers.emplace(id, std::move(transfer));
        impl.deliverNext.push_back(id);
    } else {
        impl.transfers.emplace(id, std::move(transfer));
        impl.waiting.push_back(id);
        // With a free slot the request enters curl at once, but its data moves only when Poll
        // runs.
        impl.StartWaiting();
    }
    // A handle may outlive the transport; its abort then finds nothing to lock and does nothing.
    std::weak_ptr<Impl> weak = _impl;
    return HttpRequestHandle(
        [weak, id] {
            if (auto impl = weak.lock())
                impl->Abort(id);
        },
        done);
}

void CurlHttpTransport::Poll() {
    auto impl = _impl; // a callback may destroy this transport
    impl->Poll();
}

std::size_t CurlHttpTransport::InFlight() const {
    // Counts queued requests and ended ones still awaiting delivery too, not only those curl is
    // working on.
    return _impl->transfers.size();
}

} // namespace idlerig
