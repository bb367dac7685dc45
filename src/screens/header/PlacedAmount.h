#pragma once
// An amount shown in its two texts (number and unit name, Utils::PlaceLNToTMP) with an optional
// word after the unit ("Million BTC"). While the magnitude stays the same only the number is
// written again, so a balance that changes every frame builds no name and allocates nothing.
// Holds plain pointers to texts of its screen. Main thread only.

#include "numbers/LargeNumber.h"

#include <cstdint>
#include <string>

namespace idlerig {

class Text;

class PlacedAmount {
public:
    PlacedAmount() = default;
    PlacedAmount(Text* number, Text* unit, std::string unitWord = {}, bool showAsInt = false)
        : _number(number), _unit(unit), _unitWord(std::move(unitWord)), _showAsInt(showAsInt) {}

    void Place(const LargeNumber& amount);

private:
    Text* _number = nullptr;
    Text* _unit = nullptr;
    std::string _unitWord;
    bool _showAsInt = false;
    bool _placed = false;
    std::int32_t _magnitude = 0;
};

} // namespace idlerig
