/*
 * Drives CurlHttpTransport over real loopback sockets and checks how each request ends: finished,
 * timed out, aborted or failed in transport. Requests are sent from the test's thread and their
 * results come through callbacks while MainLoop frames are stepped, so a test that waits has to
 * keep stepping frames. The servers answer on threads of their own and note what reached them,
 * which lets a test check both the caller's result and what was really sent. Time limits in the
 * waiting loops turn a lost callback into a failure instead of a hang.
 */
#include "engine/HttpTransport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <set>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace idlerig {
namespace {

using namespace std::chrono_literals;

// A loopback server on an ephemeral port that answers, fails, stalls and echoes.
class TestServer {
public:
    // Routes are registered before the listening thread starts, and the constructor returns only
    // once the server runs, so a test can send to Url() right away.
    TestServer() {
        _server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Test", "1");
            res.set_content("hi", "text/plain");
        });
        // The reply lists the method, four headers and the body, one after another on separate
        // lines. A header that was not sent leaves an empty line, so the position of the others
        // stays fixed.
        auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            _ports.insert(req.remote_port);
            ++_echoes;
            std::string text = req.method + "\n" + req.get_header_value("Connection") + "\n" +
                               req.get_header_value("AppVersion") + "\n" +
                               req.get_header_value("Authorization") + "\n" +
                               req.get_header_value("Content-Type") + "\n" + req.body;
            res.set_content(text, "text/plain");
        };
        _server.Get("/echo", echo);
        _server.Post("/echo", echo);
        _server.Put("/echo", echo);
        _server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        _server.Get("/error", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("<html>boom</html>", "text/html");
        });
        // The target comes from the "to" query parameter, so each test case picks its own. Status
        // 307 asks the client to repeat the same method and body, which is why a followed POST
        // must reach /echo as a POST.
        auto redirect = [](const httplib::Request& req, httplib::Response& res) {
            res.status = 307;
            res.set_header("Location", req.get_param_value("to"));
        };
        _server.Get("/redirect", redirect);
        _server.Post("/redirect", redirect);
        _server.Get("/unchanged", [](const httplib::Request&, httplib::Response& res) { res.status = 304; });
        _server.Get("/image", [](const httplib::Request&, httplib::Response& res) {
            // The length is given because the literal holds NUL bytes: built from the pointer
            // alone, the string would end after the first 8 bytes.
            std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
            // 5000 bytes counting 0 to 255 over and over put every byte value into the body,
            // including NUL and line ends.
            for (int i = 0; i < 5000; ++i)
                png += static_cast<char>(i % 256);
            res.set_content(png, "image/png");
        });
        // Sends the start of a body, then nothing until released.
        _server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            _stallRequests++;
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                sink.write("partial", 7);
                // Waits at most 500 times 10 ms, about 5 s, and looks at _release each time, so
                // the destructor can end the stall early.
                for (int i = 0; i < 500 && !_release; ++i)
                    std::this_thread::sleep_for(10ms);
                sink.done();
                return true;
            });
        });
        // Binding comes before the thread starts, so the port is known here and the thread only
        // has to listen.
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~TestServer() {
        // Released before the stop and join, since a handler still stalling could otherwise hold
        // up the join for the rest of its 5 s. The join has to happen before _thread is destroyed,
        // or the program would terminate.
        _release = true;
        _server.stop();
        _thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    int Port() const { return _port; }
    int Echoes() const { return _echoes; }
    int StallRequests() const { return _stallRequests; }
    // Each open connection has a client port of its own, so this tells new connections from reused
    // ones: three requests over one kept connection would give 1, over separate ones 3.
    std::size_t DistinctClientPorts() const { return _ports.size(); }

private:
    httplib::Server _server;
    int _port = 0;
    std::thread _thread;
    std::atomic<bool> _release{false};
    std::atomic<int> _stallRequests{0};
    std::atomic<int> _echoes{0};
    std::set<int> _ports;
};

