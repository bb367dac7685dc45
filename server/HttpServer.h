#pragma once
// The development server's HTTP/1.1 front end, on Boost.Beast. The listening socket and every
// connection are served asynchronously by a small pool of threads, so a connection costs a socket
// and a little memory while it waits or trickles, never a thread: silent, kept-alive and slow
// clients cannot keep anyone else waiting. Each connection has deadlines: it must start a request
// within the idle time (a new or a kept-alive connection alike), deliver the whole request within
// the request time, and take its reply within the request time too; otherwise it is closed. A
// request's head and body are bounded however they are sent (Content-Length or chunked). A
// complete request runs on one of the pool's threads through the handler; refused requests get
// their status and a body made by the refuser, and their connection is closed. Near its
// connection cap (by default what the file-descriptor limit allows) the server closes the
// connections that have waited longest for a request, so that clients with requests get served.
//
// Threads: Run() serves on `threads` threads until Stop(), which may be called from any thread.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "server/HttpRouter.h"

namespace idlerig::devserver {

struct HttpServerSettings {
    int threads = 4;                    // threads serving connections and running requests
    double idleTimeoutSeconds = 5;      // a connection without a request in progress is closed after this
    double requestTimeoutSeconds = 10;  // from a request's first byte to its last, and for its reply
    std::size_t maxBodyBytes = 65536;   // larger bodies: 413
    std::size_t maxHeaderBytes = 16384; // larger heads: 431
    int keepAliveMaxCount = 1000;       // requests on one connection before it is closed
    double drainTimeoutSeconds = 10;    // Stop(): how long requests in progress may take to finish
    // Connections open at once; 0: the file-descriptor limit less a reserve for the database and
    // the process's own files. At the cap the oldest idle connections are closed to make room.
    std::size_t maxConnections = 0;
};

class HttpServer {
public:
    using Handler = std::function<void(HttpRequest&, HttpResponse&)>;
    // Fills the reply to a request refused by the front end itself (status 400, 413 or 431).
    using Refuser = std::function<void(int status, const std::string& message, HttpResponse&)>;

    HttpServer(HttpServerSettings settings, Handler handler, Refuser refuser);
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer();

    // Listens on host (an address or "localhost"); port 0 picks a free one. Returns the port;
    // throws std::runtime_error when it cannot listen.
    int Bind(const std::string& host, int port);
    // Accepts and serves until Stop(); call after Bind().
    void Run();
    // Stops accepting: connections already queued on the listening socket are accepted and each gets
    // the reply to one request; then the socket is closed, so later ones are refused, never reset.
    // Closes connections that wait for a request, answers requests in progress with "Connection:
    // close", lets them finish (within the drain time) and makes Run() return. Does nothing when not
    // running.
    void Stop();
    bool IsRunning() const;

    struct Impl; // the Beast and Asio state, kept out of this header

private:
    std::unique_ptr<Impl> _impl;
};

} // namespace idlerig::devserver
