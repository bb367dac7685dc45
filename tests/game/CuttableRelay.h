#pragma once
// A loopback TCP relay in front of a server. Cut() makes new connections to it time out (it stops
// accepting and its accept queue is full), as a server that has gone away does; Restore() lets them
// through again. Each connection is relayed byte for byte on a thread of its own.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace idlerig::testing {

class CuttableRelay {
public:
    explicit CuttableRelay(int upstreamPort);
    ~CuttableRelay();
    CuttableRelay(const CuttableRelay&) = delete;
    CuttableRelay& operator=(const CuttableRelay&) = delete;

    std::string BaseAddress() const { return "http://127.0.0.1:" + std::to_string(_port); }
    void Cut();
    void Restore();

private:
    void AcceptLoop();
    void Relay(int client);

    int _upstreamPort;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<bool> _cut{false};
    std::vector<int> _fillers;
    std::mutex _mutex;
    std::vector<std::thread> _relays;
    std::thread _acceptor;
};

} // namespace idlerig::testing
