#pragma once
// Decimal text of doubles for display, decimal separator ".".
// Fixed: rounds to the nearest at `maxDecimals`, halves away from zero, judged on the value's
// 15 significant digits (so 1.005 rounds to 1.01, as a reader of the digits expects); keeps at
// least `minDecimals` decimals and drops the point when none remain. Covers "0.##" (0, 2),
// "0.00" and F2 (2, 2), "0.####" (0, 4) and "0" (0, 0). A result that rounds to zero has no sign.
// Shortest: the shortest text that reads back to the same value; plain digits for exponents
// -4 to 14, else a mantissa with "E+XX" / "E-XX" (1E-05, 1E+15).

#include <string>

namespace idlerig {

struct NumberFormat {
    static std::string Fixed(double value, int minDecimals, int maxDecimals);
    // The same text appended to `text` (nothing is allocated while its capacity suffices).
    static void AppendFixed(std::string& text, double value, int minDecimals, int maxDecimals);
    static std::string Shortest(double value);
    static std::string Shortest(float value);
};

} // namespace idlerig
