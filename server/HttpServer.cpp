#include "server/HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sys/resource.h>

namespace idlerig::devserver {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Connections closed at once when the process runs out of file descriptors.
constexpr std::size_t EvictionBatch = 16;

// What the file-descriptor limit leaves for connections: the soft limit less a reserve for the
// database's files and connections (a few per request thread) and the process's own files.
std::size_t ConnectionCapFromFileLimit(int threads) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<std::size_t>::max() / 2;
    const auto reserve = static_cast<rlim_t>(64 + 4 * std::max(1, threads));
    return std::max<std::size_t>(16, limit.rlim_cur > reserve ? limit.rlim_cur - reserve : 0);
}

// Timeouts may be fractions of a second: 0.5 becomes 500 milliseconds in the clock's own unit.
std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decodes a part of the request target; false for a broken escape.
bool Decode(std::string_view text, bool plusIsSpace, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Both digits must lie inside the text: for "%41" at i = 0 the size is 3 and 0 + 2 < 3
            // holds, while "%4" fails.
            const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return false;
            out += static_cast<char>(high * 16 + low);
            // The loop's own step moves past the third character of the escape.
            i += 2;
        } else {
            out += plusIsSpace && text[i] == '+' ? ' ' : text[i];
        }
    }
    return true;
}

// The path and query of a request target ("/a/b?x=1&y=2"); false when it is malformed.
bool ReadTarget(std::string_view target, HttpRequest& request) {
    // The split at the first '?' comes before decoding, so an escaped %3F stays in the path.
    const auto question = target.find('?');
    if (!Decode(target.substr(0, question), false, request.path) || request.path.empty() ||
        request.path.front() != '/')
        return false;
    std::string_view query =
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    // Pairs are split before decoding as well. '+' means a space only here: "/a+b?x=1+2" gives the
    // path "/a+b" and x = "1 2".
    while (!query.empty()) {
        const auto end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (pair.empty())
            continue;
        const auto equals = pair.find('=');
        std::string key, value;
        if (!Decode(pair.substr(0, equals), true, key) ||
            !Decode(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1), true,
                    value))
            return false;
        request.query.emplace_back(std::move(key), std::move(value));
    }
    return true;
}

// Beast's request parser with a string body, except that everything of the head kind counts into
// the head's limit before it is stored: the request line and fields, each chunk's extensions, and
// the fields of a chunked request's trailer (Beast's own parser stores a trailer of any size the
// buffer holds, and throws for a field over 64 KB).
class RequestParser final : public http::basic_parser<true> {
public:
    explicit RequestParser(std::size_t headLimit) : _headLimit(headLimit) {
        header_limit(static_cast<std::uint32_t>(headLimit));
    }

    http::request<http::string_body>& get() { return _message; }
    http::request<http::string_body> release() { return std::move(_message); }

private:
    void Count(std::size_t bytes, beast::error_code& error) {
        _headBytes += bytes;
        if (_headBytes > _headLimit)
            error = http::error::header_limit;
    }

    void on_request_impl(http::verb method, beast::string_view methodText, beast::string_view target,
                         int version, beast::error_code& error) override {
        Count(methodText.size() + target.size() + 11, error);
        _message.target(target);
        if (method != http::verb::unknown)
            _message.method(method);
        else
            _message.method_string(methodText);
        _message.version(version);
    }
    void on_response_impl(int, beast::string_view, int, beast::error_code& error) override {
        error = http::error::bad_version; // a request parser
    }
    void on_field_impl(http::field name, beast::string_view nameText, beast::string_view value,
                       beast::error_code& error) override {
        Count(nameText.size() + value.size() + 4, error);
        if (!error)
            _message.insert(name, nameText, value);
    }
    void on_header_impl(beast::error_code& error) override { error = {}; }
    void on_body_init_impl(const boost::optional<std::uint64_t>& length, beast::error_code& error) override {
        error = {};
        if (length) // already held to the body limit
            _message.body().reserve(static_cast<std::size_t>(*length));
    }
    std::size_t on_body_impl(beast::string_view body, beast::error_code& error) override {
        error = {};
        _message.body().append(body.data(), body.size());
        return body.size();
    }
    void on_chunk_header_impl(std::uint64_t, beast::string_view extensions,
                              beast::error_code& error) override {
        Count(extensions.size(), error);
    }
    std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view body,
                                   beast::error_code& error) override {
        error = {};
        _message.body().append(body.data(), body.size());
        return body.size();
    }
    void on_finish_impl(beast::error_code& error) override { error = {}; }

    std::size_t _headLimit;
    std::size_t _headBytes = 0;
    http::request<http::string_body> _message;
};

} // namespace

