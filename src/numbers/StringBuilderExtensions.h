#pragma once
// The allocation-free number writer: appends numbers to a caller-owned text buffer, writing the
// digits straight into the buffer (no temporary texts). Nothing is allocated while the buffer's
// capacity suffices.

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

    // Appends `value` with at most `decimalPlaces` decimals (0 to 15; clamped). Digits beyond them
    // are cut, never rounded; no decimal point when the cut fraction is 0; trailing zeros are
    // removed unless `padDecimalWithZeros`. Values in (-1, 0) keep their "-".
    static std::string& ConvertAndAppend(std::string& sb, double value, int decimalPlaces,
                                         bool padDecimalWithZeros);
    // Appends a 32-bit integer in decimal.
    static std::string& ConvertAndAppend(std::string& sb, std::int32_t value);
    // A double needs its decimal places: no silent cut to an integer.
    static std::string& ConvertAndAppend(std::string& sb, double value) = delete;
};

} // namespace idlerig
