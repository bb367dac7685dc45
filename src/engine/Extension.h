#pragma once
// Small shared helpers: Unix time conversions and the progress stream of an async operation.

#include "engine/AsyncOperation.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace idlerig {

// A calendar time (UTC or local, as the function that made it says).
struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int millisecond = 0;
    bool operator==(const DateTime&) const = default;
};

class Extension {
public:
    // Whole seconds from 1970-01-01 00:00 UTC to the UTC time given, truncated toward zero.
    static std::int64_t TotalSeconds(const DateTime& utc);
    static std::int64_t TotalSeconds(std::chrono::system_clock::time_point time);
    static DateTime UnixTimeStampToDateTime(double unixTimeStamp);      // UTC
    static DateTime UnixTimeStampToDateTimeLocal(double unixTimeStamp); // the machine's local time

    // The operation's progress, once per frame while it runs, then its final progress and
    // completion (at once if it is done already). Disposing cancels: nothing more, no completion.
    // A missing operation throws std::invalid_argument("asyncOperation").
    [[nodiscard]] static Subscription ToObservable(const std::shared_ptr<AsyncOperation>& asyncOperation,
                                                   std::function<void(float)> onProgress,
                                                   std::function<void()> onCompleted = {});
};

} // namespace idlerig