class HttpSession;

struct HttpServer::Impl {
    Impl(HttpServerSettings s, Handler h, Refuser r)
        : settings(s), handler(std::move(h)), refuser(std::move(r)),
          connectionCap(s.maxConnections > 0 ? s.maxConnections : ConnectionCapFromFileLimit(s.threads)),
          context(std::max(1, s.threads)), acceptor(asio::make_strand(context)),
          retry(acceptor.get_executor()) {}

    void Accept();
    void AcceptQueuedAndClose();
    void Forget(HttpSession* session, bool wasEvicted) {
        std::lock_guard lock(mutex);
        sessions.erase(session);
        if (wasEvicted)
            --evicting;
    }
    // Closes up to `count` connections, those that have waited longest for a request; returns how
    // many were picked.
    std::size_t EvictIdlest(std::size_t count);
    std::size_t OpenConnections(); // less those picked for closing
    // A warning at most once a second, with the count of the ones held back.
    void WarnAtMostEverySecond(const std::string& message);
    bool Stopping() {
        std::lock_guard lock(mutex);
        return stopping;
    }

    HttpServerSettings settings;
    Handler handler;
    Refuser refuser;
    // Declared before the context: pending handlers destroyed with the context end sessions, which
    // then leave this registry.
    std::mutex mutex;
    std::unordered_map<HttpSession*, std::weak_ptr<HttpSession>> sessions; // guarded by mutex
    bool stopping = false;                                                 // guarded by mutex
    std::size_t evicting = 0; // sessions asked to close to make room, not yet gone; guarded by mutex
    std::size_t connectionCap = 0;
    std::mutex warnMutex;
    std::chrono::steady_clock::time_point lastWarning;                              // guarded by warnMutex
    int heldBackWarnings = 0;                                                       // guarded by warnMutex
    // Keeps io_context::run() from returning when no operation is pending; Stop drops it so that
    // the threads can leave.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work; // guarded by mutex
    std::atomic<bool> running = false;
    asio::io_context context;
    // The acceptor and the retry timer share one strand, so accepting, retrying and closing never
    // overlap.
    tcp::acceptor acceptor;
    asio::steady_timer retry; // accepting again after running out of file descriptors
};

// One connection: waits for a request (idle deadline), reads it (request deadline, bounded head
// and body), runs the handler, writes the reply, and either waits for the next request or closes.
// Everything runs on the connection's strand.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket socket, HttpServer::Impl& server)
        : _server(server), _stream(std::move(socket)), _buffer(server.settings.maxHeaderBytes + 65536) {}
    ~HttpSession() { _server.Forget(this, _evicted); }

    void Start() {
        {
            std::lock_guard lock(_server.mutex);
            _server.sessions.emplace(this, weak_from_this());
            // Accepted while stopping (it was queued): one request is answered, then it is closed.
            _lastRequest = _server.stopping;
        }
        beast::error_code ignored;
        _stream.socket().set_option(tcp::no_delay(true), ignored);
        WaitForRequest();
    }

    // From any thread: a connection kept alive and waiting for its next request closes now; one
    // still waiting for its first request (just connected: its client is sending) gets that one
    // answered; one with a request in progress closes after its reply.
    void RequestStop() {
        asio::post(_stream.get_executor(), [self = shared_from_this()] {
            if (self->_phase == Phase::Waiting && self->_served == 0) {
                self->_lastRequest = true;
                return;
            }
            self->_stopRequested = true;
            if (self->_phase == Phase::Waiting)
                self->_stream.cancel();
        });
    }

    // Since when the connection has waited for a request (steady clock ticks), or -1 while it has one.
    std::int64_t IdleSince() const { return _idleSince.load(); }
    // From any thread, once, under the server's mutex: the session was picked to make room. It is
    // closed if it still waits for a request; otherwise it is left alone and unpicked.
    bool& Evicted() { return _evicted; }
    void Evict() {
        asio::post(_stream.get_executor(), [self = shared_from_this()] {
            if (self->_phase == Phase::Waiting && self->_idleSince.load() >= 0) {
                self->_stream.cancel();
                return;
            }
            std::lock_guard lock(self->_server.mutex);
            if (self->_evicted) {
                self->_evicted = false;
                --self->_server.evicting;
            }
        });
    }

