/*
 * Writes integers and truncated doubles at the end of a caller's string. A double is split into
 * its whole part and a fraction scaled to an integer by a power of ten, and both go through the
 * same backward digit writer. Scaling loses the fraction's leading zeros, so they are put back
 * after the point.
 */
#include "numbers/StringBuilderExtensions.h"

#include <algorithm>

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

int DigitCount(std::uint64_t value) {
    int count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

// Reserves the digits' room first and fills it from the last digit backwards.
void AppendDigits(std::string& sb, std::uint64_t value) {
    const auto count = static_cast<std::size_t>(DigitCount(value));
    const auto start = sb.size();
    sb.resize(start + count);
    for (std::size_t i = start + count; i > start; --i) {
        sb[i - 1] = StringBuilderExtensions::characters[value % 10];
        value /= 10;
    }
}

void AppendInteger(std::string& sb, std::int64_t value) {
    if (value < 0) {
        sb.push_back('-');
        // Negating as unsigned gives the right magnitude even for INT64_MIN, which has no positive
        // counterpart.
        AppendDigits(sb, 0 - static_cast<std::uint64_t>(value));
    } else {
        AppendDigits(sb, static_cast<std::uint64_t>(value));
    }
}

} // namespace

std::string& StringBuilderExtensions::ConvertAndAppend(std::string& sb, double value, int decimalPlaces,
                                                       bool padDecimalWithZeros) {
    decimalPlaces = std::clamp(decimalPlaces, 0, static_cast<int>(Powers.size()) - 1);
    const std::int64_t integer = TruncateToInt64(value);
    std::int64_t fraction = 0;
    if (integer != INT64_MAX && integer != INT64_MIN) // beyond that a double has no fraction
        fraction = TruncateToInt64((value - static_cast<double>(integer)) *
                                   static_cast<double>(Powers[static_cast<std::size_t>(decimalPlaces)]));
    // -0.5 at two places splits into 0 and -50, and a whole part of 0 carries no sign. For -1.5,
    // AppendInteger writes the minus.
    if (integer == 0 && fraction < 0)
        sb.push_back('-');
    AppendInteger(sb, integer);
    if (fraction == 0)
        return sb;
    sb.push_back('.');
    const auto digits =
        fraction < 0 ? 0 - static_cast<std::uint64_t>(fraction) : static_cast<std::uint64_t>(fraction);
    // 1.05 at two places gives the fraction 5, one digit long, so one '0' goes in front to make
    // ".05".
    sb.append(static_cast<std::size_t>(std::max(0, decimalPlaces - DigitCount(digits))), '0');
    AppendDigits(sb, digits);
    // The fraction is not 0 here, so the loop stops at one of its digits before reaching the
    // point.
    if (!padDecimalWithZeros)
        while (sb.back() == '0')
            sb.pop_back();
    return sb;
}

std::string& StringBuilderExtensions::ConvertAndAppend(std::string& sb, std::int32_t value) {
    AppendInteger(sb, value);
    return sb;
}

} // namespace idlerig
