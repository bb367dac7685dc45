#include "numbers/LargeNumber.h"

#include "numbers/LargeNumberNames.h"
#include "numbers/StringBuilderExtensions.h"

#include <cstdio>
#include <limits>
#include <ostream>

namespace idlerig {

LargeNumberText LargeNumber::ToText() const {
    LargeNumberText text;
    char* end = StringBuilderExtensions::ConvertAndWrite(text._chars, coefficient, 3, false);
    *end = ' '; // kept only before a name
    end += magnitude != 0;
    end = LargeNumberNames::WriteLargeNumberName(end, magnitude);
    text._size = static_cast<std::size_t>(end - text._chars);
    return text;
}

std::string LargeNumber::ToString() const {
    return ToText().str();
}

std::string LargeNumber::GetLargeNumberName(std::int32_t base) {
    return LargeNumberNames::GetLargeNumberName(base);
}

// Whatever the inline Fix did not finish: zero and infinities, several steps, NaN and magnitudes
// past the 32-bit range. The 64-bit magnitude cannot overflow here: a double needs at most about
// 110 steps of 1000.
LargeNumber LargeNumber::FixSlow(double c, std::int64_t m) {
    if (c == 0 || std::isinf(c))
        return {};
    while (std::fabs(c) < 1) {
        c *= 1000;
        --m;
    }
    while (std::fabs(c) >= 1000) {
        c /= 1000;
        ++m;
    }
    constexpr std::int64_t top = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t bottom = std::numeric_limits<std::int32_t>::min();
    if (m > top)
        return Raw(std::isnan(c) ? c : std::copysign(MaxCoefficient, c), top);
    if (m < bottom)
        return Raw(std::isnan(c) ? c : std::copysign(1.0, c), bottom);
    return Raw(c, static_cast<std::int32_t>(m));
}

std::ostream& operator<<(std::ostream& out, const LargeNumber& value) {
    char coefficient[32];
    std::snprintf(coefficient, sizeof coefficient, "%.17g", value.coefficient);
    return out << '(' << coefficient << ", " << value.magnitude << ") " << value.ToText();
}

} // namespace idlerig
