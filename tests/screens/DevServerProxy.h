#pragma once
// A loopback proxy in front of a test's development server: every request is forwarded as it is,
// except that the test can make the server refuse a path (an error reply, as a failing server
// sends), answer a path late (a slow server), shift the server clock's reply (an absence without
// waiting for it), and count the requests of a path. Handlers run on the proxy's threads; the settings are
// guarded.

#include "../net/LivePeers.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace idlerig::testing {

class DevServerProxy {
public:
    explicit DevServerProxy(const DevServerProcess& server) : _target(server.BaseAddress()) {
        _stub = std::make_unique<StubServer>([this](httplib::Server& s) {
            s.Get(".*", [this](const httplib::Request& q, httplib::Response& r) { Handle(q, r); });
            s.Post(".*", [this](const httplib::Request& q, httplib::Response& r) { Handle(q, r); });
            s.Put(".*", [this](const httplib::Request& q, httplib::Response& r) { Handle(q, r); });
        });
    }

    std::string BaseAddress() const { return _stub->BaseAddress(); }

    // Requests whose path starts with `prefix` get `status` with the server's error body.
    void Refuse(const std::string& prefix, int status = 500) {
        std::lock_guard lock(_mutex);
        _refused[prefix] = status;
    }
    void Allow(const std::string& prefix) {
        std::lock_guard lock(_mutex);
        _refused.erase(prefix);
    }
    // Requests whose path starts with `prefix` are answered `seconds` late (real time).
    void Delay(const std::string& prefix, double seconds) {
        std::lock_guard lock(_mutex);
        _delays[prefix] = seconds;
    }
    // The server clock's replies run `seconds` ahead from now on.
    void AdvanceClock(std::int64_t seconds) {
        std::lock_guard lock(_mutex);
        _clockOffset += seconds;
    }
    // Requests seen whose path ends with `suffix` (forwarded or refused).
    int Count(const std::string& suffix) const { return Sum(_counts, suffix); }
    // Of those, the ones answered.
    int Answered(const std::string& suffix) const { return Sum(_answered, suffix); }

private:
    int Sum(const std::map<std::string, int>& counts, const std::string& suffix) const {
        std::lock_guard lock(_mutex);
        int n = 0;
        for (const auto& [path, count] : counts)
            if (path.ends_with(suffix))
                n += count;
        return n;
    }
    void Handle(const httplib::Request& request, httplib::Response& response) {
        Forward(request, response);
        std::lock_guard lock(_mutex);
        ++_answered[request.path];
    }
    void Forward(const httplib::Request& request, httplib::Response& response) {
        std::int64_t offset = 0;
        double delay = 0;
        {
            std::lock_guard lock(_mutex);
            ++_counts[request.path];
            for (const auto& [prefix, seconds] : _delays)
                if (request.path.rfind(prefix, 0) == 0)
                    delay = std::max(delay, seconds);
            for (const auto& [prefix, status] : _refused)
                if (request.path.rfind(prefix, 0) == 0) {
                    response.status = status;
                    response.set_content(
                        R"({"reason":"refused","message":"refused by the test","error":{"type":"server_error","message":"refused by the test"}})",
                        "application/json");
                    return;
                }
            offset = _clockOffset;
        }
        if (delay > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        httplib::Client client(_target);
        client.set_read_timeout(10, 0);
        httplib::Headers headers;
        for (const char* name : {"Authorization", "AppVersion"})
            if (request.has_header(name))
                headers.emplace(name, request.get_header_value(name));
        const std::string contentType = request.get_header_value("Content-Type");
        httplib::Result result = request.method == "GET" ? client.Get(request.target, headers)
                                 : request.method == "POST"
                                     ? client.Post(request.target, headers, request.body, contentType.c_str())
                                     : client.Put(request.target, headers, request.body, contentType.c_str());
        if (!result) {
            response.status = 502;
            return;
        }
        response.status = result->status;
        std::string body = result->body;
        if (offset != 0 && request.path.ends_with("/users/server_time")) {
            auto time = nlohmann::json::parse(body, nullptr, false);
            if (!time.is_discarded() && time.contains("time")) {
                time["time"] = time["time"].get<std::int64_t>() + offset;
                body = time.dump();
            }
        }
        response.set_content(body, result->get_header_value("Content-Type").c_str());
    }

    std::string _target;
    mutable std::mutex _mutex;
    std::map<std::string, int> _refused;
    std::map<std::string, double> _delays;
    std::map<std::string, int> _counts;
    std::map<std::string, int> _answered;
    std::int64_t _clockOffset = 0;
    std::unique_ptr<StubServer> _stub;
};

} // namespace idlerig::testing
