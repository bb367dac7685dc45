#pragma once
// UTC calendar texts of server times (whole seconds since 1970-01-01 UTC): the dates of the price
// history requests ("yyyy-MM-dd", optionally followed by a time), the click-booster start
// ("yyyy-MM-dd HH:mm:ss") and the configuration's dates. Parsing is strict: the whole text must
// match and every field must be in range, otherwise the result is empty.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace idlerig::devserver {

inline constexpr std::int64_t SecondsPerDay = 86400;

std::int64_t DayOf(std::int64_t seconds);         // days since 1970-01-01 (floor)
std::string FormatDate(std::int64_t seconds);     // yyyy-MM-dd
std::string FormatDateTime(std::int64_t seconds); // yyyy-MM-dd HH:mm:ss

// "yyyy-MM-dd HH:mm:ss" (a 'T' may stand for the space and a trailing 'Z' is allowed).
std::optional<std::int64_t> ParseDateTime(std::string_view text);
// "yyyy-MM-dd", or any form ParseDateTime reads.
std::optional<std::int64_t> ParseDateOrDateTime(std::string_view text);

} // namespace idlerig::devserver
