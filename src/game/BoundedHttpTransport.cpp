/*
 * Counts a request from Send until the wrapped transport calls back, and answers those over the
 * limit itself through the loop.
 */
#include "game/BoundedHttpTransport.h"

#include "engine/Log.h"

namespace idlerig {

BoundedHttpTransport::BoundedHttpTransport(MainLoop& loop, std::shared_ptr<IHttpTransport> transport,
                                           Settings settings)
    : _loop(loop), _transport(std::move(transport)), _settings(std::move(settings)) {}

HttpRequestHandle BoundedHttpTransport::Send(HttpRequest request, HttpCallback callback) {
    if (_counts->all >= _settings.maxInFlight) {
        Log::Warning("{} requests are in flight; {} is refused", _counts->all, request.url);
        auto done = std::make_shared<bool>(false);
        // Posted rather than called here, so the caller has its handle before the callback runs.
        _loop.Post([done, callback = std::move(callback), max = _settings.maxInFlight] {
            *done = true;
            HttpResult result;
            result.state = HttpEndState::TransportError;
            result.error = "more than " + std::to_string(max) + " requests in flight";
            if (callback)
                callback(result);
        });
        return HttpRequestHandle({}, done);
    }
    const bool awaited = !(_settings.isBackground && _settings.isBackground(request));
    ++_counts->all;
    if (awaited)
        ++_counts->awaited;
    // Sharing the counts lets a reply that comes after this object is gone still count down.
    return _transport->Send(std::move(request), [counts = _counts, awaited,
                                                 callback = std::move(callback)](const HttpResult& result) {
        // Counted down before the callback, so a callback that sends again finds its slot free: at
        // 32 of 32 it sees 31.
        --counts->all;
        if (awaited)
            --counts->awaited;
        if (callback)
            callback(result);
    });
}

} // namespace idlerig
