/*
 * Converts between Unix seconds and calendar fields, and joins the two events of an async
 * operation into one subscription. Both timestamp conversions go through Split and FromTm and
 * differ only in the time zone applied between them.
 */
#include "engine/Extension.h"

#include <cmath>
#include <ctime>
#include <stdexcept>

namespace idlerig {

namespace {

DateTime FromTm(const std::tm& tm, int millisecond) {
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millisecond};
}

// Splits Unix seconds into whole seconds and milliseconds (rounded to the nearest millisecond).
std::pair<std::time_t, int> Split(double unixTimeStamp) {
    // Rounding happens before the split so that a carry reaches the seconds: 1.9996 becomes 2000
    // ms, which is 2 s and 0 ms.
    auto ms = static_cast<long long>(std::llround(unixTimeStamp * 1000.0));
    auto seconds = ms / 1000;
    auto rest = ms % 1000;
    // Division truncates toward zero, so times before 1970 leave a negative rest: -0.25 s gives 0
    // s and -250 ms, corrected to -1 s and 750 ms.
    if (rest < 0) {
        rest += 1000;
        seconds -= 1;
    }
    return {static_cast<std::time_t>(seconds), static_cast<int>(rest)};
}

} // namespace

std::int64_t Extension::TotalSeconds(const DateTime& utc) {
    std::tm tm{};
    tm.tm_year = utc.year - 1900;
    tm.tm_mon = utc.month - 1;
    tm.tm_mday = utc.day;
    tm.tm_hour = utc.hour;
    tm.tm_min = utc.minute;
    tm.tm_sec = utc.second;
    auto whole = static_cast<double>(timegm(&tm));
    // timegm reads the fields as UTC whatever the machine's zone. The milliseconds matter only
    // before 1970: -1 s plus 500 ms is -0.5, which truncates to 0.
    return static_cast<std::int64_t>(std::trunc(whole + utc.millisecond / 1000.0));
}

std::int64_t Extension::TotalSeconds(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

DateTime Extension::UnixTimeStampToDateTime(double unixTimeStamp) {
    auto [seconds, ms] = Split(unixTimeStamp);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    return FromTm(tm, ms);
}

DateTime Extension::UnixTimeStampToDateTimeLocal(double unixTimeStamp) {
    auto [seconds, ms] = Split(unixTimeStamp);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return FromTm(tm, ms);
}

Subscription Extension::ToObservable(const std::shared_ptr<AsyncOperation>& asyncOperation,
                                     std::function<void(float)> onProgress,
                                     std::function<void()> onCompleted) {
    if (!asyncOperation)
        throw std::invalid_argument("asyncOperation");
    // Here the callbacks run before this call returns, so the caller's state must be ready
    // beforehand.
    if (asyncOperation->IsDone()) {
        if (onProgress)
            onProgress(asyncOperation->Progress());
        if (onCompleted)
            onCompleted();
        return {};
    }
    auto progress = asyncOperation->OnProgress([onProgress = std::move(onProgress)](float p) {
        if (onProgress)
            onProgress(p);
    });
    auto completed = asyncOperation->OnCompleted([onCompleted = std::move(onCompleted)] {
        if (onCompleted)
            onCompleted();
    });
    auto both =
        std::make_shared<std::pair<Subscription, Subscription>>(std::move(progress), std::move(completed));
    // The closure owns both subscriptions through the shared pair and ends them together.
    return Subscription([both] {
        both->first.Dispose();
        both->second.Dispose();
    });
}

} // namespace idlerig
