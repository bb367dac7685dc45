#pragma once
// Passes every request on to another transport and counts those whose callback has not run yet,
// so the fast-forwarded game can tell when it is waiting for a reply. The wrapped transport must
// outlive it. Main thread only.

#include "engine/HttpTransport.h"

#include <cstddef>
#include <memory>

namespace idlerig {

class CountingHttpTransport final : public IHttpTransport {
public:
    explicit CountingHttpTransport(std::shared_ptr<IHttpTransport> transport);

    HttpRequestHandle Send(HttpRequest request, HttpCallback callback) override;
    std::size_t InFlight() const { return *_inFlight; } // sent, callback not run yet

private:
    std::shared_ptr<IHttpTransport> _transport;
    std::shared_ptr<std::size_t> _inFlight = std::make_shared<std::size_t>(0);
};

} // namespace idlerig
