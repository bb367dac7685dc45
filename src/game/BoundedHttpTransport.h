#pragma once
// Passes every request on to another transport, counts those whose callback has not run yet (all
// of them, and those the game waits for: every request but the ones `isBackground` names), and
// refuses a request beyond `maxInFlight`: it ends as a transport error on the next frame without
// reaching the network, so a slow server cannot make requests pile up. The fast-forwarded game
// runs no game time while a request it waits for is in flight. The loop and the wrapped transport
// must outlive it. Main thread only.

#include "engine/HttpTransport.h"
#include "engine/MainLoop.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace idlerig {

class BoundedHttpTransport final : public IHttpTransport {
public:
    struct Settings {
        std::size_t maxInFlight = 32;
        std::function<bool(const HttpRequest&)> isBackground; // replies the game does not wait for
    };

    BoundedHttpTransport(MainLoop& loop, std::shared_ptr<IHttpTransport> transport, Settings settings);

    HttpRequestHandle Send(HttpRequest request, HttpCallback callback) override;
    std::size_t InFlight() const { return _counts->all; }            // sent, callback not run yet
    std::size_t AwaitedInFlight() const { return _counts->awaited; } // of them, the game waits for

private:
    struct Counts {
        std::size_t all = 0;
        std::size_t awaited = 0;
    };
    MainLoop& _loop;
    std::shared_ptr<IHttpTransport> _transport;
    Settings _settings;
    std::shared_ptr<Counts> _counts = std::make_shared<Counts>();
};

} // namespace idlerig
