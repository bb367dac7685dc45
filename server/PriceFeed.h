#pragma once
// The BTC/USD price feed of the LocalHost environment: a deterministic, plausible walk of daily
// closing prices (a mean-reverting random walk of the log price, each day's step drawn from a hash
// of the seed and the day), from which the spot price and the daily candles are derived. The same
// settings and clock give the same prices on every run and every machine.

#include <cstdint>
#include <vector>

#include "server/ServerConfig.h"

namespace idlerig::devserver {

struct Candle {
    std::int64_t time = 0; // start of the day, Unix seconds
    double low = 0;
    double high = 0;
    double open = 0;
    double close = 0;
    double volume = 0; // BTC traded
};

class PriceFeed {
public:
    explicit PriceFeed(PriceFeedSettings settings) : _settings(settings) {}

    static constexpr std::int64_t SpotStepSeconds = 300;
    // The sell price at server time now, in USD rounded to cents: moves from the day's open toward
    // its close in steps of SpotStepSeconds.
    double Spot(std::int64_t now) const;
    // One candle per day from the day of start to the day of end, never past today, newest first.
    // Today's candle is the day so far, closing at the spot price.
    std::vector<Candle> DailyCandles(std::int64_t start, std::int64_t end, std::int64_t now) const;

private:
    std::vector<double> Closes(std::int64_t firstDay,
                               std::int64_t lastDay) const; // closes of the days, in order
    Candle DayCandle(std::int64_t day, double open, double close, double fractionOfDay) const;

    PriceFeedSettings _settings;
};

} // namespace idlerig::devserver
