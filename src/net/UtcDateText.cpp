/*
 * Splits a Unix time into calendar date and second of the day, which both text functions then
 * print with zero padding.
 */
#include "net/UtcDateText.h"

#include <chrono>
#include <cstdio>

namespace idlerig {
namespace {

struct UtcParts {
    int year;
    unsigned month, day;
    long long secondsOfDay;
};

UtcParts Split(std::int64_t unixSeconds) {
    using namespace std::chrono;
    sys_seconds time{seconds{unixSeconds}};
    // floor rounds down also before 1970: -1 gives 1969-12-31 and second 86399, where truncation
    // would give a negative time of day.
    auto day = floor<days>(time);
    year_month_day date{day};
    return {static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day()), static_cast<long long>((time - day).count())};
}

} // namespace

std::string UtcDateText(std::int64_t unixSeconds) {
    auto p = Split(unixSeconds);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", p.year, p.month, p.day);
    return text;
}

std::string UtcDateTimeText(std::int64_t unixSeconds) {
    auto p = Split(unixSeconds);
    char text[48];
    // For 1700000000 secondsOfDay is 80000, which prints as 22:13:20.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld", p.year, p.month, p.day,
                  p.secondsOfDay / 3600, p.secondsOfDay / 60 % 60, p.secondsOfDay % 60);
    return text;
}

} // namespace idlerig