private:
    enum class Phase { Waiting, Reading, Writing, Closing };

    void WaitForRequest() {
        if (_stopRequested)
            return End();
        _phase = Phase::Waiting;
        if (_buffer.size() > 0) // the next request came with the last one
            return ReadHead();
        _stream.expires_after(Seconds(_server.settings.idleTimeoutSeconds));
        _idleSince = std::chrono::steady_clock::now().time_since_epoch().count();
        _stream.async_read_some(_buffer.prepare(4096),
                                [self = shared_from_this()](beast::error_code error, std::size_t size) {
                                    self->_idleSince = -1;
                                    self->_buffer.commit(size);
                                    if (error)
                                        return self->Close();
                                    self->ReadHead();
                                });
    }

    void ReadHead() {
        _phase = Phase::Reading;
        _parser.emplace(_server.settings.maxHeaderBytes);
        _parser->body_limit(_server.settings.maxBodyBytes);
        _stream.expires_after(Seconds(_server.settings.requestTimeoutSeconds));
        http::async_read_header(_stream, _buffer, *_parser,
                                [self = shared_from_this()](beast::error_code error, std::size_t) {
                                    if (error)
                                        return self->Refuse(error);
                                    self->ReadBody();
                                });
    }

    void ReadBody() {
        auto& head = _parser->get();
        // A request without a body is already done here and needs no invitation to go on.
        if (beast::iequals(head[http::field::expect], "100-continue") && !_parser->is_done()) {
            // The client waits for this before it sends the body (curl does for larger forms).
            static constexpr std::string_view proceed = "HTTP/1.1 100 Continue\r\n\r\n";
            // The write only refers to the text, which must last until it completes; being static,
            // it does.
            asio::async_write(_stream, asio::buffer(proceed.data(), proceed.size()),
                              [self = shared_from_this()](beast::error_code error, std::size_t) {
                                  if (error)
                                      return self->Close();
                                  self->ReadRest();
                              });
            return;
        }
        ReadRest();
    }

    void ReadRest() {
        if (_parser->is_done())
            return Handle();
        http::async_read(_stream, _buffer, *_parser,
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                             if (error)
                                 return self->Refuse(error);
                             self->Handle();
                         });
    }

    void Handle() {
        _stream.expires_never();
        auto message = _parser->release();
        _parser.reset();
        HttpRequest request;
        request.method = std::string(message.method_string());
        HttpResponse response;
        const auto target = message.target();
        if (!ReadTarget(std::string_view(target.data(), target.size()), request)) {
            _server.refuser(400, "the request target is malformed", response);
            return Send(response, false);
        }
        for (const auto& field : message)
            request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        request.body = std::move(message.body());
        try {
            _server.handler(request, response);
        } catch (const std::exception& error) {
            spdlog::error("request failed: {}", error.what());
            response = {};
            _server.refuser(500, "internal server error", response);
        }
        // While stopping the reply says the connection closes, so the client sends nothing more on it.
        const bool again = message.keep_alive() && _served + 1 < _server.settings.keepAliveMaxCount &&
                           !_stopRequested && !_lastRequest;
        Send(response, again);
    }

    // A request the front end refuses itself; quiet ends (the client left, a deadline) just close.
    void Refuse(beast::error_code error) {
        // Parser errors get a reply: 413 for the body limit, 431 for the head limit or a full
        // buffer, 400 for the rest. Errors of another category, such as a timeout or a reset, and
        // a connection that ended early have nobody to answer and just close.
        int status = 400;
        std::string message = "the request is not valid HTTP/1.1";
        if (error == http::error::body_limit) {
            status = 413;
            message =
                "the request body is larger than " + std::to_string(_server.settings.maxBodyBytes) + " bytes";
        } else if (error == http::error::header_limit || error == http::error::buffer_overflow) {
            status = 431;
            message = "the request head is larger than " + std::to_string(_server.settings.maxHeaderBytes) +
                      " bytes";
        } else if (error.category() != http::make_error_code(http::error::bad_method).category() ||
                   error == http::error::end_of_stream || error == http::error::partial_message) {
            return Close();
        }
        HttpResponse response;
        _server.refuser(status, message, response);
        _unread = true; // the rest of the request may still come
        Send(response, false);
    }

    void Send(HttpResponse& reply, bool keepAlive) {
        _phase = Phase::Writing;
        _response = {};
        _response.version(11);
        _response.result(static_cast<unsigned>(reply.status));
        if (!reply.contentType.empty())
            _response.set(http::field::content_type, reply.contentType);
        for (const auto& [name, value] : reply.headers)
            _response.insert(name, value);
        _response.body() = std::move(reply.body);
        _response.keep_alive(keepAlive);
        _response.prepare_payload();
        _stream.expires_after(Seconds(_server.settings.requestTimeoutSeconds));
        http::async_write(_stream, _response,
                          [self = shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
                              if (error)
                                  return self->Close();
                              ++self->_served;
                              if (!keepAlive)
                                  return self->End();
                              self->WaitForRequest();
                          });
    }

    // Ends the connection after a reply. When everything the client sent has been read it is
    // closed at once; otherwise (a refused request, pipelined bytes) see Shutdown().
    void End() {
        if (_unread || _buffer.size() > 0)
            return Shutdown();
        beast::error_code ignored;
        _stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        Close();
    }

    // No more sending, then what the client still sends is read and dropped for a moment, so that
    // it gets the reply rather than a reset.
    void Shutdown() {
        _phase = Phase::Closing;
        beast::error_code ignored;
        _stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // Set once for the whole drain: Drain does not renew it, so a client that keeps sending is
        // cut off after a second.
        _stream.expires_after(std::chrono::seconds(1));
        Drain();
    }

    void Drain() {
        // Emptying the buffer before each read discards what came in and keeps it from growing to
        // its limit.
        _buffer.clear();
        _stream.async_read_some(_buffer.prepare(4096),
                                [self = shared_from_this()](beast::error_code error, std::size_t size) {
                                    self->_drained += size;
                                    // The second bound is on volume: with a body limit of 1 MiB,
                                    // reading stops once more than 4 MiB have been dropped.
                                    if (error || self->_drained > 4 * self->_server.settings.maxBodyBytes)
                                        return self->Close();
                                    self->Drain();
                                });
    }

    // Starts no further operation. Once the calling handler returns, the last pointer to the
    // session goes, and the destructor takes it out of the registry.
    void Close() {
        _phase = Phase::Closing;
        beast::error_code ignored;
        _stream.socket().close(ignored);
    }

    HttpServer::Impl& _server;
    beast::tcp_stream _stream;
    beast::flat_buffer _buffer;
    std::optional<RequestParser> _parser;
    http::response<http::string_body> _response;
    Phase _phase = Phase::Waiting;
    int _served = 0;
    std::size_t _drained = 0;
    bool _stopRequested = false;
    bool _lastRequest = false;
    bool _unread = false; // a refused request may have left bytes unread
    std::atomic<std::int64_t> _idleSince = -1;
    bool _evicted = false; // guarded by the server's mutex
};