class HttpTransportTest : public ::testing::Test {
protected:
    // Declared before the transport, which is built on it: members are destroyed in reverse order,
    // so the loop outlives the transport.
    MainLoop loop;
    CurlHttpTransport transport{loop, {2.0, 5.0, 64}};

    // Steps frames (with a short real pause for the network) until `done` or 10 s pass.
    template <typename Done> bool RunUntil(Done done) {
        // The limit is measured in real time on the steady clock, apart from the 0.016 s of frame
        // time given to the loop at each step.
        auto until = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < until) {
            loop.StepFrame(0.016);
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
    // Sends one request and steps frames until its callback has run. If none comes in time, the
    // failure is recorded and an empty result is returned, so the caller's own checks go on
    // without reading an unset optional.
    HttpResult Fetch(HttpRequest request) {
        std::optional<HttpResult> result;
        int calls = 0;
        transport.Send(std::move(request), [&](const HttpResult& r) {
            result = r;
            ++calls;
        });
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); }));
        // One callback, never a second one on later frames.
        loop.StepFrames(3, 0.016);
        EXPECT_EQ(calls, 1);
        return result.value_or(HttpResult{});
    }
};

TEST_F(HttpTransportTest, FinishedRepliesCarryStatusTextHeadersAndBody) {
    TestServer server;
    struct Case {
        std::string path;
        long status;
        std::string statusText;
        std::string body;
        bool success;
    };
    // A reply with an error status is still Finished: the state says that a reply arrived, the
    // status what it said. 304 also counts as no success, although it is not an error.
    const Case cases[] = {
        {"/hello", 200, "OK", "hi", true},
        {"/missing", 404, "Not Found", "nope", false},
        {"/error", 500, "Internal Server Error", "<html>boom</html>", false},
        {"/unchanged", 304, "Not Modified", "", false},
    };
    for (const auto& c : cases) {
        auto r = Fetch({HttpMethod::Get, server.Url(c.path), {}, {}, 0, 0});
        EXPECT_EQ(r.state, HttpEndState::Finished) << c.path << " " << r.error;
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.statusText, c.statusText) << c.path;
        EXPECT_EQ(r.body, c.body) << c.path;
        EXPECT_EQ(r.IsSuccessStatus(), c.success) << c.path;
    }
    auto hello = Fetch({HttpMethod::Get, server.Url("/hello"), {}, {}, 0, 0});
    auto header =
        std::find_if(hello.headers.begin(), hello.headers.end(), [](auto& h) { return h.first == "X-Test"; });
    ASSERT_NE(header, hello.headers.end());
    EXPECT_EQ(header->second, "1");
}

// A redirect is followed within the origin asked, never to another one: a sign-in body that a
// server answers with 307 to another host, port or scheme does not leave for it; the caller gets
// the 307 itself.
TEST_F(HttpTransportTest, RedirectsAreFollowedOnlyWithinTheOriginAsked) {
    TestServer server, other;
    const std::string port = std::to_string(server.Port());
    struct Case {
        std::string location;
        bool followed;
    };
    const Case cases[] = {
        {"/echo", true},
        {server.Url("/echo"), true},
        {"HTTP://127.0.0.1:" + port + "/echo", true},
        {other.Url("/echo"), false},
        {"http://localhost:" + port + "/echo", false},
        {"https://127.0.0.1:" + port + "/echo", false},
        {"http://127.0.0.1/echo", false},
    };
    for (const auto& c : cases) {
        // Taken anew for each case, because the followed cases before it have already raised the
        // count.
        const int echoes = server.Echoes();
        HttpRequest request{HttpMethod::Post,
                            server.Url("/redirect?to=" + HttpRequest::UrlEncode(c.location)),
                            {{"Content-Type", "application/x-www-form-urlencoded"}},
                            "device_uuid=0123456789abcdef",
                            0,
                            0};
        auto r = Fetch(request);
        EXPECT_EQ(r.state, HttpEndState::Finished) << c.location << " " << r.error;
        if (c.followed) {
            EXPECT_EQ(r.status, 200) << c.location;
            EXPECT_NE(r.body.find("POST\n"), std::string::npos) << c.location << ": " << r.body;
            EXPECT_NE(r.body.find("device_uuid=0123456789abcdef"), std::string::npos) << c.location;
        } else {
            EXPECT_EQ(r.status, 307) << c.location;
            EXPECT_FALSE(r.IsSuccessStatus()) << c.location;
            EXPECT_TRUE(r.body.empty()) << c.location;
            // The error text explains why the caller was handed a 307, although the state is
            // Finished.
            EXPECT_NE(r.error.find("another origin"), std::string::npos) << c.location << ": " << r.error;
            EXPECT_EQ(server.Echoes(), echoes) << c.location;
        }
    }
    EXPECT_EQ(other.Echoes(), 0);
}

