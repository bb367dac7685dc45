#include "numbers/StringBuilderExtensions.h"

#include <algorithm>
#include <cstring>

namespace idlerig {
namespace {

// Truncation toward zero that saturates and maps NaN to 0.
std::int64_t TruncateToInt64(double value) {
    if (!(value == value))
        return 0;
    // As a double this literal rounds to 2^63, the first value that no longer fits, so the cast
    // below stays defined. Infinities saturate here too.
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<std::int64_t>(value);
}

// Writes the digits of `value` at `out`, filled from the last digit backwards in a small buffer.
char* WriteDigits(char* out, std::uint64_t value) {
    char digits[20];
    char* first = digits + sizeof digits;
    do {
        *--first = StringBuilderExtensions::characters[value % 10];
        value /= 10;
    } while (value != 0);
    const auto count = static_cast<std::size_t>(digits + sizeof digits - first);
    std::memcpy(out, first, count);
    return out + count;
}

std::uint64_t Magnitude(std::int64_t value) {
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

} // namespace

char* StringBuilderExtensions::ConvertAndWriteAny(char* out, double value, int decimalPlaces,
                                                  bool padDecimalWithZeros) {
    decimalPlaces = std::clamp(decimalPlaces, 0, static_cast<int>(Powers.size()) - 1);
    const std::int64_t integer = TruncateToInt64(value);
    std::int64_t fraction = 0;
    if (integer != INT64_MAX && integer != INT64_MIN) // beyond that a double has no fraction
        fraction = TruncateToInt64((value - static_cast<double>(integer)) *
                                   static_cast<double>(Powers[static_cast<std::size_t>(decimalPlaces)]));
    if (integer < 0 || (integer == 0 && fraction < 0))
        *out++ = '-';
    out = WriteDigits(out, Magnitude(integer));
    if (fraction == 0)
        return out;
    *out++ = '.';
    std::uint64_t digits = Magnitude(fraction);
    if (digits >= static_cast<std::uint64_t>(Powers[static_cast<std::size_t>(decimalPlaces)])) {
        out = WriteDigits(out, digits); // a product that rounded up to the next power of ten
    } else {
        // Exactly decimalPlaces digits, leading zeros included, filled from the last backwards.
        char* const first = out;
        out += decimalPlaces;
        for (char* p = out; p > first; digits /= 10)
            *--p = characters[digits % 10];
    }
    if (!padDecimalWithZeros)
        while (out[-1] == '0') // stops at the fraction's last non-zero digit
            --out;
    return out;
}

char* StringBuilderExtensions::WriteCoefficient(char* out, unsigned integer, unsigned fraction) {
    // "ddd.fff" in one buffer, copied from the first digit that is written (a fixed-size copy of
    // eight characters, the rest of them overwritten or past the end).
    const char text[11] = {static_cast<char>('0' + integer / 100),
                           static_cast<char>('0' + integer / 10 % 10),
                           static_cast<char>('0' + integer % 10),
                           '.',
                           static_cast<char>('0' + fraction / 100),
                           static_cast<char>('0' + fraction / 10 % 10),
                           static_cast<char>('0' + fraction % 10),
                           0,
                           0,
                           0,
                           0};
    const unsigned count = 1 + (integer >= 10) + (integer >= 100);
    std::memcpy(out, text + 3 - count, 8);
    const unsigned lastZero = fraction % 10 == 0;
    const unsigned trailingZeros = lastZero + (lastZero & (fraction / 10 % 10 == 0)); // not all three
    return out + count + 4 - trailingZeros;
}

std::string& StringBuilderExtensions::ConvertAndAppend(std::string& sb, double value, int decimalPlaces,
                                                       bool padDecimalWithZeros) {
    char text[MaxDoubleLength];
    const char* end = ConvertAndWrite(text, value, decimalPlaces, padDecimalWithZeros);
    sb.append(text, static_cast<std::size_t>(end - text));
    return sb;
}

std::string& StringBuilderExtensions::ConvertAndAppend(std::string& sb, std::int32_t value) {
    char text[12];
    char* end = text;
    if (value < 0)
        *end++ = '-';
    end = WriteDigits(end, Magnitude(value));
    sb.append(text, static_cast<std::size_t>(end - text));
    return sb;
}

} // namespace idlerig
