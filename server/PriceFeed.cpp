/*
 * Rebuilds prices on demand from the settings, keeping nothing between calls. Closes walks the log
 * price day by day from the anchor and converts it to dollars at the end. Spot interpolates
 * between two of those closes, and DailyCandles pairs neighbouring closes into candles through
 * DayCandle, with Spot closing today's. Random draws are keyed by seed, day or step number, and
 * stream, so the order of calls does not affect prices.
 */
#include "server/PriceFeed.h"

#include "server/CalendarTime.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace idlerig::devserver {
namespace {

std::uint64_t Mix(std::uint64_t x) { // splitmix64
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// The stream separates draws made for the same day. Normal also consumes stream + 1, so its
// callers occupy 1-2, 3-4 and 9-10, while DayCandle takes 5, 6 and 7; a new draw needs a number
// outside these.
double Uniform(std::uint64_t seed, std::int64_t day, std::uint64_t stream) {
    const std::uint64_t bits =
        Mix(Mix(seed ^ (stream * 0xd1b54a32d192ed03ULL)) ^ static_cast<std::uint64_t>(day));
    // The added half keeps the result above zero, so the logarithm in Normal stays finite.
    return (static_cast<double>(bits >> 11) + 0.5) / 9007199254740992.0; // (0, 1)
}

double Normal(std::uint64_t seed, std::int64_t day, std::uint64_t stream) {
    const double u1 = Uniform(seed, day, stream), u2 = Uniform(seed, day, stream + 1);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

double Cents(double price) {
    return std::round(price * 100.0) / 100.0;
}

} // namespace

std::vector<double> PriceFeed::Closes(std::int64_t firstDay, std::int64_t lastDay) const {
    const double target = std::log(_settings.longRunPrice);
    const double sigma = _settings.dailyVolatility, theta = _settings.meanReversion;
    // The gap to the target shrinks by the share theta before noise is added: a gap of 0.2 with
    // theta 0.1 leaves 0.18.
    auto step = [&](double x, std::int64_t day) {
        return x + theta * (target - x) + sigma * Normal(_settings.seed, day, 1);
    };

    std::vector<double> closes;
    closes.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, lastDay - firstDay + 1)));
    double x = std::log(_settings.anchorPrice);
    if (firstDay >= _settings.anchorDay) {
        // Walking from the anchor, however distant, gives a day the same close whatever range is
        // requested.
        for (std::int64_t day = _settings.anchorDay + 1; day <= firstDay; ++day)
            x = step(x, day);
        closes.push_back(x);
        for (std::int64_t day = firstDay + 1; day <= lastDay; ++day)
            closes.push_back(x = step(x, day));
    } else {
        // Before the anchor the walk runs backwards from it, with steps of their own.
        std::vector<double> back;
        for (std::int64_t day = _settings.anchorDay - 1; day >= firstDay; --day) {
            x = x + theta * (target - x) + sigma * Normal(_settings.seed, day, 3);
            back.push_back(x);
        }
        // With anchor day 100 and firstDay 98, the walk stored days 99, 98; reversed, index day -
        // firstDay finds each.
        std::reverse(back.begin(), back.end());
        // The backward walk leaves x at firstDay's value, so it must return to the anchor price
        // before any forward step.
        for (std::int64_t day = firstDay; day <= lastDay; ++day) {
            if (day < _settings.anchorDay)
                closes.push_back(back[static_cast<std::size_t>(day - firstDay)]);
            else if (day == _settings.anchorDay)
                closes.push_back(x = std::log(_settings.anchorPrice));
            else
                closes.push_back(x = step(x, day));
        }
    }
    for (auto& close : closes)
        close = std::exp(close);
    return closes;
}

Candle PriceFeed::DayCandle(std::int64_t day, double open, double close, double fractionOfDay) const {
    const double spread = _settings.dailyVolatility / 2.0;
    Candle candle;
    candle.time = day * SecondsPerDay;
    candle.open = Cents(open);
    candle.close = Cents(close);
    // Starting from the larger of open and close keeps the high at or above both; the low mirrors
    // this.
    candle.high =
        Cents(std::max(open, close) * (1.0 + spread * Uniform(_settings.seed, day, 5) * fractionOfDay));
    candle.low =
        Cents(std::min(open, close) * (1.0 - spread * Uniform(_settings.seed, day, 6) * fractionOfDay));
    candle.volume =
        std::round((6000.0 + 18000.0 * Uniform(_settings.seed, day, 7)) * fractionOfDay * 1e4) / 1e4;
    return candle;
}

double PriceFeed::Spot(std::int64_t now) const {
    // The price moves in five-minute steps (the game refreshes its rate every five minutes): runs
    // of the same session a few seconds apart see the same rate, so they play the same game.
    now -= now % SpotStepSeconds;
    const std::int64_t today = DayOf(now);
    const auto closes = Closes(today - 1, today);
    // Halfway through the day, closes of 60000 and 61000 give 60500 before the wobble.
    const double fraction = static_cast<double>(now - today * SecondsPerDay) / SecondsPerDay;
    // A small wobble per step keeps the rate alive between refreshes.
    const double wobble =
        1.0 + _settings.dailyVolatility * 0.05 * Normal(_settings.seed, now / SpotStepSeconds, 9);
    return Cents((closes[0] + (closes[1] - closes[0]) * fraction) * wobble);
}

std::vector<Candle> PriceFeed::DailyCandles(std::int64_t start, std::int64_t end, std::int64_t now) const {
    const std::int64_t today = DayOf(now);
    const std::int64_t first = DayOf(start), last = std::min(DayOf(end), today);
    std::vector<Candle> candles;
    if (last < first)
        return candles;
    // The extra day in front supplies the first open: closes[day - first] is the previous day's
    // close, and the next index is the day's own.
    const auto closes = Closes(first - 1, last);
    for (std::int64_t day = last; day >= first; --day) {
        const double open = closes[static_cast<std::size_t>(day - first)];
        if (day == today) {
            const double fraction = static_cast<double>(now - today * SecondsPerDay) / SecondsPerDay;
            candles.push_back(DayCandle(day, open, Spot(now), fraction));
        } else {
            candles.push_back(DayCandle(day, open, closes[static_cast<std::size_t>(day - first + 1)], 1.0));
        }
    }
    return candles;
}

} // namespace idlerig::devserver
