#pragma once
// The development game server: the LocalHost environment of the game. Plain HTTP (HttpServer, on
// Boost.Beast) answering every game-server request under /api/v2 with the protocol's JSON replies,
// the BTC/USD spot price and daily candles of the price feed, the banner images and the info pages,
// and the live-operations console under /admin (Console.h).
// Requests are served on a small pool of threads; the state lives in the GameStore's database (a SQLite
// file, or PostgreSQL shared by any number of these servers).
//
// GET /healthz tells a load balancer whether to send work here: 200 while the server accepts work
// and reaches its database (or has missed it for less than database_wait_seconds, the time requests
// wait for it), 503 (the protocol's error body) while it drains or once the database has stayed away
// longer. A request that finds the database unreachable that long gets the same 503, never a hang.
//
// In tests: DevServer server(config, databaseAddress, clock); server.Start("127.0.0.1", 0);
// then talk to server.Port(); the destructor stops it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/Console.h"
#include "server/GameStore.h"
#include "server/HttpRouter.h"
#include "server/HttpServer.h"

namespace idlerig::devserver {

class DevServer {
public:
    DevServer(ServerConfig config, const std::string& databaseAddress,
              std::shared_ptr<const IServerClock> clock = std::make_shared<SystemServerClock>());
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;
    ~DevServer();

    // Binds the listening socket; port 0 picks a free one. Returns the port; throws when it cannot bind.
    int Bind(const std::string& host, int port);
    // Serves until Stop(); call after Bind().
    void Run();
    // Bind() and Run() on a thread of its own; returns once requests are being accepted.
    int Start(const std::string& host, int port);
    // From now on /healthz answers 503 while everything else is still served (see drain_grace_seconds).
    void BeginDrain() { _draining = true; }
    // Stops accepting, lets requests in progress finish, and returns once the server has stopped.
    void Stop();

    int Port() const { return _port; }
    GameStore& Store() { return *_store; }

private:
    void Routes();
    void Serve(HttpRequest& request, HttpResponse& response);
    void Health(HttpResponse& response);

    std::unique_ptr<GameStore> _store;
    HttpRouter _router;
    std::unique_ptr<HttpServer> _http;
    std::filesystem::path _bannerFolder;
    std::unique_ptr<Console> _console;
    std::thread _thread;
    std::jthread _checkpointer; // SQLite: checkpoints the database ten times a second
    std::mutex _checkpointMutex;
    std::condition_variable_any _checkpointWake;
    int _port = 0;
    std::atomic<bool> _draining = false;
    // When /healthz first found the database unreachable (steady clock ticks), 0 while it reaches it.
    std::atomic<std::int64_t> _unreachableSince = 0;
    std::string _pages[3];
};

} // namespace idlerig::devserver
