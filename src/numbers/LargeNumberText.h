#pragma once
// The text of a LargeNumber ("1.5 Thousand") in a small fixed buffer of its own: made without
// allocating, copied by value, valid for as long as the value is kept.

#include "numbers/LargeNumberNames.h"
#include "numbers/StringBuilderExtensions.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace idlerig {

class LargeNumberText {
public:
    static constexpr std::size_t Capacity =
        StringBuilderExtensions::MaxDoubleLength + 1 + LargeNumberNames::MaxNameLength;

    std::string_view view() const { return {_chars, _size}; }
    const char* data() const { return _chars; }
    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    std::string str() const { return std::string(view()); }

    friend bool operator==(const LargeNumberText& a, std::string_view b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& out, const LargeNumberText& text) {
        return out << text.view();
    }

private:
    friend struct LargeNumber;
    char _chars[Capacity];
    std::size_t _size = 0;
};

} // namespace idlerig
