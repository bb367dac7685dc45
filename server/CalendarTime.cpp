/*
 * Turns second counts into UTC calendar texts and back with std::chrono's calendar types. Both
 * directions work in whole days plus a rest within the day: the formatters take the day from
 * DayOf, the parsers add the time of day to ParseDate's midnight. The parsers check length and
 * separators before using the fields, which Digits reads at fixed positions.
 */
#include "server/CalendarTime.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace idlerig::devserver {
namespace {

using namespace std::chrono;

// Accepts plain digits only, so a sign or a space inside a field makes it fail.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::optional<std::int64_t> ParseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto y = Digits(text, 0, 4), m = Digits(text, 5, 2), d = Digits(text, 8, 2);
    if (!y || !m || !d)
        return std::nullopt;
    const year_month_day date{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
    // Rejects days the calendar lacks, such as 2023-02-29 or month 13.
    if (!date.ok())
        return std::nullopt;
    return sys_days(date).time_since_epoch().count() * SecondsPerDay;
}

} // namespace

std::int64_t DayOf(std::int64_t seconds) {
    // Plain division rounds towards zero, which would put -1 into day 0; here -1 gives -((1 +
    // 86399) / 86400) = -1.
    return seconds >= 0 ? seconds / SecondsPerDay : -((-seconds + SecondsPerDay - 1) / SecondsPerDay);
}

std::string FormatDate(std::int64_t seconds) {
    const year_month_day date{sys_days{days{DayOf(seconds)}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string FormatDateTime(std::int64_t seconds) {
    // Stays within 0 to 86399 for negative times too: -1 gives -1 + 86400 = 86399, shown as
    // 23:59:59 of 1969-12-31.
    const std::int64_t inDay = seconds - DayOf(seconds) * SecondsPerDay;
    char text[16];
    std::snprintf(text, sizeof text, " %02d:%02d:%02d", static_cast<int>(inDay / 3600),
                  static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
    return FormatDate(seconds) + text;
}

std::optional<std::int64_t> ParseDateTime(std::string_view text) {
    if (!text.empty() && text.back() == 'Z')
        text.remove_suffix(1);
    if (text.size() != 19 || (text[10] != ' ' && text[10] != 'T') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto date = ParseDate(text.substr(0, 10));
    const auto h = Digits(text, 11, 2), m = Digits(text, 14, 2), s = Digits(text, 17, 2);
    if (!date || !h || !m || !s || *h > 23 || *m > 59 || *s > 59)
        return std::nullopt;
    return *date + *h * 3600 + *m * 60 + *s;
}

std::optional<std::int64_t> ParseDateOrDateTime(std::string_view text) {
    if (text.size() == 10)
        return ParseDate(text);
    return ParseDateTime(text);
}

} // namespace idlerig::devserver