std::size_t HttpServer::Impl::EvictIdlest(std::size_t count) {
    // Declared before the lock: the last reference to a session may go here, and its end takes the lock.
    std::vector<std::pair<std::int64_t, std::shared_ptr<HttpSession>>> idle;
    std::lock_guard lock(mutex);
    for (const auto& [session, weak] : sessions)
        if (auto alive = weak.lock(); alive && !alive->Evicted() && alive->IdleSince() >= 0)
            idle.emplace_back(alive->IdleSince(), std::move(alive));
    count = std::min(count, idle.size());
    std::partial_sort(idle.begin(), idle.begin() + static_cast<std::ptrdiff_t>(count), idle.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < count; ++i) {
        idle[i].second->Evicted() = true;
        ++evicting;
        idle[i].second->Evict();
    }
    return count;
}

std::size_t HttpServer::Impl::OpenConnections() {
    std::lock_guard lock(mutex);
    return sessions.size() - evicting;
}

void HttpServer::Impl::WarnAtMostEverySecond(const std::string& message) {
    std::lock_guard lock(warnMutex);
    const auto now = std::chrono::steady_clock::now();
    if (now - lastWarning < std::chrono::seconds(1)) {
        ++heldBackWarnings;
        return;
    }
    if (heldBackWarnings > 0)
        spdlog::warn("{} (and {} more times in the last second)", message, heldBackWarnings);
    else
        spdlog::warn("{}", message);
    lastWarning = now;
    heldBackWarnings = 0;
}

