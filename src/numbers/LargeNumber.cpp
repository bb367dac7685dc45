#include "numbers/LargeNumber.h"

#include "numbers/LargeNumberNames.h"
#include "numbers/StringBuilderExtensions.h"

#include <cstdio>
#include <ostream>

namespace idlerig {

std::string LargeNumber::ToString() const {
    thread_local std::string builder = [] {
        std::string s;
        s.reserve(44);
        return s;
    }();
    builder.clear();
    StringBuilderExtensions::ConvertAndAppend(builder, coefficient, 3, false);
    if (magnitude != 0) {
        builder.push_back(' ');
        LargeNumberNames::AppendLargeNumberName(builder, magnitude);
    }
    return builder;
}

std::string LargeNumber::GetLargeNumberName(std::int32_t base) {
    return LargeNumberNames::GetLargeNumberName(base);
}

std::ostream& operator<<(std::ostream& out, const LargeNumber& value) {
    char coefficient[32];
    std::snprintf(coefficient, sizeof coefficient, "%.17g", value.coefficient);
    return out << '(' << coefficient << ", " << value.magnitude << ") " << value.ToString();
}

} // namespace idlerig
