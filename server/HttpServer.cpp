#include "server/HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

namespace idlerig::devserver {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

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
            const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return false;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += plusIsSpace && text[i] == '+' ? ' ' : text[i];
        }
    }
    return true;
}

// The path and query of a request target ("/a/b?x=1&y=2"); false when it is malformed.
bool ReadTarget(std::string_view target, HttpRequest& request) {
    const auto question = target.find('?');
    if (!Decode(target.substr(0, question), false, request.path) || request.path.empty() ||
        request.path.front() != '/')
        return false;
    std::string_view query =
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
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

} // namespace

class HttpSession;

struct HttpServer::Impl {
    Impl(HttpServerSettings s, Handler h, Refuser r)
        : settings(s), handler(std::move(h)), refuser(std::move(r)), context(std::max(1, s.threads)),
          acceptor(asio::make_strand(context)), retry(acceptor.get_executor()) {}

    void Accept();
    void AcceptQueuedAndClose();
    void Forget(HttpSession* session) {
        std::lock_guard lock(mutex);
        sessions.erase(session);
    }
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
    std::unordered_map<HttpSession*, std::weak_ptr<HttpSession>> sessions;          // guarded by mutex
    bool stopping = false;                                                          // guarded by mutex
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work; // guarded by mutex
    std::atomic<bool> running = false;
    asio::io_context context;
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
    ~HttpSession() { _server.Forget(this); }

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

private:
    enum class Phase { Waiting, Reading, Writing, Closing };

    void WaitForRequest() {
        if (_stopRequested)
            return End();
        _phase = Phase::Waiting;
        if (_buffer.size() > 0) // the next request came with the last one
            return ReadHead();
        _stream.expires_after(Seconds(_server.settings.idleTimeoutSeconds));
        _stream.async_read_some(_buffer.prepare(4096),
                                [self = shared_from_this()](beast::error_code error, std::size_t size) {
                                    self->_buffer.commit(size);
                                    if (error)
                                        return self->Close();
                                    self->ReadHead();
                                });
    }

    void ReadHead() {
        _phase = Phase::Reading;
        _parser.emplace();
        _parser->header_limit(static_cast<std::uint32_t>(_server.settings.maxHeaderBytes));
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
        if (beast::iequals(head[http::field::expect], "100-continue") && !_parser->is_done()) {
            // The client waits for this before it sends the body (curl does for larger forms).
            static constexpr std::string_view proceed = "HTTP/1.1 100 Continue\r\n\r\n";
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
        _stream.expires_after(std::chrono::seconds(1));
        Drain();
    }

    void Drain() {
        _buffer.clear();
        _stream.async_read_some(_buffer.prepare(4096),
                                [self = shared_from_this()](beast::error_code error, std::size_t size) {
                                    self->_drained += size;
                                    if (error || self->_drained > 4 * self->_server.settings.maxBodyBytes)
                                        return self->Close();
                                    self->Drain();
                                });
    }

    void Close() {
        _phase = Phase::Closing;
        beast::error_code ignored;
        _stream.socket().close(ignored);
    }

    HttpServer::Impl& _server;
    beast::tcp_stream _stream;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    http::response<http::string_body> _response;
    Phase _phase = Phase::Waiting;
    int _served = 0;
    std::size_t _drained = 0;
    bool _stopRequested = false;
    bool _lastRequest = false;
    bool _unread = false; // a refused request may have left bytes unread
};

void HttpServer::Impl::Accept() {
    acceptor.async_accept(asio::make_strand(context), [this](beast::error_code error, tcp::socket socket) {
        if (!acceptor.is_open())
            return;
        if (error) {
            // Out of file descriptors (or a connection that failed while queued): try again shortly.
            spdlog::warn("accept failed: {}", error.message());
            retry.expires_after(std::chrono::milliseconds(50));
            retry.async_wait([this](beast::error_code waitError) {
                if (!waitError)
                    Accept();
            });
            return;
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

void HttpServer::Run() {
    auto& impl = *_impl;
    {
        std::lock_guard lock(impl.mutex);
        if (impl.stopping)
            return;
        impl.work.emplace(asio::make_work_guard(impl.context));
    }
    asio::post(impl.acceptor.get_executor(), [&impl] { impl.Accept(); });
    auto serve = [&impl] {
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
