#pragma once
// The HTTP request and response as the server's routes see them, and the router that picks the
// route of a request by its method and its path. A route's pattern is a path in which "{}" stands
// for one path segment (a non-empty run of characters without '/'), handed to the route in
// request.matches. Plain values: the front end (HttpServer) fills a request from the wire and
// sends the response back.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace idlerig::devserver {

struct HttpRequest {
    std::string method;                                     // "GET", "POST", "PUT", ...
    std::string path;                                       // percent-decoded, without the query
    std::vector<std::pair<std::string, std::string>> query; // decoded, in order
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::vector<std::string> matches; // [0] the whole path, then each "{}" segment of the pattern

    std::string Header(std::string_view name) const;      // any letter case; "" when absent
    const std::string* Query(std::string_view key) const; // first value; null when absent
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers; // further headers, e.g. Set-Cookie

    void SetContent(std::string content, std::string type) {
        body = std::move(content);
        contentType = std::move(type);
    }
};

using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

class HttpRouter {
public:
    void Get(const std::string& pattern, HttpHandler handler) { Add("GET", pattern, std::move(handler)); }
    void Post(const std::string& pattern, HttpHandler handler) { Add("POST", pattern, std::move(handler)); }
    void Put(const std::string& pattern, HttpHandler handler) { Add("PUT", pattern, std::move(handler)); }

    // Runs the first route whose method and pattern match, with request.matches filled; false when
    // none does.
    bool Dispatch(HttpRequest& request, HttpResponse& response) const;

private:
    struct Route {
        std::string method;
        std::vector<std::string> parts; // the pattern's text around its "{}" segments
        HttpHandler handler;
    };
    void Add(std::string method, const std::string& pattern, HttpHandler handler);
    static bool Match(const Route& route, std::string_view path, std::vector<std::string>& matches);
    std::vector<Route> _routes;
};

} // namespace idlerig::devserver
