#pragma once
// The allocation-free number writer: writes numbers as decimal text straight into a caller's
// character buffer, or appends them to a caller-owned text (nothing is allocated while its
// capacity suffices). No temporary texts are made.

#include <array>
#include <cstdint>
#include <string>

namespace idlerig {

struct StringBuilderExtensions {
    static constexpr std::array<std::int64_t, 16> Powers{1,
                                                         10,
                                                         100,
                                                         1000,
                                                         10000,
                                                         100000,
                                                         1000000,
                                                         10000000,
                                                         100000000,
                                                         1000000000,
                                                         10000000000,
                                                         100000000000,
                                                         1000000000000,
                                                         10000000000000,
                                                         100000000000000,
                                                         1000000000000000};
    static constexpr std::array<char, 10> characters{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // The longest text ConvertAndWrite writes: a sign, 19 integer digits, a point and 15 decimals.
    static constexpr std::size_t MaxDoubleLength = 36;

    // Appends `value` with at most `decimalPlaces` decimals (0 to 15; clamped). Digits beyond them
    // are cut, never rounded; no decimal point when the cut fraction is 0; trailing zeros are
    // removed unless `padDecimalWithZeros`. Values in (-1, 0) keep their "-".
    static std::string& ConvertAndAppend(std::string& sb, double value, int decimalPlaces,
                                         bool padDecimalWithZeros);
    // Appends a 32-bit integer in decimal.
    static std::string& ConvertAndAppend(std::string& sb, std::int32_t value);
    // A double needs its decimal places: no silent cut to an integer.
    static std::string& ConvertAndAppend(std::string& sb, double value) = delete;

    // The same text as ConvertAndAppend written at `out`, which has room for MaxDoubleLength
    // characters; returns the end of the text. The usual case, a coefficient in normal form with
    // three decimals, is inline and has no branch on its digits.
    static char* ConvertAndWrite(char* out, double value, int decimalPlaces, bool padDecimalWithZeros) {
        if ((decimalPlaces == 3) & !padDecimalWithZeros & (value >= 0) & (value < 1000)) {
            const auto integer = static_cast<unsigned>(value);
            const auto fraction = static_cast<unsigned>((value - integer) * 1000.0);
            if (fraction - 1 < 999) [[likely]]
                return WriteCoefficient(out, integer, fraction);
        }
        return ConvertAndWriteAny(out, value, decimalPlaces, padDecimalWithZeros);
    }

private:
    static char* ConvertAndWriteAny(char* out, double value, int decimalPlaces, bool padDecimalWithZeros);
    // "integer.fraction" with three decimals and trailing zeros cut, for integer < 1000 and
    // 0 < fraction < 1000.
    static char* WriteCoefficient(char* out, unsigned integer, unsigned fraction);
};

} // namespace idlerig
