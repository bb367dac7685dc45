// What the server does with the connections and request bodies it is sent, spoken over raw
// sockets: bodies are bounded however they are sent, with an honest refusal, and slow or silent
// connections neither keep others waiting nor stay open.

#include "ServerFixture.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace idlerig::devserver::test {
namespace {

using namespace std::chrono_literals;

// A plain TCP connection to the server on loopback.
class Raw {
public:
    explicit Raw(int port) : _fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    ~Raw() { ::close(_fd); }

    bool Connected() const { return _connected; }
    // False once the server has closed the connection (or reset it).
    bool Send(std::string_view data) {
        while (!data.empty()) {
            const ssize_t n = ::send(_fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // Everything the server sends until it closes the connection or `wait` passes (or, with a
    // marker, until what came holds it).
    std::string ReadUntilClosed(std::chrono::milliseconds wait, std::string_view marker = {}) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!_closed && (marker.empty() || text.find(marker) == std::string::npos)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd fd{_fd, POLLIN, 0};
            if (::poll(&fd, 1, static_cast<int>(std::max<std::int64_t>(0, left.count()))) <= 0)
                break;
            char buffer[4096];
            const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                _closed = true;
            else
                text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }
    bool Closed() const { return _closed; }

private:
    int _fd;
    bool _connected = false;
    bool _closed = false;
};

// The status of a raw reply ("HTTP/1.1 413 ..."), or 0.
int StatusOf(const std::string& reply) {
    return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(reply.c_str() + 9) : 0;
}

json BodyOf(const std::string& reply) {
    const auto start = reply.find("\r\n\r\n");
    return json::parse(start == std::string::npos ? "" : reply.substr(start + 4), nullptr, false);
}

std::string Chunked(const std::string& head, std::size_t bytes) {
    std::string request = head + "Transfer-Encoding: chunked\r\n\r\n";
    const std::string chunk(16384, 'a');
    for (std::size_t sent = 0; sent < bytes; sent += chunk.size())
        request += "4000\r\n" + chunk + "\r\n";
    return request + "0\r\n\r\n";
}

// A chunked form of one small chunk whose chunk extension and trailer field carry the given bytes.
std::string WithTrailer(const std::string& head, std::size_t extensionBytes, std::size_t trailerBytes) {
    const std::string body = "device%5Btoken%5D=trailer";
    std::stringstream size;
    size << std::hex << body.size();
    return head + "Transfer-Encoding: chunked\r\n\r\n" + size.str() +
           (extensionBytes ? ";ext=" + std::string(extensionBytes, 'e') : "") + "\r\n" + body + "\r\n0\r\n" +
           (trailerBytes ? "X-Trailer: " + std::string(trailerBytes, 't') + "\r\n" : "") + "\r\n";
}

class ConnectionsTest : public ServerFixture {};

TEST_F(ConnectionsTest, EveryBodyIsBoundedHoweverItIsSentAndRefusedWithAnHonestReason) {
    StartServer();
    const std::string token = SignIn("device-a");
    const std::string devices =
        "POST /api/v2/devices/create HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
        "\r\nContent-Type: application/x-www-form-urlencoded\r\n";

    // A form between 8 and 64 KB (a long push token and a field the server ignores) is served.
    const Fields form = {{"device[token]", std::string(4000, 't')}, {"padding", std::string(16000, 'p')}};
    const Reply mid = Post("/api/v2/devices/create", token, form);
    EXPECT_EQ(mid.status, 200) << EncodeForm(form).size() << " bytes: " << mid.body;

    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"a form over 64 KB", devices + "Content-Length: 65537\r\n\r\n" + std::string(65537, 'a'), 413},
        {"a chunked form of a megabyte", Chunked(devices, 1 << 20), 413},
        {"a chunked body on a GET", Chunked("GET /api/v2/users/me HTTP/1.1\r\nHost: 127.0.0.1\r\n", 1 << 20),
         413},
        {"a body announced as a gigabyte", devices + "Content-Length: 1073741824\r\n\r\n", 413},
        {"a head of 64 KB",
         "GET /api/v2/users/me HTTP/1.1\r\nX-Long: " + std::string(65536, 'h') + "\r\n\r\n", 431},
        // What comes after a chunked body counts into the head's 16 KB, and so do chunk extensions.
        {"a trailer of 30 KB", WithTrailer(devices, 0, 30000), 431},
        {"a trailer of 70 KB", WithTrailer(devices, 0, 70000), 431},
        {"a trailer of 200 KB", WithTrailer(devices, 0, 200000), 431},
        {"a chunk extension of 30 KB", WithTrailer(devices, 30000, 0), 431},
        {"a head and a trailer of 9 KB each",
         WithTrailer(devices + "X-Long: " + std::string(9000, 'h') + "\r\n", 0, 9000), 431},
    };
    for (const auto& c : cases) {
        Raw connection(server->Port());
        ASSERT_TRUE(connection.Connected());
        connection.Send(c.request); // the server may stop reading early
        const std::string reply = connection.ReadUntilClosed(5s);
        EXPECT_EQ(StatusOf(reply), c.status) << c.name << ": " << reply.substr(0, 200);
        const json body = BodyOf(reply);
        ASSERT_TRUE(body.is_object()) << c.name << ": " << reply.substr(0, 200);
        EXPECT_NE(body.value("reason", ""), "Error") << c.name;
        EXPECT_EQ(body["error"]["type"], c.status == 413 ? "payload_too_large" : "header_too_large")
            << c.name;
        EXPECT_TRUE(connection.Closed()) << c.name << ": a refused connection is closed";
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM devices"), 1);

    // A small trailer is part of HTTP/1.1 and served.
    Raw small(server->Port());
    small.Send(WithTrailer(devices + "Connection: close\r\n", 100, 1000));
    EXPECT_EQ(StatusOf(small.ReadUntilClosed(5s)), 200);
}

TEST_F(ConnectionsTest, SlowAndSilentConnectionsNeitherHoldTheServerNorStayOpen) {
    config.threads = 2;
    config.idleTimeoutSeconds = 0.3;
    config.requestTimeoutSeconds = 0.6;
    StartServer();
    const std::string token = SignIn("device-a");

    // More slow connections than the server has threads: silent ones, kept-alive ones that went
    // quiet after a request, and ones that trickle a request head a byte at a time.
    std::vector<std::unique_ptr<Raw>> silent, quiet, trickling;
    for (int i = 0; i < 8; ++i) {
        silent.push_back(std::make_unique<Raw>(server->Port()));
        quiet.push_back(std::make_unique<Raw>(server->Port()));
        quiet.back()->Send("GET /api/v2/users/server_time HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        trickling.push_back(std::make_unique<Raw>(server->Port()));
        trickling.back()->Send("GET /api/v2/users/me HTTP/1.1\r\n");
    }
    auto trickle = [&] {
        for (auto& connection : trickling)
            connection->Send("X");
    };
    trickle();

    // A normal client is served meanwhile.
    auto client = Client();
    client.set_read_timeout(3, 0);
    const auto me = client.Get("/api/v2/users/me", Auth(token));
    ASSERT_TRUE(me) << httplib::to_string(me.error());
    EXPECT_EQ(me->status, 200);

    // Then each slow connection is dropped: the silent and quiet ones after the idle time, the
    // trickling ones after the request time however steadily they trickle.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    auto allClosed = [](auto& connections) {
        for (auto& connection : connections) {
            connection->ReadUntilClosed(0ms);
            if (!connection->Closed())
                return false;
        }
        return true;
    };
    while (!(allClosed(silent) && allClosed(quiet) && allClosed(trickling)) &&
           std::chrono::steady_clock::now() < deadline) {
        trickle();
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(allClosed(silent));
    EXPECT_TRUE(allClosed(quiet));
    EXPECT_TRUE(allClosed(trickling));
    EXPECT_EQ(Get("/api/v2/users/me", token).status, 200);
}

// SIGTERM under load: the connections queued on the listening socket while every thread was busy
// are accepted and answered, so is one accepted whose request had not come yet, and only after the
// socket is closed are new ones refused (a reset of a queued connection is a failed request for its
// client; a refused connection a load balancer sends elsewhere).
TEST_F(ConnectionsTest, StoppingAnswersEveryQueuedConnectionAndThenRefusesNewOnes) {
    std::promise<void> entered, release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> first = true;
    HttpServerSettings settings;
    settings.threads = 1; // held by the first request, so the others queue
    HttpServer http(
        settings,
        [&](HttpRequest&, HttpResponse& res) {
            if (first.exchange(false)) {
                entered.set_value();
                released.wait();
            }
            res.SetContent("{}", "application/json");
        },
        [](int status, const std::string&, HttpResponse& res) { res.status = status; });
    const int port = http.Bind("127.0.0.1", 0);
    std::thread serving([&] { http.Run(); });
    const std::string request = "GET /x HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";

    // Connected just before the stop, its request not sent yet: it is answered too.
    Raw early(port);
    ASSERT_TRUE(early.Connected());
    std::this_thread::sleep_for(100ms); // accepted by now (if not, it is one of the queued)
    Raw holder(port);
    ASSERT_TRUE(holder.Send(request));
    entered.get_future().wait();
    std::vector<std::unique_ptr<Raw>> queued;
    for (int i = 0; i < 16; ++i) {
        queued.push_back(std::make_unique<Raw>(port));
        ASSERT_TRUE(queued.back()->Connected() && queued.back()->Send(request));
    }
    std::thread stopping([&] { http.Stop(); });
    // Lets Stop() begin while the first request is still held (whichever comes first, every
    // connection must be answered).
    std::this_thread::sleep_for(200ms);
    release.set_value();
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(early.Send(request));

    EXPECT_EQ(StatusOf(early.ReadUntilClosed(20s)), 200);
    EXPECT_EQ(StatusOf(holder.ReadUntilClosed(20s)), 200);
    for (const auto& connection : queued) {
        const std::string reply = connection->ReadUntilClosed(20s);
        EXPECT_EQ(StatusOf(reply), 200) << reply;
        EXPECT_TRUE(connection->Closed());
    }
    stopping.join();
    serving.join();
    errno = 0;
    Raw late(port);
    EXPECT_FALSE(late.Connected());
    EXPECT_EQ(errno, ECONNREFUSED);
}

// /healthz is what a load balancer checks: 200 while the server takes work and reaches its database,
// 503 with the protocol's error body from the moment it begins to drain, while every other request
// is still served until it stops accepting.
TEST_F(ConnectionsTest, HealthIsCheapAndTurnsUnavailableWhenDrainingBegins) {
    StartServer();
    const Reply healthy = Get("/healthz");
    ASSERT_EQ(healthy.status, 200) << healthy.body;
    EXPECT_EQ(healthy.Json()["status"], "ok");

    server->BeginDrain();
    const Reply draining = Get("/healthz");
    EXPECT_EQ(draining.status, 503);
    EXPECT_EQ(draining.ErrorType(), "server_unavailable") << draining.body;
    const std::string token = SignIn("draining-device");
    EXPECT_EQ(Get("/api/v2/users/me", token).status, 200);
}

// At its connection cap (the file-descriptor limit less a reserve, here a set number) a server full
// of idle connections still serves a client with a request: the connections that have waited
// longest for a request are closed to make room, the newer ones stay.
TEST_F(ConnectionsTest, AtTheConnectionCapTheOldestIdleConnectionsMakeRoom) {
    config.threads = 2;
    config.maxConnections = 8;
    config.idleTimeoutSeconds = 60;
    StartServer();
    std::vector<std::unique_ptr<Raw>> idle;
    for (int i = 0; i < 8; ++i) {
        idle.push_back(std::make_unique<Raw>(server->Port()));
        ASSERT_TRUE(idle.back()->Connected());
    }
    // The first one is served a request and kept alive: it has waited least since.
    idle[0]->Send("GET /api/v2/users/server_time HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_NE(idle[0]->ReadUntilClosed(10s, "}").find("\"time\""), std::string::npos);

    auto client = Client();
    client.set_read_timeout(10, 0);
    const auto time = client.Get("/api/v2/users/server_time");
    ASSERT_TRUE(time) << httplib::to_string(time.error());
    EXPECT_EQ(time->status, 200);
    // The one idle longest made room, well before its idle time is up; the others stay.
    idle[1]->ReadUntilClosed(10s);
    EXPECT_TRUE(idle[1]->Closed());
    for (std::size_t i = 0; i < idle.size(); ++i) {
        if (i == 1)
            continue;
        idle[i]->ReadUntilClosed(0ms);
        EXPECT_FALSE(idle[i]->Closed()) << i;
    }
}

} // namespace
} // namespace idlerig::devserver::test