void HttpServer::Impl::Accept() {
    acceptor.async_accept(asio::make_strand(context), [this](beast::error_code error, tcp::socket socket) {
        if (!acceptor.is_open())
            return;
        if (error) {
            // Out of file descriptors, or a connection that failed while queued: the connections
            // idle longest make room, and accepting goes on shortly.
            const bool noDescriptors = error == asio::error::no_descriptors ||
                                       error == boost::system::errc::too_many_files_open_in_system;
            const std::size_t closed = noDescriptors ? EvictIdlest(EvictionBatch) : 0;
            WarnAtMostEverySecond("accept failed: " + error.message() +
                                  (noDescriptors
                                       ? ": closing " + std::to_string(closed) + " connections idle longest"
                                       : std::string()));
            retry.expires_after(std::chrono::milliseconds(closed > 0 ? 5 : 50));
            retry.async_wait([this](beast::error_code waitError) {
                if (!waitError)
                    Accept();
            });
            return;
        }
        if (OpenConnections() >= connectionCap) {
            // At the cap: the connections that have waited longest for a request make room. With
            // none waiting, every connection has a request in progress and the new one is closed.
            const bool room = EvictIdlest(1) == 1;
            WarnAtMostEverySecond("at the cap of " + std::to_string(connectionCap) + " connections: " +
                                  (room ? "closing the connections idle longest"
                                        : "no connection is idle, a new one is closed"));
            if (!room) {
                beast::error_code ignored;
                socket.close(ignored);
                return Accept();
            }
        }
        std::make_shared<HttpSession>(std::move(socket), *this)->Start();
        Accept();
    });
}

void HttpServer::Impl::AcceptQueuedAndClose() {
    // Closing a listening socket resets the connections in its queue, which their clients see as a
    // failed request: take them first. A connection that arrives after the close is refused.
    beast::error_code error;
    acceptor.non_blocking(true, error);
    while (!error) {
        tcp::socket socket(asio::make_strand(context));
        acceptor.accept(socket, error);
        if (!error)
            std::make_shared<HttpSession>(std::move(socket), *this)->Start();
    }
    if (error != asio::error::would_block && error != asio::error::try_again &&
        error != asio::error::bad_descriptor)
        spdlog::warn("accepting the queued connections failed: {}", error.message());
    acceptor.close(error);
    retry.cancel();
}

