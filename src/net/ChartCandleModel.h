#pragma once
// One daily candle of the price history, built from one inner list of the candles reply:
// [time, low, high, open, close, volume].

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace idlerig {

struct ChartCandleModel {
    std::int64_t timestamp = 0; // start of the day, Unix seconds
    double lowPrice = 0;
    double highPrice = 0;
    double openPrice = 0;
    double closePrice = 0;
    double volume = 0;

    // The candle of one inner list; none when it has fewer than six numbers or a time outside
    // the 64-bit range. Numbers after the sixth are ignored.
    static std::optional<ChartCandleModel> FromRow(const std::vector<double>& row);
};

// The candles reply as the general JSON reader sees it.
using HistoryRows = std::vector<std::vector<double>>;

// Reads a JSON array of arrays of numbers; throws std::runtime_error describing what is wrong.
HistoryRows ParseHistoryRows(const std::string& body);

// The history request address for the server clock `utcNowTotalSeconds`: the week ending on its
// UTC date, one candle per day: "{history}?start=yyyy-MM-dd&end=yyyy-MM-dd&granularity=86400".
std::string HistoryRatesUrl(const std::string& historyAddress, std::int64_t utcNowTotalSeconds);

} // namespace idlerig
