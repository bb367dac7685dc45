/*
 * Reads the spot-price reply and converts its amount text to a float. ParseRateAmount checks the
 * shape itself while copying the text without separators, then leaves the numeric conversion to
 * std::from_chars, which does not depend on the locale.
 */
#include "net/ExchangeRate.h"

#include "net/JsonFields.h"

#include <charconv>
#include <cmath>

namespace idlerig {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

void ReadMessage(const nlohmann::json& object, ExchangeRateData& out) {
    json_fields::Read(object, "amount", out.amount);
}

void ReadMessage(const nlohmann::json& object, ExchangeRate& out) {
    json_fields::Read(object, "data", out.data);
}

// For "43,250.17" the copy becomes "43250.17", with 5 integer and 2 fraction digits counted.
// Separators need not stand in groups of three: "4,3" reads as 43, but ",5", "5," and "1,,2" give
// none.
std::optional<float> ParseRateAmount(std::string_view text) {
    // Copy without thousands separators, checking the shape as we go.
    std::string plain;
    plain.reserve(text.size());
    std::size_t i = 0;
    std::size_t integerDigits = 0;
    for (; i < text.size() && (IsDigit(text[i]) || text[i] == ','); ++i) {
        if (text[i] == ',') {
            // A separator follows a digit and is followed by one.
            if (integerDigits == 0 || i + 1 >= text.size() || !IsDigit(text[i + 1]))
                return std::nullopt;
            continue;
        }
        plain.push_back(text[i]);
        ++integerDigits;
    }
    std::size_t fractionDigits = 0;
    if (i < text.size() && text[i] == '.') {
        plain.push_back('.');
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++fractionDigits)
            plain.push_back(text[i]);
    }
    // One digit on either side of the point is enough: ".5" and "5." pass, "." and an empty text
    // do not.
    if (integerDigits + fractionDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            plain.push_back(text[i++]);
        std::size_t exponentDigits = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i, ++exponentDigits)
            plain.push_back(text[i]);
        // An 'e' must bring digits, so "4e" and "4e+" are refused.
        if (exponentDigits == 0)
            return std::nullopt;
    }
    // Leftover characters, such as a space or a currency sign, refuse the whole text.
    if (i != text.size())
        return std::nullopt;

    float value = 0.0F;
    auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // Overflow is caught here: "1e40" has a valid shape but exceeds a float.
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace idlerig
