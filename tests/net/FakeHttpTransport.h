#pragma once
// A transport that keeps every request it is given and answers only when the test says so, on the
// calling thread. Also reads a form body back into its fields.

#include "engine/HttpTransport.h"

#include <memory>
#include <string>
#include <vector>

namespace idlerig::testing {

class FakeHttpTransport final : public IHttpTransport {
public:
    struct Sent {
        HttpRequest request;
        HttpCallback callback;
        std::shared_ptr<bool> done;
    };

    HttpRequestHandle Send(HttpRequest request, HttpCallback callback) override {
        auto done = std::make_shared<bool>(false);
        sent.push_back({std::move(request), std::move(callback), done});
        std::size_t index = sent.size() - 1;
        return HttpRequestHandle([this, index] { EndWith(index, HttpEndState::Aborted); }, done);
    }

    // Ends request `index` with `result` (once).
    void End(std::size_t index, HttpResult result) {
        auto& s = sent.at(index);
        if (*s.done)
            return;
        *s.done = true;
        s.callback(result);
    }
    void EndWith(std::size_t index, HttpEndState state, std::string error = "") {
        HttpResult result;
        result.state = state;
        result.error = std::move(error);
        End(index, std::move(result));
    }
    void Reply(std::size_t index, long status, std::string body, std::string statusText = "") {
        HttpResult result;
        result.state = HttpEndState::Finished;
        result.status = status;
        result.statusText = std::move(statusText);
        result.body = std::move(body);
        End(index, std::move(result));
    }
    void ReplyLast(long status, std::string body) { Reply(sent.size() - 1, status, std::move(body)); }

    const HttpRequest& Last() const { return sent.back().request; }

    std::vector<Sent> sent;
};

// The value of header `name` in `request`, or none.
inline const std::string* FindHeader(const HttpRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.headers)
        if (key == name)
            return &value;
    return nullptr;
}

// Decodes "a=1&b=x%20y" into its fields, in order.
HttpFields DecodeForm(const std::string& body);

} // namespace idlerig::testing
