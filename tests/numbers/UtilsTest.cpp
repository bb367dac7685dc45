/*
 * Checks the text helpers used for display (fixed and shortest number formats, amounts with names,
 * shortened counts, Roman numerals, upgrade names and durations) and the exchange between the two
 * currencies. The NumberFormat tests come first because rounding and padding show up again in the
 * amounts of LNToString and PlaceLNToTMP. Text fields are replaced by an in-memory fake, so output
 * can be read back. The exchange tests work on static state of Utils, a rate provider and a
 * scratch number, and their fixture puts the provider back after each test.
 */
#include "numbers/Utils.h"
#include "numbers/ITextField.h"
#include "numbers/NumberFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace idlerig {
namespace {

// Keeps its text in memory. Tests give it a starting text such as "old", which tells a field that
// was cleared from one that was never written.
class FakeTextField : public ITextField {
public:
    explicit FakeTextField(std::string text = {}) : _text(std::move(text)) {}
    void SetText(std::string text) override { _text = std::move(text); }
    const std::string& GetText() const override { return _text; }

private:
    std::string _text;
};

TEST(NumberFormatTest, FixedRoundsHalvesAwayFromZeroOnTheDecimalDigits) {
    struct Case {
        double value;
        int minDecimals, maxDecimals;
        const char* text;
    };
    // Rounding works on the decimal digits of the number, not on its binary value: 1.005 is stored
    // slightly below 1.005, yet two decimals give "1.01". The minimum pads with zeros and the
    // maximum rounds, so 1.5 is "1.5" with 0 to 2 decimals and "1.50" with 2 to 2. A carry may
    // lengthen the whole part (999.996 to "1000"), and a negative value that rounds to zero loses
    // its sign.
    const Case cases[] = {
        {1.5, 0, 2, "1.5"},
        {1.5, 2, 2, "1.50"},
        {2, 0, 2, "2"},
        {1.005, 0, 2, "1.01"},
        {2.675, 2, 2, "2.68"},
        {-1.235, 0, 2, "-1.24"},
        {0.125, 2, 2, "0.13"},
        {999.996, 0, 2, "1000"},
        {999.994, 0, 2, "999.99"},
        {0.5, 0, 0, "1"},
        {-0.5, 0, 0, "-1"},
        {2.5, 0, 0, "3"},
        {0.00005, 0, 4, "0.0001"},
        {0.00004, 0, 4, "0"},
        {-0.00004, 0, 4, "0"},
        {0, 2, 2, "0.00"},
        {0.0042, 0, 4, "0.0042"},
        {123456.789, 0, 2, "123456.79"},
        {1e20, 0, 2, "100000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberFormat::Fixed(c.value, c.minDecimals, c.maxDecimals), c.text) << c.value;
}

TEST(NumberFormatTest, ShortestReadsBackToTheSameValue) {
    struct Case {
        double value;
        const char* text;
    };
    // Exponent form appears at both ends of the range: 0.0001 is still plain while 1e-5 becomes
    // "1E-05", and 1e15 is already written "1E+15".
    const Case cases[] = {{0, "0"},     {12.3, "12.3"},     {1.23, "1.23"},       {2147.4, "2147.4"},
                          {-5, "-5"},   {0.1, "0.1"},       {1e-5, "1E-05"},      {1e15, "1E+15"},
                          {123, "123"}, {0.0001, "0.0001"}, {1.5e300, "1.5E+300"}};
    for (const auto& c : cases)
        EXPECT_EQ(NumberFormat::Shortest(c.value), c.text) << c.value;
    // Float input has to be formatted as a float. Widened to double first, 0.1f would need many
    // more digits to read back to the same value.
    EXPECT_EQ(NumberFormat::Shortest(0.1f), "0.1");
    EXPECT_EQ(NumberFormat::Shortest(123.0f), "123");
}

TEST(UtilsTest, LNToStringChoosesDecimalsByPrecisionAndWritesSmallAmountsPlainly) {
    struct Case {
        LargeNumber value;
        int precision;
        const char* text;
    };
    // A small positive amount is written as a plain decimal while four decimals can still show it:
    // {123.4, -2} is 0.0001234 and gives "0.0001", but {99.99, -2} is 0.00009999 and keeps its
    // name. Negative amounts keep the name even at -500 Thousandth. Precision 0 drops trailing
    // zeros, while 2 and 4 both give two fixed decimals. Rounding does not move to the next name,
    // hence "1000 Thousand".
    const Case cases[] = {
        {{1.5, 1}, 0, "1.5 Thousand"},
        {{1.5, 1}, 2, "1.50 Thousand"},
        {{1.5, 1}, 4, "1.50 Thousand"},
        {{500, -1}, 0, "0.5"},
        {{500, -1}, 2, "0.5"},
        {{123.4, -2}, 0, "0.0001"},
        {{50, -2}, 0, "50 Millionth"},
        {{1, -1}, 2, "0.001"},
        {{99.99, -2}, 0, "99.99 Millionth"},
        {{999.996, 1}, 0, "1000 Thousand"},
        {{}, 0, "0"},
        {{}, 2, "0"},
        {{20, 0}, 2, "20.00"},
        {{12.345, 2}, 0, "12.35 Million"},
        {{-1.235, 1}, 0, "-1.24 Thousand"},
        {{-500, -1}, 0, "-500 Thousandth"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utils::LNToString(c.value, c.precision), c.text)
            << c.value.ToString() << " / " << c.precision;
}

TEST(UtilsTest, PlaceLNToTMPSplitsNumberAndName) {
    struct Case {
        LargeNumber value;
        bool showAsInt;
        const char* number;
        const char* name;
    };
    // An amount written plainly must also clear the name field, or the old unit would stay beside
    // the new number. With showAsInt set, the padding zeros go but a real fraction stays, so {1.5,
    // 1} is still "1.5" while {5, 0} turns from "5.00" into "5".
    const Case cases[] = {
        {{12.345, 2}, false, "12.35", "Million"},
        {{4.2, -1}, false, "0.0042", ""},
        {{500, -1}, false, "0.5", ""},
        {{1.5, 1}, true, "1.5", "Thousand"},
        {{5, 0}, false, "5.00", ""},
        {{5, 0}, true, "5", ""},
        {{7, -3}, false, "7.00", "Billionth"},
    };
    for (const auto& c : cases) {
        FakeTextField number("old"), name("old");
        Utils::PlaceLNToTMP(c.value, &number, &name, c.showAsInt);
        EXPECT_EQ(number.GetText(), c.number) << c.value.ToString();
        EXPECT_EQ(name.GetText(), c.name) << c.value.ToString();
    }

    FakeTextField number("old");
    Utils::PlaceLNToTMP(LargeNumber(0.5), &number, nullptr, false);
    EXPECT_EQ(number.GetText(), "old") << "a small amount without a name field writes nothing";
    // A missing name field is accepted for a normal amount too. Here the number is written and the
    // name is simply left out.
    Utils::PlaceLNToTMP(LargeNumber(2, 1), &number, nullptr, false);
    EXPECT_EQ(number.GetText(), "2.00");
}

TEST(UtilsTest, NumberToStringShortensCountsWithKAndM) {
    struct Case {
        std::int32_t number;
        const char* text;
    };
    // Shortened values keep three leading digits and cut the rest, so 9999 is "9.99K" and never
    // rounds up to "10K". There is no unit above M, so the largest integer has four digits before
    // its point. Negative numbers are not shortened.
    const Case cases[] = {
        {0, "0"},           {999, "999"},       {1000, "1K"},
        {1234, "1.23K"},    {9999, "9.99K"},    {10000, "10K"},
        {12345, "12.3K"},   {99999, "99.9K"},   {100000, "100K"},
        {123456, "123K"},   {999999, "999K"},   {1000000, "1M"},
        {1234567, "1.23M"}, {9999999, "9.99M"}, {12345678, "12.3M"},
        {-5, "-5"},         {-50000, "-50000"}, {std::numeric_limits<std::int32_t>::max(), "2147.4M"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utils::NumberToString(c.number), c.text) << c.number;
}

TEST(UtilsTest, ToRomanIsGreedyAndRejectsOutOfRange) {
    struct Case {
        std::int32_t number;
        const char* text;
    };
    // Zero is accepted and gives an empty text. The upgrade names depend on this, since the first
    // level of a numbered tier ends in a space with no numeral.
    const Case cases[] = {{0, ""},     {1, "I"},   {4, "IV"},         {9, "IX"},
                          {14, "XIV"}, {40, "XL"}, {1999, "MCMXCIX"}, {3999, "MMMCMXCIX"}};
    for (const auto& c : cases)
        EXPECT_EQ(Utils::ToRoman(c.number), c.text) << c.number;
    for (const std::int32_t bad : {-1, 4000}) {
        try {
            (void)Utils::ToRoman(bad);
            // The exception is caught by hand so that its message can be compared. A call that
            // returns normally has to be reported as a failure here, or the test would pass
            // silently.
            ADD_FAILURE() << bad << " was accepted";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "insert value betwheen 1 and 3999");
        }
    }
}

TEST(UtilsTest, UpgradeNamesByLevel) {
    using enum UpgradeLevelNames;
    struct Case {
        std::int32_t level;
        UpgradeLevelNames tier;
        const char* name;
    };
    // Levels 4 to 8 count from I, so 8 is "USB Miner V". The tiers of ten that start at 9, 19, 29
    // and 39 count from zero: level 9 is "GPU " with a trailing space, and 18 is 18 - 9 = 9, "GPU
    // IX". Levels below 0 or above 49 fall back to the first tier.
    const Case cases[] = {
        {0, Phone, "Phone"},
        {1, Tablet, "Tablet"},
        {2, Console, "Console"},
        {3, CPU, "CPU"},
        {4, USB_Miner, "USB Miner I"},
        {8, USB_Miner, "USB Miner V"},
        {9, GPU, "GPU "},
        {10, GPU, "GPU I"},
        {18, GPU, "GPU IX"},
        {19, FPGA, "FPGA "},
        {28, FPGA, "FPGA IX"},
        {29, ASIC, "ASIC "},
        {33, ASIC, "ASIC IV"},
        {38, ASIC, "ASIC IX"},
        {39, Cloud_Mining, "Cloud Mining "},
        {48, Cloud_Mining, "Cloud Mining IX"},
        {49, Mining_Pool, "Mining Pool"},
        {50, Phone, "Phone"},
        {-1, Phone, "Phone"},
    };
    for (const auto& c : cases) {
        // The preset text proves that the name is written for each level, including those out of
        // range.
        std::string s = "unset";
        EXPECT_EQ(Utils::GetUpgradeNameByLevel(c.level, s), c.tier) << c.level;
        EXPECT_EQ(s, c.name) << c.level;
    }
}

TEST(UtilsTest, DurationTexts) {
    struct Case {
        std::int32_t seconds;
        const char* hours;
        const char* days;
        const char* clock;
    };
    // Seconds alone are used up to and including 60, so 60 is "60s" and 61 is "1m 1s". From 3600
    // on, the seconds are dropped from the first two forms. They differ from 86400 on, where one
    // keeps counting hours: 3 days and 4 hours are "76h 5m" or "3d 4h 5m". The clock form shows
    // only minutes and seconds within the current hour, so 7500 gives "05:00".
    const Case cases[] = {
        {0, "0s", "0s", "00:00"},
        {45, "45s", "45s", "00:45"},
        {60, "60s", "60s", "01:00"},
        {61, "1m 1s", "1m 1s", "01:01"},
        {309, "5m 9s", "5m 9s", "05:09"},
        {3599, "59m 59s", "59m 59s", "59:59"},
        {3600, "1h 0m", "1h 0m", "00:00"},
        {7500, "2h 5m", "2h 5m", "05:00"},
        {3600 + 309, "1h 5m", "1h 5m", "05:09"},
        {86399, "23h 59m", "23h 59m", "59:59"},
        {86400, "24h 0m", "1d 0h 0m", "00:00"},
        {86700, "24h 5m", "1d 0h 5m", "05:00"},
        {93600, "26h 0m", "1d 2h 0m", "00:00"},
        {3 * 86400 + 4 * 3600 + 5 * 60 + 7, "76h 5m", "3d 4h 5m", "05:07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utils::GenerateShotTimeTextHours(c.seconds), c.hours) << c.seconds;
        EXPECT_EQ(Utils::GenerateLongTimeTextDays(c.seconds), c.days) << c.seconds;
        EXPECT_EQ(Utils::GenerateShortTimeText(c.seconds), c.clock) << c.seconds;
    }
}

TEST(UtilsTest, GetCheckedValueParsesNamesIgnoringCase) {
    using enum UpgradeLevelNames;
    struct Case {
        const char* text;
        UpgradeLevelNames expected;
    };
    // Only the letter case is ignored. A space does not match the underscore, a longer word does
    // not match its beginning, and a digit is not taken as the enum's value. Each of these returns
    // the caller's fallback.
    const Case cases[] = {{"GPU", GPU},
                          {"gpu", GPU},
                          {"cloud_MINING", Cloud_Mining},
                          {"Cloud Mining", Tablet},
                          {"", Tablet},
                          {"GPUs", Tablet},
                          {"5", Tablet}};
    for (const auto& c : cases)
        EXPECT_EQ(Utils::GetCheckedValue(c.text, Tablet), c.expected) << c.text;
}

class ExchangeTest : public ::testing::Test {
protected:
    // The provider is static and outlives the test. One test installs a lambda that refers to a
    // local variable, so leaving it in place would let later calls read a dead variable.
    void TearDown() override { Utils::SetStoredRateProvider({}); }
};

TEST_F(ExchangeTest, ConvertsAtTheStoredRate) {
    EXPECT_EQ(Utils::GetStoredRate(), 10000.0f);
    const LargeNumber btc(1.5);
    const LargeNumber usd = Utils::ExchangeBtcToUsd(btc);
    EXPECT_EQ(usd.coefficient, 15);
    EXPECT_EQ(usd.magnitude, 1);
    // The next exchange overwrites this scratch value, so a caller that needs a result for longer
    // has to copy it, as the locals here do.
    EXPECT_EQ(Utils::tempLargeNumber.coefficient, 15) << "the result is the shared scratch value";

    // the factor is 1 ÷ rate taken in 32-bit floats
    const LargeNumber back = Utils::ExchangeUsdToBtc(LargeNumber(15000));
    // LargeNumber(15000) is held as 15 with magnitude 1. Multiplied by about 0.0001 it is 0.0015,
    // which is below 1, so it is scaled by 1000 and the magnitude drops to 0. The comparison is
    // exact, so the expected value repeats the same steps in the same order.
    EXPECT_EQ(back.coefficient, 15 * static_cast<double>(1.0f / 10000.0f) * 1000);
    EXPECT_EQ(back.magnitude, 0);
    EXPECT_NE(back.coefficient, 1.5) << "the float factor keeps its rounding";

    float rate = 2;
    // The rate is captured by reference, so assigning to the variable later changes what the
    // provider returns without installing it again.
    Utils::SetStoredRateProvider([&rate] { return rate; });
    EXPECT_EQ(Utils::ExchangeBtcToUsd(LargeNumber(4, 3)).coefficient, 8);
    EXPECT_EQ(Utils::ExchangeUsdToBtc(LargeNumber(10, 3)).coefficient, 5);
    rate = 0;
    // A zero rate has no usable reciprocal. The result is expected to be a plain zero, not
    // infinity.
    const LargeNumber zeroRate = Utils::ExchangeUsdToBtc(LargeNumber(10, 3));
    EXPECT_EQ(zeroRate.coefficient, 0);
    EXPECT_EQ(zeroRate.magnitude, 0);
}

} // namespace
} // namespace idlerig
