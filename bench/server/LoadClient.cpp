// devserver-load: a loopback load client for the development server, for what wrk cannot express.
//
//   game mode: --clients N concurrent clients, each in a loop for --seconds: open a new connection,
//              send one request (Connection: close, as the game does), read the whole reply.
//              The latency of a request runs from the connect to the end of the reply. With several
//              --port values each request goes to one of them at random (as behind a load
//              balancer); with --tokens-file client i signs its requests with the file's line i
//              (modulo its length), so the clients act as many players.
//   slow mode: --idle connections that send nothing, --keepalive connections that send one request
//              and then stay open and silent, --trickle connections that send a header byte every
//              --trickle-ms (reopened when the server drops them), while one probe client sends a
//              request every --interval-ms on a new connection and measures it.
//
// Prints one line: RESULT mode=... requests=... requests_per_second=... p50_ms=... p99_ms=...
// max_ms=... failed=... (and for slow mode how often the server dropped the slow connections).
// Only ever connects to 127.0.0.1; every loop ends by itself after --seconds.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::vector<int> ports = {3917};
    std::string token;
    std::string tokensFile;
    std::string mode = "game";
    std::string method = "GET";
    std::string path = "/api/v2/users/me";
    std::string bodyFile;
    int clients = 64;
    double seconds = 10;
    int idle = 0;
    int keepalive = 0;
    int trickle = 0;
    int trickleMs = 1000;
    int intervalMs = 10;
    int timeoutMs = 5000;
};

int Connect(int port, int timeoutMs, bool wait = true) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
        (wait || errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one reply (headers and a Content-Length body); returns its status, or -1 on failure.
int ReadReply(int fd) {
    std::string data;
    char buffer[8192];
    std::size_t headerEnd = std::string::npos;
    std::size_t total = 0;
    while (true) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return -1;
        data.append(buffer, static_cast<std::size_t>(n));
        if (headerEnd == std::string::npos) {
            headerEnd = data.find("\r\n\r\n");
            if (headerEnd == std::string::npos)
                continue;
            std::size_t length = 0;
            std::string lower = data.substr(0, headerEnd);
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            if (const auto at = lower.find("content-length:"); at != std::string::npos)
                length = std::stoul(lower.substr(at + 15));
            total = headerEnd + 4 + length;
        }
        if (data.size() >= total)
            break;
    }
    if (data.size() < 12 || data.compare(0, 5, "HTTP/") != 0)
        return -1;
    return std::atoi(data.c_str() + 9);
}

