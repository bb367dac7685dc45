/*
 * Passes bytes between loopback clients and an upstream port, and can be made unreachable on
 * demand. An acceptor thread takes connections and gives each a relay thread, while the test's
 * thread calls Cut and Restore. The atomic flags _cut and _stop are how the caller steers those
 * threads: they poll with short timeouts so as to notice a change. Connections already being
 * relayed carry on through a cut, since Relay looks only at _stop.
 */
#include "CuttableRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace idlerig::testing {

namespace {
// Room for the game's start-up burst; Cut() fills all of it.
constexpr int kBacklog = 16;

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}
} // namespace

CuttableRelay::CuttableRelay(int upstreamPort) : _upstreamPort(upstreamPort) {
    _listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose a free port, which getsockname then reads back for
    // BaseAddress.
    auto address = Loopback(0);
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(_listener, kBacklog) != 0)
        throw std::runtime_error("relay: cannot listen");
    socklen_t length = sizeof address;
    ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    _acceptor = std::thread([this] { AcceptLoop(); });
}

CuttableRelay::~CuttableRelay() {
    _stop = true;
    // The acceptor is joined first, so no relay thread can be added while the others are being
    // joined. Relay does not take the mutex, so holding it here cannot block them.
    _acceptor.join();
    for (int filler : _fillers)
        ::close(filler);
    std::lock_guard lock(_mutex);
    for (auto& relay : _relays)
        relay.join();
    ::close(_listener);
}

void CuttableRelay::Cut() {
    _cut = true;
    // Longer than the acceptor's 10 ms poll.
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the acceptor has stopped accepting
    auto address = Loopback(_port);
    for (int i = 0; i < kBacklog + 8; ++i) {
        // Non-blocking, because a connect to a full queue would otherwise wait for its handshake.
        int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        _fillers.push_back(filler);
    }
}

void CuttableRelay::Restore() {
    for (int filler : _fillers)
        ::close(filler);
    _fillers.clear();
    _cut = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the queued fillers are taken off
}

void CuttableRelay::AcceptLoop() {
    while (!_stop) {
        if (_cut) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        pollfd ready{_listener, POLLIN, 0};
        // _cut is read again since it may have been set during the wait; accepting now would free
        // a place in the queue.
        if (::poll(&ready, 1, 10) <= 0 || _cut)
            continue;
        int client = ::accept(_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        std::lock_guard lock(_mutex);
        _relays.emplace_back([this, client] { Relay(client); });
    }
}

// Owns the client socket and closes it on each way out.
void CuttableRelay::Relay(int client) {
    int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
    auto address = Loopback(_upstreamPort);
    if (::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(upstream);
        ::close(client);
        return;
    }
    pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
    char buffer[16384];
    bool open = true;
    while (open && !_stop) {
        if (::poll(fds, 2, 50) <= 0)
            continue;
        for (int i = 0; i < 2 && open; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            // End of stream or an error on either side ends both directions.
            if (n <= 0) {
                open = false;
                break;
            }
            // A write may take only part: of 16384 bytes, 10000 may go first and 6384 on the next
            // turn.
            for (ssize_t sent = 0; sent < n;) {
                const ssize_t w = ::write(fds[1 - i].fd, buffer + sent, static_cast<std::size_t>(n - sent));
                if (w <= 0) {
                    open = false;
                    break;
                }
                sent += w;
            }
        }
    }
    ::close(upstream);
    ::close(client);
}

} // namespace idlerig::testing
