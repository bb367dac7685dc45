#include "game/CountingHttpTransport.h"

namespace idlerig {

CountingHttpTransport::CountingHttpTransport(std::shared_ptr<IHttpTransport> transport)
    : _transport(std::move(transport)) {}

HttpRequestHandle CountingHttpTransport::Send(HttpRequest request, HttpCallback callback) {
    ++*_inFlight;
    return _transport->Send(std::move(request),
                            [inFlight = _inFlight, callback = std::move(callback)](const HttpResult& result) {
                                --*inFlight;
                                if (callback)
                                    callback(result);
                            });
}

} // namespace idlerig
