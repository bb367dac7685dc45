/*
 * Turns floating-point values into text by taking decimal digits from std::to_chars in scientific
 * form and placing the point itself where needed. AppendFixed rounds those digits as characters,
 * then writes sign, whole part and decimals; Fixed wraps it with a new string. Both Shortest
 * overloads share one template, which uses the exponent to choose between plain and E notation.
 */
#include "numbers/NumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace idlerig {
namespace {

// At 15 digits the binary error of a typical decimal disappears: 1.005, stored slightly below
// that, reads 1.00500000000000.
constexpr int kSignificantDigits = 15;

std::string NonFinite(double value) {
    // NaN must be tested first, because it compares false with 0 and would come out as "Infinity".
    if (std::isnan(value))
        return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

// The exponent of a to_chars scientific text, from the part after "e" ("+02", "-05").
int ParseExponent(std::string_view text) {
    const char* first = text.data();
    // from_chars accepts a minus sign but not a plus.
    if (*first == '+')
        ++first;
    int exponent = 0;
    std::from_chars(first, text.data() + text.size(), exponent);
    return exponent;
}

// Splits a to_chars scientific text "d.ddde+XX" into its digits and its decimal exponent.
void SplitScientific(std::string_view text, std::string& digits, int& exponent) {
    const auto e = text.find('e');
    for (char ch : text.substr(0, e))
        if (ch >= '0' && ch <= '9')
            digits.push_back(ch);
    exponent = ParseExponent(text.substr(e + 1));
}

template <typename T> std::string ShortestOf(T value) {
    if (!std::isfinite(value))
        return NonFinite(static_cast<double>(value));
    // Negative zero also compares equal, so it loses its sign here.
    if (value == 0)
        return "0";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string digits;
    int exponent = 0;
    SplitScientific(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), digits, exponent);
    if (exponent > -5 && exponent < 15) {
        auto [fixedEnd, fixedEc] =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        return std::string(buffer, fixedEnd);
    }
    std::string text;
    if (value < 0)
        text.push_back('-');
    text.push_back(digits[0]);
    if (digits.size() > 1) {
        text.push_back('.');
        text.append(digits, 1);
    }
    text += exponent < 0 ? "E-" : "E+";
    const int absExponent = std::abs(exponent);
    // The exponent has at least two digits, so 1.5e-7 becomes 1.5E-07.
    if (absExponent < 10)
        text.push_back('0');
    text += std::to_string(absExponent);
    return text;
}

} // namespace

std::string NumberFormat::Fixed(double value, int minDecimals, int maxDecimals) {
    std::string text;
    AppendFixed(text, value, minDecimals, maxDecimals);
    return text;
}

void NumberFormat::AppendFixed(std::string& text, double value, int minDecimals, int maxDecimals) {
    if (!std::isfinite(value)) {
        text += NonFinite(value);
        return;
    }
    // The upper limit is raised to 0 first, since std::clamp requires its low bound not to exceed
    // its high one.
    maxDecimals = std::max(0, maxDecimals);
    minDecimals = std::clamp(minDecimals, 0, maxDecimals);

    // |value| as up to 15 significant digits; the point follows the first `point` of them.
    std::array<char, kSignificantDigits + 1> digits{};
    int count = 0;
    int point = 1;
    if (value != 0) {
        char buffer[48];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::scientific, kSignificantDigits - 1);
        std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
        const auto e = text.find('e');
        for (char ch : text.substr(0, e))
            if (ch >= '0' && ch <= '9')
                digits[static_cast<std::size_t>(count++)] = ch;
        // 123.45 has exponent 2, so point is 3; 0.05 has exponent -2, so point is -1.
        point = ParseExponent(text.substr(e + 1)) + 1;
    }

    // Round half away from zero, keeping the digits up to maxDecimals.
    const int keep = point + maxDecimals;
    if (keep < count) {
        // A negative keep means the first dropped place is a zero ahead of all digits, so 0.05 at
        // 0 decimals goes down. With keep at 0 the leading digit decides: 0.5 goes up to 1.
        const bool up = keep >= 0 && digits[static_cast<std::size_t>(keep)] >= '5';
        count = std::max(keep, 0);
        if (up) {
            int i = count - 1;
            while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
                digits[static_cast<std::size_t>(i--)] = '0';
            if (i >= 0) {
                ++digits[static_cast<std::size_t>(i)];
            } else { // all nines (or nothing kept): a 1 in front
                // 9.996 at 2 decimals keeps 999, which turns to 000 and then 1000 with point 2,
                // giving 10. At most 14 digits are kept, so the shift fits.
                std::memmove(digits.data() + 1, digits.data(), static_cast<std::size_t>(count));
                digits[0] = '1';
                ++count;
                ++point;
            }
        }
    }
    // Places outside the kept digits read as zero; the count check also hides dropped digits still
    // in the array.
    auto digitAt = [&](int position) {
        return position >= 0 && position < count ? digits[static_cast<std::size_t>(position)] : '0';
    };

    // Tested after rounding, so -0.001 at 2 decimals, with no digits kept, prints without a minus.
    if (value < 0 && count > 0)
        text.push_back('-');
    if (count == 0 || point <= 0)
        text.push_back('0');
    else
        for (int i = 0; i < point; ++i)
            text.push_back(digitAt(i));
    if (maxDecimals > 0) {
        text.push_back('.');
        for (int i = 0; i < maxDecimals; ++i)
            text.push_back(digitAt(point + i));
        // Only decimals beyond minDecimals may go: 1.50 becomes 1.5 for (0, 2) but stays for (2,
        // 2).
        for (int dropped = 0; dropped < maxDecimals - minDecimals && text.back() == '0'; ++dropped)
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
}

std::string NumberFormat::Shortest(double value) {
    return ShortestOf(value);
}
// Kept apart from double so that 0.1f gives 0.1, not the longer digits of its widened value.
std::string NumberFormat::Shortest(float value) {
    return ShortestOf(value);
}

} // namespace idlerig
