/*
 * Checks the parts of the exchange-rate feed that need no client or transport: reading an amount,
 * building the history address for a given second, and turning the history reply into candles. The
 * last happens in two steps, first text to rows of numbers, then each row to a candle.
 */
#include "net/ExchangeRate.h"
#include "net/ChartCandleModel.h"
#include "net/UtcDateText.h"

#include <gtest/gtest.h>

namespace idlerig::testing {
namespace {

TEST(ExchangeRate, AmountReadsAsEnUsNumber) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    // Commas may separate digits before the point but not lead, trail, double up or follow the
    // point. Signs and spaces around the number are refused, and 1e40 is refused because it
    // exceeds the largest float.
    const Case cases[] = {
        {"43,250.17", 43250.171875F},
        {"43250.17", 43250.17F},
        {"1,234,567", 1234567.0F},
        {"4.325017e4", 43250.17F},
        {"4.325017E+4", 43250.17F},
        {"5e-1", 0.5F},
        {".5", 0.5F},
        {"7.", 7.0F},
        {"0", 0.0F},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {",100", std::nullopt},
        {"1,,000", std::nullopt},
        {"100,", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.000,5", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {"1e40", std::nullopt},
        {"NaN", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseRateAmount(c.text), c.value);
    }
    // Widened to double to show the exact float: 43250 + 44/256.
    EXPECT_EQ(static_cast<double>(*ParseRateAmount("43,250.17")), 43250.171875);
}

TEST(ExchangeRate, HistoryAddressCoversTheWeekOfTheUtcDate) {
    struct Case {
        std::int32_t now;
        const char* query;
    };
    // Both dates are whole UTC days, so one second before midnight moves the entire window back a
    // day. The last row counts 29 February: seven days before 1 March 2024 is 23 February.
    const Case cases[] = {
        {1700000000, "?start=2023-11-07&end=2023-11-14&granularity=86400"}, // 22:13:20 UTC
        {1699920000, "?start=2023-11-07&end=2023-11-14&granularity=86400"}, // midnight exactly
        {1699919999, "?start=2023-11-06&end=2023-11-13&granularity=86400"}, // a second before
        {1709251200, "?start=2024-02-23&end=2024-03-01&granularity=86400"}, // across a leap day
    };
    for (const auto& c : cases)
        EXPECT_EQ(HistoryRatesUrl("https://h/products/BTC-USD/candles", c.now),
                  std::string("https://h/products/BTC-USD/candles") + c.query);
    EXPECT_EQ(UtcDateTimeText(1700000000), "2023-11-14 22:13:20");
    EXPECT_EQ(UtcDateTimeText(0), "1970-01-01 00:00:00");
}

TEST(ExchangeRate, CandlesFromRows) {
    auto candle = ChartCandleModel::FromRow({1700000000, 1, 2, 3, 4, 5});
    ASSERT_TRUE(candle);
    EXPECT_EQ(candle->timestamp, 1700000000);
    EXPECT_EQ(candle->lowPrice, 1);
    EXPECT_EQ(candle->highPrice, 2);
    EXPECT_EQ(candle->openPrice, 3);
    EXPECT_EQ(candle->closePrice, 4);
    EXPECT_EQ(candle->volume, 5);
    // Five numbers are one short of a candle.
    EXPECT_FALSE(ChartCandleModel::FromRow({1700000000, 1, 2, 3, 4}));
    EXPECT_EQ(ChartCandleModel::FromRow({1e12, 1, 2, 3, 4, 5})->timestamp, 1000000000000); // past 2038
    // 1e19 is beyond the largest 64-bit integer, about 9.22e18, so no timestamp can hold it.
    EXPECT_FALSE(ChartCandleModel::FromRow({1e19, 1, 2, 3, 4, 5}));

    // Row length is not checked at this step; an empty row passes and is left to `FromRow`.
    EXPECT_EQ(ParseHistoryRows("[[1,2.5],[]]"), (HistoryRows{{1, 2.5}, {}}));
    // The outer list must hold lists of numbers and nothing else, and the text must be complete.
    for (const char* bad : {"", "{}", "[1,2]", "[[\"1\"]]", "[[1,null]]", "[[1,2]"}) {
        SCOPED_TRACE(bad);
        EXPECT_ANY_THROW(ParseHistoryRows(bad));
    }
}

} // namespace
} // namespace idlerig::testing
