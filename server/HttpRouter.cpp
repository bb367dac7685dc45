#include "server/HttpRouter.h"

#include <strings.h>

namespace idlerig::devserver {

std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    return {};
}

const std::string* HttpRequest::Query(std::string_view key) const {
    for (const auto& [name, value] : query)
        if (name == key)
            return &value;
    return nullptr;
}

void HttpRouter::Add(std::string method, const std::string& pattern, HttpHandler handler) {
    const bool literal = pattern.find_first_of("()[]{}\\.*+?^$|") == std::string::npos;
    _routes.push_back(
        {std::move(method), literal ? pattern : std::string(), std::regex(pattern), std::move(handler)});
}

bool HttpRouter::Dispatch(HttpRequest& request, HttpResponse& response) const {
    for (const auto& route : _routes) {
        if (route.method != request.method)
            continue;
        if (!route.literal.empty()) {
            if (request.path != route.literal)
                continue;
            request.matches = {request.path};
            route.handler(request, response);
            return true;
        }
        std::smatch match;
        if (!std::regex_match(request.path, match, route.pattern))
            continue;
        request.matches.clear();
        for (const auto& group : match)
            request.matches.push_back(group.str());
        route.handler(request, response);
        return true;
    }
    return false;
}

} // namespace idlerig::devserver