TEST_F(HttpTransportTest, SendsMethodsHeadersAndFormBodiesWithoutKeepAliveOverPlainHttp) {
    TestServer server;
    // A blank becomes %20, not "+", and the separators inside a value are encoded too: "x/y+z=&"
    // turns into "x%2Fy%2Bz%3D%26". Otherwise its "=" and "&" would split the form in the wrong
    // places.
    auto form = HttpRequest::UrlEncodeForm(
        {{"device_uuid", "ab 12"}, {"client_id", "x/y+z=&"}, {"platform", "android"}});
    EXPECT_EQ(form, "device_uuid=ab%2012&client_id=x%2Fy%2Bz%3D%26&platform=android");
    const HttpFields headers = {{"AppVersion", "1.2.3"},
                                {"Authorization", "Bearer "},
                                {"Content-Type", "application/x-www-form-urlencoded"}};
    struct Case {
        HttpMethod method;
        const char* name;
        std::string body;
    };
    for (const auto& c : {Case{HttpMethod::Post, "POST", form}, Case{HttpMethod::Put, "PUT", form},
                          Case{HttpMethod::Get, "GET", ""}}) {
        auto r = Fetch({c.method, server.Url("/echo"), headers, c.body, 0, 0});
        // "close" on the second line is the Connection header the server received, the sending
        // side of the rule that plain HTTP keeps no connection.
        ASSERT_EQ(r.state, HttpEndState::Finished) << r.error;
        // "Bearer " arrives as "Bearer": trailing blanks are not part of an HTTP header value.
        EXPECT_EQ(r.body, std::string(c.name) +
                              "\nclose\n1.2.3\nBearer\napplication/x-www-form-urlencoded\n" + c.body)
            << c.name;
    }
    EXPECT_EQ(server.DistinctClientPorts(), 3u); // a new connection per request
}

// Over HTTPS the connection and its TLS session are kept: sequential requests reuse one
// connection (no handshake each in the frame's poll). The server's certificate is still checked:
// trusted through caFile here, refused without it.
TEST(HttpsTransport, KeepsOneConnectionAliveAndChecksTheCertificate) {
    test::SelfSignedCertificate certificate;
    httplib::SSLServer server(certificate.CertFile().c_str(), certificate.KeyFile().c_str());
    std::set<int> ports;
    server.Get("/hello", [&](const httplib::Request& req, httplib::Response& res) {
        ports.insert(req.remote_port);
        res.set_content("hi", "text/plain");
    });
    // Turns off the delay that TCP may put on small writes, so the replies are not held back.
    server.set_tcp_nodelay(true);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(1ms);
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/hello";
    MainLoop loop;
    // Does the work of the fixture's Fetch for a transport passed in, as this test compares two
    // with different settings on one loop.
    auto fetch = [&](CurlHttpTransport& transport) {
        std::optional<HttpResult> result;
        transport.Send({HttpMethod::Get, url, {}, {}, 0, 0}, [&](const HttpResult& r) { result = r; });
        for (auto until = std::chrono::steady_clock::now() + 10s;
             !result && std::chrono::steady_clock::now() < until;) {
            loop.StepFrame(0.016);
            std::this_thread::sleep_for(1ms);
        }
        return result.value_or(HttpResult{});
    };
    {
        CurlHttpTransport::Settings settings;
        settings.caFile = certificate.CertFile().string();
        CurlHttpTransport trusting(loop, settings);
        for (int i = 0; i < 5; ++i) {
            auto r = fetch(trusting);
            ASSERT_EQ(r.state, HttpEndState::Finished) << r.error;
            EXPECT_EQ(r.body, "hi");
        }
        // Five requests from one client port: a new connection for each would normally have given
        // five ports.
        EXPECT_EQ(ports.size(), 1u);
    }
    // Default settings name no caFile, so nothing vouches for the self-signed certificate and the
    // request must fail before any reply is read.
    CurlHttpTransport strict(loop);
    auto refused = fetch(strict);
    EXPECT_EQ(refused.state, HttpEndState::TransportError);
    EXPECT_FALSE(refused.error.empty());
    // The thread sits in listen_after_bind until the server is stopped, so joining first would
    // wait forever.
    server.stop();
    thread.join();
}

