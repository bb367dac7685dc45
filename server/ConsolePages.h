#pragma once
// The console's HTML: each page rendered from the same JSON data that the page answers to scripts,
// in one layout (navigation, the operator's name, a logout form), with SVG charts drawn here and a
// small stylesheet. Every text from the data is HTML-escaped; every form carries the CSRF token.

#include <string>
#include <string_view>

#include "server/Messages.h"

namespace idlerig::devserver::console {

using messages::Json;

std::string Escape(std::string_view text);

// A bar per point, oldest first: points are [{"label": text, "value": number}].
std::string BarChart(std::string_view title, const Json& points);

std::string LoginPage(std::string_view loginCsrf, std::string_view message);
// The page of `view` ("overview", "players", "player", "contests", "contest", "store", "audit") for
// its data, in the layout.
std::string Page(std::string_view view, const Json& data, std::string_view operatorName,
                 std::string_view csrf);
std::string ErrorPage(int status, std::string_view message, std::string_view operatorName,
                      std::string_view csrf);

extern const char* const StyleSheet;

} // namespace idlerig::devserver::console
