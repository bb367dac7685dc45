/*
 * Looks up request fields and matches paths against routes. Add cuts a pattern into the fixed
 * texts around its "{}" marks once, and Dispatch then tries the routes in the order they were
 * added.
 */
#include "server/HttpRouter.h"

#include <strings.h>

namespace idlerig::devserver {

std::string HttpRequest::Header(std::string_view name) const {
    // Comparing lengths first keeps a mere prefix from matching; the first of several equal
    // headers wins.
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

// "/users/{}/states/{}" becomes the parts "/users/", "/states/" and "". There is always one part
// more than there are marks, so a pattern never has zero parts.
void HttpRouter::Add(std::string method, const std::string& pattern, HttpHandler handler) {
    Route route{std::move(method), {}, std::move(handler)};
    std::string_view rest = pattern;
    for (auto at = rest.find("{}"); at != std::string_view::npos; at = rest.find("{}")) {
        route.parts.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + 2);
    }
    route.parts.emplace_back(rest);
    _routes.push_back(std::move(route));
}

bool HttpRouter::Match(const Route& route, std::string_view path, std::vector<std::string>& matches) {
    matches.assign(1, std::string(path));
    for (std::size_t i = 0; i < route.parts.size(); ++i) {
        const std::string& part = route.parts[i];
        if (path.substr(0, part.size()) != part)
            return false;
        path.remove_prefix(part.size());
        if (i + 1 == route.parts.size())
            return path.empty();
        // A segment runs up to the next '/' or the end, so the text after a "{}" must begin with
        // '/' for the pattern to match.
        const std::string_view segment = path.substr(0, path.find('/'));
        if (segment.empty())
            return false;
        matches.emplace_back(segment);
        path.remove_prefix(segment.size());
    }
    return false;
}

bool HttpRouter::Dispatch(HttpRequest& request, HttpResponse& response) const {
    for (const auto& route : _routes) {
        // The method is compared exactly. When two patterns fit one path, the one added first
        // wins, so a fixed path has to be added before a "{}" that also covers it.
        if (route.method == request.method && Match(route, request.path, request.matches)) {
            route.handler(request, response);
            return true;
        }
    }
    return false;
}

} // namespace idlerig::devserver