TEST_F(HttpTransportTest, DownloadsBinaryBytes) {
    TestServer server;
    std::optional<HttpResult> result;
    transport.DownloadBytes(server.Url("/image"), [&](const HttpResult& r) { result = r; });
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
    ASSERT_EQ(result->state, HttpEndState::Finished);
    // 16 header bytes and 5000 counted ones make 5016. The NUL at index 8, the first byte after
    // the PNG signature, shows that the body was not cut there or treated as text.
    ASSERT_EQ(result->body.size(), 16u + 5000u);
    EXPECT_EQ(result->body.substr(0, 4), "\x89PNG");
    EXPECT_EQ(result->body[8], '\0');
}

TEST_F(HttpTransportTest, AStalledBodyEndsAsProcessingTimeout) {
    TestServer server;
    // The server would hold the body back for about 5 s, so the limit of 0.3 s runs out first. The
    // "partial" that did arrive is dropped: the caller sees an empty body, not half a reply.
    auto r = Fetch({HttpMethod::Get, server.Url("/stall"), {}, {}, 0, 0.3});
    EXPECT_EQ(r.state, HttpEndState::ProcessingTimeout) << r.error;
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.body.empty());
}

TEST_F(HttpTransportTest, AbortingEndsARequestAsAbortedOnALaterFrame) {
    TestServer server;
    std::optional<HttpResult> queued, running;
    auto first = transport.Send({HttpMethod::Get, server.Url("/hello"), {}, {}, 0, 0},
                                [&](const HttpResult& r) { queued = r; });
    first.Abort(); // before any frame
    // Abort() does not call back from within itself; the result is delivered when a later frame is
    // stepped.
    EXPECT_FALSE(queued.has_value());
    auto second = transport.Send({HttpMethod::Get, server.Url("/stall"), {}, {}, 0, 0},
                                 [&](const HttpResult& r) { running = r; });
    // Waits for the stall handler to have been entered, so that the second abort hits a request
    // the server is already answering and not one still waiting to start.
    ASSERT_TRUE(RunUntil([&] { return server.StallRequests() == 1 && queued.has_value(); }));
    EXPECT_EQ(queued->state, HttpEndState::Aborted);
    EXPECT_FALSE(running.has_value());
    second.Abort(); // while the server is sending
    second.Abort(); // twice is harmless
    ASSERT_TRUE(RunUntil([&] { return running.has_value(); }));
    EXPECT_EQ(running->state, HttpEndState::Aborted);
    EXPECT_TRUE(second.IsDone());
    EXPECT_EQ(transport.InFlight(), 0u);
}

