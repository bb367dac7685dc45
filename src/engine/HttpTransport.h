#pragma once
// Asynchronous HTTP for the game's server client and image downloads. A request ends in exactly one
// end state, told to its callback once, on the main thread:
//   Finished           a reply arrived (any status): status, status text, headers, body
//   TransportError     the connection or transfer failed (message)
//   Aborted            the handle was aborted
//   ConnectTimeout     no connection within the connect time-out
//   ProcessingTimeout  connected, but the whole request did not end within the total time-out
// CurlHttpTransport runs on libcurl's multi interface, polled at the start of every frame of its
// main loop, so the frame never waits on the network. HTTPS connections are kept alive and reused
// (at most maxConnectionsPerHost to a host; more requests wait for one) and TLS sessions are
// resumed, so a request seldom pays for a handshake in the frame; a plain HTTP connection (the
// local development server) is closed after its request. Redirects are followed (ten at most)
// only within the origin of the request (scheme, host and port): one to another origin is not
// followed, so no body, header or cookie reaches that server; it ends as Finished with its own 3xx
// status and headers, an empty body, and `error` naming the origin.

#include "engine/MainLoop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace idlerig {

enum class HttpMethod { Get, Post, Put };
enum class HttpEndState { Finished, TransportError, Aborted, ConnectTimeout, ProcessingTimeout };

const char* ToString(HttpMethod method);
const char* ToString(HttpEndState state);

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpFields headers;               // in order
    std::string body;                 // POST/PUT: e.g. UrlEncodeForm(...) with its Content-Type header
    double connectTimeoutSeconds = 0; // 0: the transport's setting
    double totalTimeoutSeconds = 0;   // 0: the transport's setting

    // "a=1&b=x%20y": fields percent-encoded (RFC 3986 unreserved kept) in the given order.
    static std::string UrlEncodeForm(const HttpFields& fields);
    static std::string UrlEncode(const std::string& text);
};

struct HttpResult {
    HttpEndState state = HttpEndState::TransportError;
    long status = 0;        // Finished only
    std::string statusText; // e.g. "Not Found"
    HttpFields headers;     // reply headers (names as sent)
    std::string body;       // bytes of the reply
    std::string error;      // why, for the other end states
    bool IsSuccessStatus() const { return state == HttpEndState::Finished && status >= 200 && status <= 299; }
};

using HttpCallback = std::function<void(const HttpResult&)>;

// Aborts a request (its callback gets Aborted on a later frame unless it had ended). Copyable.
class HttpRequestHandle {
public:
    HttpRequestHandle() = default;
    explicit HttpRequestHandle(std::function<void()> abort, std::shared_ptr<bool> done)
        : _abort(std::move(abort)), _done(std::move(done)) {}
    void Abort() const {
        if (_abort && !IsDone())
            _abort();
    }
    bool IsDone() const { return !_done || *_done; } // its callback has run
private:
    std::function<void()> _abort;
    std::shared_ptr<bool> _done;
};

class IHttpTransport {
public:
    virtual ~IHttpTransport() = default;
    virtual HttpRequestHandle Send(HttpRequest request, HttpCallback callback) = 0;
    // GET of an image (or any file) into bytes: the result's body.
    HttpRequestHandle DownloadBytes(const std::string& url, HttpCallback callback) {
        return Send(HttpRequest{HttpMethod::Get, url, {}, {}, 0, 0}, std::move(callback));
    }
};

class CurlHttpTransport final : public IHttpTransport {
public:
    struct Settings {
        double connectTimeoutSeconds = 20;
        double totalTimeoutSeconds = 60;
        int maxConcurrent = 64;                      // more wait in line
        std::size_t maxBodyBytes = 64 * 1024 * 1024; // a longer reply ends as TransportError
        int maxConnectionsPerHost = 4;
        double idleConnectionSeconds = 30; // a kept connection idle longer is not reused
        std::string caFile = {}; // certificates to trust (PEM) instead of the system's, e.g. a test server's
    };

    CurlHttpTransport(MainLoop& loop, Settings settings);
    explicit CurlHttpTransport(MainLoop& loop);
    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;
    ~CurlHttpTransport() override; // drops running requests; their callbacks never run

    HttpRequestHandle Send(HttpRequest request, HttpCallback callback) override;
    void Poll();                  // called by the main loop at the start of every frame
    std::size_t InFlight() const; // requests sent whose callback has not run

private:
    struct Impl;
    std::shared_ptr<Impl> _impl; // handles refer to it weakly
    Subscription _poller;
};

} // namespace idlerig