HttpServer::HttpServer(HttpServerSettings settings, Handler handler, Refuser refuser)
    : _impl(std::make_unique<Impl>(settings, std::move(handler), std::move(refuser))) {}

HttpServer::~HttpServer() {
    Stop();
}

int HttpServer::Bind(const std::string& host, int port) {
    auto& impl = *_impl;
    // A number past 65535 would otherwise be taken modulo 65536 and listen somewhere unasked for.
    if (port < 0 || port > 65535)
        throw std::runtime_error("cannot listen on port " + std::to_string(port) +
                                 ": a port is 1 to 65535 (0 picks a free one)");
    try {
        tcp::resolver resolver(impl.context);
        const auto endpoint =
            resolver.resolve(host, std::to_string(port), tcp::resolver::numeric_service)->endpoint();
        impl.acceptor.open(endpoint.protocol());
        // Only SO_REUSEADDR: a second server on the same port must fail to bind, not share it.
        impl.acceptor.set_option(tcp::acceptor::reuse_address(true));
        impl.acceptor.bind(endpoint);
        impl.acceptor.listen(asio::socket_base::max_listen_connections);
        return impl.acceptor.local_endpoint().port();
    } catch (const std::exception& error) {
        beast::error_code ignored;
        impl.acceptor.close(ignored);
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " +
                                 error.what());
    }
}

// Blocks the caller, which serves as one of the threads. It has to return before the HttpServer is
// destroyed, because the threads use Impl by reference.
void HttpServer::Run() {
    auto& impl = *_impl;
    {
        // Under the lock, a Stop that came first is noticed and no work guard is created after it,
        // which would keep the threads from ever leaving.
        std::lock_guard lock(impl.mutex);
        if (impl.stopping)
            return;
        impl.work.emplace(asio::make_work_guard(impl.context));
    }
    // Posted so that the first accept runs on the acceptor's strand like the later ones.
    asio::post(impl.acceptor.get_executor(), [&impl] { impl.Accept(); });
    auto serve = [&impl] {
        // run() returns once no work is left or the context is stopped. An exception from a
        // handler leaves run() early, and the thread logs it and goes back in, so one failure does
        // not shrink the pool.
        while (true) {
            try {
                impl.context.run();
                return;
            } catch (const std::exception& error) {
                spdlog::error("server thread: {}", error.what());
            }
        }
    };
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread serves too: a setting of 4 makes three new threads.
    for (int i = 1; i < impl.settings.threads; ++i)
        threads.emplace_back(serve);
    impl.running = true;
    serve();
    for (auto& thread : threads)
        thread.join();
    impl.running = false;
}

void HttpServer::Stop() {
    auto& impl = *_impl;
    std::vector<std::shared_ptr<HttpSession>> open;
    {
        std::lock_guard lock(impl.mutex);
        if (impl.stopping)
            return;
        impl.stopping = true;
        for (const auto& [session, weak] : impl.sessions)
            if (auto alive = weak.lock())
                open.push_back(std::move(alive));
        impl.work.reset();
    }
    // The pending accept keeps the threads running until this has run.
    auto closed = std::make_shared<std::promise<void>>();
    asio::post(impl.acceptor.get_executor(), [&impl, closed] {
        impl.AcceptQueuedAndClose();
        closed->set_value();
    });
    for (const auto& session : open)
        session->RequestStop();
    open.clear();
    // Requests in progress finish within the drain time; after that the rest is cut off.
    const auto deadline = std::chrono::steady_clock::now() + Seconds(impl.settings.drainTimeoutSeconds);
    // The queued connections become sessions first.
    if (impl.running)
        closed->get_future().wait_until(deadline);
    while (impl.running && std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(impl.mutex);
            if (impl.sessions.empty())
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (std::chrono::steady_clock::now() >= deadline)
        impl.context.stop();
}

bool HttpServer::IsRunning() const {
    return _impl->running;
}

} // namespace idlerig::devserver
