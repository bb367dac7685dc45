/*
 * Builds the candles request and decodes its reply in two stages. ParseHistoryRows checks only
 * that the body is a list of number lists, throwing for the whole reply otherwise; FromRow then
 * judges a single row and returns none if it is unusable.
 */
#include "net/ChartCandleModel.h"

#include "net/UtcDateText.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace idlerig {

std::optional<ChartCandleModel> ChartCandleModel::FromRow(const std::vector<double>& row) {
    if (row.size() < 6)
        return std::nullopt;
    // Drops any fraction of a second. The range test has to come before the cast below, because
    // converting a double that does not fit an integer is undefined.
    double time = std::trunc(row[0]);
    // 2^63 is exactly representable; anything from it on (and NaN) does not fit.
    if (!(time >= -9223372036854775808.0 && time < 9223372036854775808.0))
        return std::nullopt;
    ChartCandleModel candle;
    candle.timestamp = static_cast<std::int64_t>(time);
    candle.lowPrice = row[1];
    candle.highPrice = row[2];
    candle.openPrice = row[3];
    candle.closePrice = row[4];
    candle.volume = row[5];
    return candle;
}

HistoryRows ParseHistoryRows(const std::string& body) {
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded())
        throw std::runtime_error("the reply is not JSON");
    if (!json.is_array())
        throw std::runtime_error(std::string("expected a list of lists, not ") + json.type_name());
    HistoryRows rows;
    rows.reserve(json.size());
    // Row lengths are not checked here: an empty or short inner list is kept, and FromRow turns it
    // down.
    for (auto& inner : json) {
        if (!inner.is_array())
            throw std::runtime_error(std::string("expected a list of numbers, not ") + inner.type_name());
        auto& row = rows.emplace_back();
        row.reserve(inner.size());
        for (auto& number : inner) {
            if (!number.is_number())
                throw std::runtime_error(std::string("expected a number, not ") + number.type_name());
            row.push_back(number.get<double>());
        }
    }
    return rows;
}

// The start lies 7 * 86400 = 604800 seconds before the end, which gives the same weekday one week
// earlier.
std::string HistoryRatesUrl(const std::string& historyAddress, std::int64_t utcNowTotalSeconds) {
    constexpr std::int64_t kDay = 86400;
    std::int64_t now = utcNowTotalSeconds;
    return historyAddress + "?start=" + UtcDateText(now - 7 * kDay) + "&end=" + UtcDateText(now) +
           "&granularity=" + std::to_string(kDay);
}

} // namespace idlerig
