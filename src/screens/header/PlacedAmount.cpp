#include "screens/header/PlacedAmount.h"

#include "numbers/Utils.h"
#include "ui/Text.h"

namespace idlerig {

void PlacedAmount::Place(const LargeNumber& amount) {
    if (!_number)
        return;
    // Amounts of a positive magnitude are never written as small plain decimals, so the unit
    // text stays right while the magnitude does.
    if (_placed && amount.magnitude > 0 && amount.magnitude == _magnitude) {
        Utils::PlaceLNToTMP(amount, _number, nullptr, _showAsInt);
        return;
    }
    Utils::PlaceLNToTMP(amount, _number, _unit, _showAsInt);
    _placed = true;
    _magnitude = amount.magnitude;
    if (_unit && !_unitWord.empty())
        _unit->SetText(_unit->GetText().empty() ? _unitWord : _unit->GetText() + " " + _unitWord);
}

} // namespace idlerig
