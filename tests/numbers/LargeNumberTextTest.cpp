/*
 * Checks how large numbers become text: as a coefficient with a power-of-a-thousand name, as the
 * name alone, and as digits appended to a string. ToString is tested as the visible result of the
 * other two, since it cuts the coefficient to three decimals and then adds the name for the
 * magnitude. Each test walks a table of inputs and expected texts, so a new case is one more row.
 * The appending functions get a string that already has content, which shows that they extend it
 * and leave what was there.
 */
#include "numbers/LargeNumber.h"
#include "numbers/LargeNumberNames.h"
#include "numbers/StringBuilderExtensions.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace idlerig {
namespace {

TEST(LargeNumberTextTest, ToStringCutsToThreeDecimalsAndAddsTheName) {
    struct Case {
        LargeNumber value;
        const char* text;
    };
    // The second number is the power of a thousand, so {12.3456, 2} stands for 12,345,600 and
    // reads "12.345 Million". Power 0 has no name and leaves no trailing space, as "999.999"
    // shows.
    const Case cases[] = {
        {{1.5, 1}, "1.5 Thousand"},
        {{999.9999, 0}, "999.999"},
        {{}, "0"},
        {{2, -1}, "2 Thousandth"},
        {{12.3456, 2}, "12.345 Million"},
        {{7, 1001}, "7 Humongous!"},
        {{7, -1001}, "7 Humongouth!"},
        {{5.0004, 0}, "5"},
        {{-2.5, 1}, "-2.5 Thousand"},
        {{3, 12}, "3 UnDecillion"},
        {{1.05, 3}, "1.05 Billion"},
        {{1.15, 0}, "1.149"}, // the binary value of 1.15 is just below it, and digits are cut
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.ToString(), c.text);
}

TEST(LargeNumberTextTest, NamesOfEveryPowerOfAThousand) {
    struct Case {
        std::int32_t base;
        const char* name;
    };
    // Above 11 the name is put together from the power minus one: 112 gives 111, written as Un,
    // Deci and Centillion, and 1000 gives 999. A negative power takes the name of its positive
    // twin plus "th". Past 1000 in either direction one fixed word is used, up to the limits of
    // the integer type.
    const Case cases[] = {
        {0, ""},
        {1, "Thousand"},
        {2, "Million"},
        {5, "Quadrillion"},
        {11, "Decillion"},
        {-1, "Thousandth"},
        {-2, "Millionth"},
        {-11, "Decillionth"},
        {12, "UnDecillion"},
        {13, "DuoDecillion"},
        {14, "TreDecillion"},
        {17, "SeDecillion"},
        {18, "SeptenDecillion"},
        {20, "NovenDecillion"},
        {21, "Vigintillion"},
        {24, "TresVigintillion"},
        {27, "SesVigintillion"},
        {30, "NovemVigintillion"},
        {37, "SesTrigintillion"},
        {87, "SexOctogintillion"},
        {101, "Centillion"},
        {104, "TreCentillion"},
        {107, "SexCentillion"},
        {111, "DeciCentillion"},
        {112, "UnDeciCentillion"},
        {200, "NoveNonagintaCentillion"},
        {201, "Ducentillion"},
        {1000, "NoveNonagintaNongentillion"},
        {-12, "UnDecillionth"},
        {-1000, "NoveNonagintaNongentillionth"},
        {1001, "Humongous!"},
        {-1001, "Humongouth!"},
        {std::numeric_limits<std::int32_t>::max(), "Humongous!"},
        {std::numeric_limits<std::int32_t>::min(), "Humongouth!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LargeNumber::GetLargeNumberName(c.base), c.name) << c.base;
        std::string sb = "x";
        LargeNumberNames::AppendLargeNumberName(sb, c.base);
        EXPECT_EQ(sb, std::string("x") + c.name) << c.base;
    }
    // a returned name is a copy that the next call does not change
    const std::string first = LargeNumber::GetLargeNumberName(12);
    (void)LargeNumber::GetLargeNumberName(1000);
    EXPECT_EQ(first, "UnDecillion");
}

TEST(LargeNumberTextTest, ConvertAndAppendCutsDigitsInsteadOfRounding) {
    struct Case {
        const char* before;
        double value;
        int decimalPlaces;
        bool pad;
        const char* text;
    };
    // Cutting goes toward zero, so 3.99 with no decimals is "3", and -0.0004 becomes "0" without a
    // minus sign. Padding fills up to the requested number of places, but only when some fraction
    // is left.
    const Case cases[] = {
        {"", 1.5, 3, false, "1.5"},     {"", 1.05, 3, false, "1.05"},
        {"", 1.0004, 3, false, "1"},    {"", 999.9999, 3, false, "999.999"},
        {"", -2.5, 3, false, "-2.5"},   {"", 0, 3, false, "0"},
        {"", 1.5, 3, true, "1.500"},    {"", 1.05, 3, true, "1.050"},
        {"", 1.0004, 3, true, "1"}, // a fraction cut to 0 writes no point, padded or not
        {"", 3.99, 0, false, "3"},      {"", -0.5, 3, false, "-0.5"},
        {"", -0.0004, 3, false, "0"},   {"", 0.5, 12, true, "0.500000000000"},
        {"", 0.75, 15, false, "0.75"},  {"", 123456789012.5, 1, false, "123456789012.5"},
        {"10", 0.5, 3, false, "100.5"}, // removing zeros stops at the appended fraction
        {"x=", 42, 2, false, "x=42"},
    };
    for (const auto& c : cases) {
        std::string sb = c.before;
        auto& returned = StringBuilderExtensions::ConvertAndAppend(sb, c.value, c.decimalPlaces, c.pad);
        // The same string object comes back, not a copy, so calls can be chained.
        EXPECT_EQ(&returned, &sb);
        EXPECT_EQ(sb, c.text) << c.value << " with " << c.decimalPlaces;
    }
}

TEST(LargeNumberTextTest, ConvertAndAppendOfIntegers) {
    struct Case {
        std::int32_t value;
        const char* text;
    };
    // The smallest 32-bit value has no positive counterpart, so code that negates first and then
    // writes digits would overflow on it.
    const Case cases[] = {{0, "0"},
                          {7, "7"},
                          {-123, "-123"},
                          {1000000, "1000000"},
                          {std::numeric_limits<std::int32_t>::max(), "2147483647"},
                          {std::numeric_limits<std::int32_t>::min(), "-2147483648"}};
    for (const auto& c : cases) {
        std::string sb = "#";
        StringBuilderExtensions::ConvertAndAppend(sb, c.value);
        EXPECT_EQ(sb, std::string("#") + c.text);
    }
}

} // namespace
} // namespace idlerig
