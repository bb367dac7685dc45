#pragma once
// The game's way to the network in a screen test: libcurl, with every request counted by its path,
// and a switch that takes the server away. While `down`, a request ends as a transport error on the
// next frame without reaching the network, as when the server's host refuses connections. Main
// thread only; the loop must outlive it.

#include "engine/HttpTransport.h"
#include "engine/MainLoop.h"

#include <map>
#include <memory>
#include <string>

namespace idlerig::testing {

class OutageTransport final : public IHttpTransport {
public:
    OutageTransport(MainLoop& loop, CurlHttpTransport::Settings settings)
        : _loop(loop), _curl(loop, settings) {}

    HttpRequestHandle Send(HttpRequest request, HttpCallback callback) override {
        ++_counts[PathOf(request.url)];
        if (!down)
            return _curl.Send(std::move(request), std::move(callback));
        auto done = std::make_shared<bool>(false);
        _loop.Post([callback = std::move(callback), done] {
            *done = true;
            HttpResult result;
            result.state = HttpEndState::TransportError;
            result.error = "Couldn't connect to server";
            callback(result);
        });
        return HttpRequestHandle({}, done);
    }

    // Requests sent so far whose path ends with `suffix`.
    int Count(const std::string& suffix) const {
        int n = 0;
        for (const auto& [path, count] : _counts)
            if (path.ends_with(suffix))
                n += count;
        return n;
    }
    const std::map<std::string, int>& Counts() const { return _counts; }

    bool down = false;

private:
    static std::string PathOf(const std::string& url) {
        const auto host = url.find("://");
        const auto path = url.find('/', host == std::string::npos ? 0 : host + 3);
        const std::string rest = path == std::string::npos ? "/" : url.substr(path);
        return rest.substr(0, rest.find('?'));
    }

    MainLoop& _loop;
    CurlHttpTransport _curl;
    std::map<std::string, int> _counts;
};

} // namespace idlerig::testing