std::string Request(const Options& options, const std::string& body, bool close, const std::string& token) {
    std::string request = options.method + " " + options.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    request += "AppVersion: 1.0\r\n";
    if (!token.empty())
        request += "Authorization: Bearer " + token + "\r\n";
    if (options.method != "GET") {
        request += "Content-Type: application/x-www-form-urlencoded\r\n";
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    if (close)
        request += "Connection: close\r\n";
    request += "\r\n";
    request += body;
    return request;
}

// One request on a new connection, as the game sends it: latency in milliseconds, or negative.
double OneRequest(const Options& options, int port, const std::string& request) {
    const auto start = Clock::now();
    const int fd = Connect(port, options.timeoutMs);
    if (fd < 0)
        return -1;
    const bool sent = SendAll(fd, request);
    const int status = sent ? ReadReply(fd) : -1;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The server closes after a Connection: close reply; wait for that so the closing handshake is
    // the server's, as it is for the game.
    char rest[256];
    while (status > 0 && ::recv(fd, rest, sizeof rest, 0) > 0) {
    }
    ::close(fd);
    return status >= 200 && status < 300 ? ms : -ms - 1e-9;
}

struct Samples {
    std::mutex mutex;
    std::vector<double> latencies;
    long failed = 0;
    double failedMax = 0;

    void Add(double ms) {
        std::lock_guard lock(mutex);
        if (ms >= 0)
            latencies.push_back(ms);
        else {
            ++failed;
            failedMax = std::max(failedMax, -ms);
        }
    }
};

std::string Summary(Samples& samples, double seconds) {
    auto& all = samples.latencies;
    std::sort(all.begin(), all.end());
    auto at = [&](double q) {
        if (all.empty())
            return 0.0;
        return all[std::min(all.size() - 1, static_cast<std::size_t>(q * static_cast<double>(all.size())))];
    };
    char text[256];
    std::snprintf(text, sizeof text,
                  "requests=%zu requests_per_second=%.0f p50_ms=%.3f p99_ms=%.3f max_ms=%.3f failed=%ld "
                  "failed_max_ms=%.1f",
                  all.size(), static_cast<double>(all.size()) / seconds, at(0.5), at(0.99),
                  all.empty() ? 0 : all.back(), samples.failed, samples.failedMax);
    return text;
}

void RunGame(const Options& options, const std::string& body, const std::vector<std::string>& tokens) {
    std::vector<std::string> requests;
    for (const auto& token : tokens)
        requests.push_back(Request(options, body, true, token));
    Samples samples;
    const auto deadline = Clock::now() + std::chrono::duration<double>(options.seconds);
    std::vector<std::thread> clients;
    for (int i = 0; i < options.clients; ++i)
        clients.emplace_back([&, i] {
            const std::string& request = requests[static_cast<std::size_t>(i) % requests.size()];
            std::mt19937 random(static_cast<std::uint32_t>(i));
            std::uniform_int_distribution<std::size_t> pick(0, options.ports.size() - 1);
            while (Clock::now() < deadline)
                samples.Add(OneRequest(options, options.ports[pick(random)], request));
        });
    for (auto& client : clients)
        client.join();
    std::printf("RESULT mode=game clients=%d players=%zu servers=%zu %s\n", options.clients, tokens.size(),
                options.ports.size(), Summary(samples, options.seconds).c_str());
}

// The slow connections: one thread, polling, never blocking; reopened when the server drops them.
struct SlowConnection {
    enum Kind { Idle, KeepAlive, Trickle } kind = Idle;
    int fd = -1;
    std::size_t sent = 0; // bytes of the request or trickled head sent
    Clock::time_point next;
};

void RunSlow(const Options& options) {
    const int port = options.ports.front();
    const std::string normal = Request(options, "", true, options.token);
    const std::string keepAliveRequest = Request(options, "", false, options.token);
    // Never ends: a header line that grows by one byte per tick.
    const std::string trickleHead = "GET /api/v2/users/me HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    const auto deadline = Clock::now() + std::chrono::duration<double>(options.seconds);

    std::atomic<bool> done = false;
    std::atomic<long> drops = 0, opened = 0;
    std::thread slow([&] {
        std::vector<SlowConnection> connections;
        auto add = [&](SlowConnection::Kind kind, int count) {
            for (int i = 0; i < count; ++i) {
                SlowConnection connection;
                connection.kind = kind;
                connections.push_back(connection);
            }
        };
        add(SlowConnection::Idle, options.idle);
        add(SlowConnection::KeepAlive, options.keepalive);
        add(SlowConnection::Trickle, options.trickle);
        auto open = [&](SlowConnection& c) {
            c.fd = Connect(port, options.timeoutMs, false);
            c.sent = 0;
            c.next = Clock::now();
            ++opened;
        };
        for (auto& c : connections)
            open(c);
        while (!done) {
            std::vector<pollfd> fds;
            for (auto& c : connections)
                fds.push_back({c.fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 20);
            const auto now = Clock::now();
            for (std::size_t i = 0; i < connections.size(); ++i) {
                auto& c = connections[i];
                bool closed = c.fd < 0;
                if (!closed && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    char buffer[4096];
                    const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
                    closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
                }
                // A kept-alive connection sends one whole request (its reply is read and dropped above).
                const std::string* data = c.kind == SlowConnection::KeepAlive ? &keepAliveRequest
                                          : c.kind == SlowConnection::Trickle ? &trickleHead
                                                                              : nullptr;
                const bool due = c.kind == SlowConnection::KeepAlive ? c.sent < data->size() : now >= c.next;
                if (!closed && data && due) {
                    const std::size_t count = c.kind == SlowConnection::KeepAlive ? data->size() - c.sent : 1;
                    const char filler = 'a';
                    const char* bytes = c.sent < data->size() ? data->data() + c.sent : &filler;
                    const ssize_t n = ::send(c.fd, bytes, count, MSG_NOSIGNAL);
                    if (n > 0) {
                        c.sent += static_cast<std::size_t>(n);
                        c.next = now + std::chrono::milliseconds(options.trickleMs);
                    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN) {
                        closed = true;
                    }
                }
                if (closed) {
                    if (c.fd >= 0) {
                        ::close(c.fd);
                        ++drops;
                    }
                    open(c);
                }
            }
        }
        for (auto& c : connections)
            if (c.fd >= 0)
                ::close(c.fd);
    });

    // Let the slow connections take their places before the probe starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Samples samples;
    const auto probeStart = Clock::now();
    while (Clock::now() < deadline) {
        const auto next = Clock::now() + std::chrono::milliseconds(options.intervalMs);
        samples.Add(OneRequest(options, port, normal));
        std::this_thread::sleep_until(next);
    }
    const double probeSeconds = std::chrono::duration<double>(Clock::now() - probeStart).count();
    done = true;
    slow.join();
    std::printf("RESULT mode=slow idle=%d keepalive=%d trickle=%d %s slow_opened=%ld slow_dropped=%ld\n",
                options.idle, options.keepalive, options.trickle, Summary(samples, probeSeconds).c_str(),
                opened.load(), drops.load());
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app{"loopback load client for idlerig-devserver"};
    app.add_option("--port", options.ports,
                   "the server's port on 127.0.0.1 (game mode: several, comma-separated)")
        ->delimiter(',');
    app.add_option("--token", options.token, "bearer token");
    app.add_option("--tokens-file", options.tokensFile,
                   "game mode: bearer tokens, one a line, one per player");
    app.add_option("--mode", options.mode, "game or slow")->check(CLI::IsMember({"game", "slow"}));
    app.add_option("--method", options.method, "GET or PUT")->check(CLI::IsMember({"GET", "PUT"}));
    app.add_option("--path", options.path, "request path");
    app.add_option("--body-file", options.bodyFile, "form body of a PUT");
    app.add_option("--clients", options.clients, "game mode: concurrent clients")->check(CLI::Range(1, 1024));
    app.add_option("--seconds", options.seconds, "how long to run")->check(CLI::Range(0.1, 300.0));
    app.add_option("--idle", options.idle, "slow mode: silent connections")->check(CLI::Range(0, 4096));
    app.add_option("--keepalive", options.keepalive, "slow mode: idle kept-alive connections")
        ->check(CLI::Range(0, 4096));
    app.add_option("--trickle", options.trickle, "slow mode: connections trickling a header")
        ->check(CLI::Range(0, 4096));
    app.add_option("--trickle-ms", options.trickleMs, "slow mode: milliseconds between trickled bytes");
    app.add_option("--interval-ms", options.intervalMs, "slow mode: milliseconds between probe requests");
    app.add_option("--timeout-ms", options.timeoutMs, "give up on a request after this long");
    CLI11_PARSE(app, argc, argv);

    std::string body;
    if (!options.bodyFile.empty()) {
        std::ifstream in(options.bodyFile);
        std::ostringstream text;
        text << in.rdbuf();
        body = text.str();
        while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
            body.pop_back();
    }
    std::vector<std::string> tokens;
    if (!options.tokensFile.empty()) {
        std::ifstream in(options.tokensFile);
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                tokens.push_back(line);
    }
    if (tokens.empty())
        tokens.push_back(options.token);
    if (options.mode == "game")
        RunGame(options, body, tokens);
    else
        RunSlow(options);
    return 0;
}