// A listening socket that never accepts, its queue filled: further connects are never answered.
class FullListener {
public:
    // Binds with port 0, so the system picks a free port and getsockname reads it back. A backlog
    // of 0 can still admit a connection, so several are opened to fill the queue.
    FullListener() {
        _fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(_fd, 0);
        socklen_t len = sizeof addr;
        getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
        for (int i = 0; i < 4; ++i) {
            // Non-blocking, because a connect that finds the queue full would otherwise hold up
            // the constructor.
            int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            _fillers.push_back(c);
        }
        std::this_thread::sleep_for(50ms); // let the handshakes that fit complete
    }
    ~FullListener() {
        for (int c : _fillers)
            close(c);
        close(_fd);
    }
    int Port() const { return _port; }

private:
    int _fd = -1;
    int _port = 0;
    // Sockets owned by this object and kept open until its destructor closes them.
    std::vector<int> _fillers;
};

TEST_F(HttpTransportTest, AConnectionThatIsNeverAcceptedEndsAsConnectTimeout) {
    FullListener listener;
    auto url = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/hello";
    // The connect limit of 0.3 s lies far below the 5 s for the rest, so the state shows that the
    // connect limit was the one that ended the request.
    auto r = Fetch({HttpMethod::Get, url, {}, {}, 0.3, 5});
    EXPECT_EQ(r.state, HttpEndState::ConnectTimeout) << ToString(r.state) << " " << r.error;
}

TEST_F(HttpTransportTest, FailedConnectionsAndBadAddressesEndAsTransportError) {
    // Binding to port 0 and closing again yields a port number that was free a moment ago, so a
    // connection to it is refused rather than left unanswered.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd); // nobody listens on this port now
    // A refused connection, a scheme that is not HTTP and text that is no address at all end
    // alike: with an error text and status 0, as no HTTP reply exists.
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/",
        "ftp://127.0.0.1/file",
        "not a url",
    };
    for (const auto& url : urls) {
        auto r = Fetch({HttpMethod::Get, url, {}, {}, 0, 0});
        EXPECT_EQ(r.state, HttpEndState::TransportError) << url;
        EXPECT_FALSE(r.error.empty()) << url;
        EXPECT_EQ(r.status, 0) << url;
    }
}

TEST_F(HttpTransportTest, ManyConcurrentRequestsAllEndOnceAndCallbacksMaySendMore) {
    TestServer server;
    // With a limit of 4, most of the 20 requests have to wait for a place, and each must still get
    // its turn.
    CurlHttpTransport narrow(loop, {2.0, 5.0, 4}); // more requests than it runs at once
    int finished = 0, chained = 0;
    for (int i = 0; i < 20; ++i)
        narrow.Send({HttpMethod::Get, server.Url("/hello"), {}, {}, 0, 0}, [&](const HttpResult& r) {
            // Adds 1 for a good reply and 0 for any other, so reaching 20 needs every one of them
            // to succeed.
            finished += r.state == HttpEndState::Finished && r.body == "hi";
            // True in the first good callback, which sends one more request while the transport is
            // still delivering results. That makes 21 requests in all.
            if (finished == 1)
                narrow.Send({HttpMethod::Get, server.Url("/hello"), {}, {}, 0, 0},
                            [&](const HttpResult&) { ++chained; });
        });
    ASSERT_TRUE(RunUntil([&] { return finished == 20 && chained == 1; }));
    EXPECT_EQ(narrow.InFlight(), 0u);
}

TEST_F(HttpTransportTest, DroppingTheTransportDropsItsRequestsWithoutCallingBack) {
    TestServer server;
    int calls = 0;
    // Declared outside the block so that it outlives the transport and can be used after it.
    HttpRequestHandle handle;
    {
        CurlHttpTransport shortLived(loop);
        handle = shortLived.Send({HttpMethod::Get, server.Url("/stall"), {}, {}, 0, 0},
                                 [&](const HttpResult&) { ++calls; });
        // One frame gives the request a chance to start, so the transport is dropped with work
        // under way and not just with a queued entry.
        loop.StepFrame(0.016);
    }
    handle.Abort(); // the transport is gone: nothing happens
    loop.StepFrames(3, 0.016);
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace idlerig
