// The arithmetic, ordering and text of LargeNumber against a plain reference that takes the
// normal form one division or multiplication by 1000 at a time and writes text digit by digit
// into a growing string, as the number type did before its fast paths: every result must be
// bit-identical and every text the same, over random and edge operands.
#include "numbers/LargeNumber.h"
#include "numbers/LargeNumberNames.h"
#include "numbers/StringBuilderExtensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace idlerig {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kBottom = std::numeric_limits<std::int32_t>::min();

// Sets the fields directly, so values outside the normal form can exist; the constructor with two
// arguments would normalise them.
LargeNumber Raw(double c, std::int32_t m) {
    LargeNumber n;
    n.coefficient = c;
    n.magnitude = m;
    return n;
}

namespace reference {

// Brings the coefficient to at least 1 and below 1000 in size and moves the magnitude along: (0.5,
// 3) becomes (500, 2), and (1234567, 0) becomes (1.234567, 2). Zero and infinity give the default
// number; without that test their loops would never end. NaN fails both loop conditions and passes
// through.
LargeNumber Fix(double c, std::int64_t m) {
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
    // The 64-bit magnitude can pass the 32-bit range without overflow. Beyond the top the result
    // sticks at the largest coefficient with its sign kept.
    if (m > kTop)
        return Raw(std::isnan(c) ? c : std::copysign(LargeNumber::MaxCoefficient, c), kTop);
    // Below the bottom it sticks at 1 or -1, so a tiny value does not turn into zero.
    if (m < kBottom)
        return Raw(std::isnan(c) ? c : std::copysign(1.0, c), kBottom);
    return Raw(c, static_cast<std::int32_t>(m));
}

// Scales the operand of smaller magnitude to the other one and normalises the sum; sign is 1 for
// addition and -1 for subtraction. The gap is taken in 64 bits because kTop minus kBottom does not
// fit in 32.
LargeNumber Sum(const LargeNumber& a, const LargeNumber& b, double sign) {
    const std::int64_t d = std::int64_t{a.magnitude} - b.magnitude;
    // From a gap of 16 on, the smaller operand is dropped and the other returned without
    // normalising. Magnitude alone decides: a raw (0, 20) plus (5, 0) stays (0, 20).
    if (d >= 16)
        return a;
    // The dropped operand is a here, so a subtraction has to return b negated.
    if (-d >= 16)
        return Raw(sign * b.coefficient, b.magnitude);
    if (d >= 0)
        return Fix(a.coefficient + sign * (b.coefficient / LargeNumber::Powers[static_cast<std::size_t>(d)]),
                   a.magnitude);
    return Fix(a.coefficient / LargeNumber::Powers[static_cast<std::size_t>(-d)] + sign * b.coefficient,
               b.magnitude);
}

// Both comparisons are false for NaN, so it counts as 0, like zeros of either sign.
int Sign(double c) {
    return (c > 0) - (c < 0);
}

// Compares signs first, then magnitudes, then the coefficients cut to six decimals. Two values of
// sign 0 are equal whatever their magnitudes.
int CompareTo(const LargeNumber& a, const LargeNumber& b) {
    const int sa = Sign(a.coefficient), sb = Sign(b.coefficient);
    if (sa != sb)
        return sa < sb ? -1 : 1;
    if (sa == 0)
        return 0;
    // For negative numbers the larger magnitude is the smaller value: (-5, 3) against (-900, 2)
    // gives -1.
    if (a.magnitude != b.magnitude)
        return (a.magnitude > b.magnitude) == (sa > 0) ? 1 : -1;
    // 1.0000001 and 1.0000004 both become 1000000 and compare as equal. A coefficient below 1000
    // stays under a thousand million here, which fits in 32 bits.
    const std::int32_t da = LargeNumber::TruncateToInt32(a.coefficient * 1000000.0);
    const std::int32_t db = LargeNumber::TruncateToInt32(b.coefficient * 1000000.0);
    return (da > db) - (da < db);
}

// NaN gives 0 and values out of range stop at the ends, because casting either to an integer is
// undefined.
std::int64_t TruncateToInt64(double value) {
    if (!(value == value))
        return 0;
    // This literal rounds to 2 to the power of 63 as a double, the first value that no longer
    // fits, so the comparison must include equality.
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<std::int64_t>(value);
}

void AppendInteger(std::string& sb, std::int64_t value) {
    // Negating as unsigned also works for INT64_MIN, whose positive counterpart does not fit in a
    // signed 64-bit integer.
    std::uint64_t digits =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    if (value < 0)
        sb.push_back('-');
    const std::string text = std::to_string(digits);
    sb += text;
}

// Writes the whole part, then the fraction scaled to an integer of decimalPlaces digits. Further
// digits are cut off, not rounded.
void ConvertAndAppend(std::string& sb, double value, int decimalPlaces, bool pad) {
    decimalPlaces = std::clamp(decimalPlaces, 0, 15);
    const std::int64_t integer = TruncateToInt64(value);
    std::int64_t fraction = 0;
    // A whole part at either end of the range may have been cut to fit, so the difference would
    // not be a fraction; such values are written without one.
    if (integer != INT64_MAX && integer != INT64_MIN)
        fraction = TruncateToInt64((value - static_cast<double>(integer)) *
                                   static_cast<double>(StringBuilderExtensions::Powers[decimalPlaces]));
    // A whole part of 0 carries no sign, so -0.5 gets its minus here. With three places -0.0001
    // has fraction 0 and is written as plain "0".
    if (integer == 0 && fraction < 0)
        sb.push_back('-');
    AppendInteger(sb, integer);
    // This comes before any padding: 5.0 is written as "5" even with pad set.
    if (fraction == 0)
        return;
    sb.push_back('.');
    const std::string digits = std::to_string(fraction < 0 ? 0 - static_cast<std::uint64_t>(fraction)
                                                           : static_cast<std::uint64_t>(fraction));
    // Restores the leading zeros lost in the integer: 1.05 with three places gives the digits
    // "50", so one zero goes in front to make "1.050", or "1.05" without padding.
    sb.append(static_cast<std::size_t>(std::max(0, decimalPlaces - static_cast<int>(digits.size()))), '0');
    sb += digits;
    // The fraction is not zero here, so the loop meets another digit before it could reach the
    // point.
    if (!pad)
        while (sb.back() == '0')
            sb.pop_back();
}

// Names up to 11 come from a table; larger ones are put together from prefixes for units, tens and
// hundreds. Negative magnitudes use the same name with "th" added.
std::string Name(std::int32_t base) {
    if (base > 1000)
        return "Humongous!";
    if (base < -1000)
        return "Humongouth!";
    if (base == 0)
        return "";
    const int n = base < 0 ? -base : base;
    std::string name;
    if (n <= 11) {
        name = LargeNumberNames::StandardNames[static_cast<std::size_t>(n)];
    } else {
        const auto& p = LargeNumberNames::Prefixes;
        // The prefixes follow the digits of n - 1: 455 gives 454, so u is 4, t is 5 and h is 4,
        // which makes "Quattuor", "Quinquaginta" and "Quadringentillion".
        const int k = n - 1, h = k / 100, t = k % 100 / 10, u = k % 10;
        if (u != 0) {
            name += p[0][u].Name;
            // The part that follows the units decides the joining letter: the tens if there are
            // any, otherwise the hundreds. From n = 101 on, h is at least 1.
            const int next = t != 0     ? static_cast<int>(p[1][t].Modifier)
                             : n >= 101 ? static_cast<int>(p[2][h].Modifier)
                                        : 0;
            // A letter is added when the two modifiers share exactly one of the four lowest bits:
            // 1 gives s, 2 gives x, 4 gives m and 8 gives n. The question marks fill positions
            // that the condition rules out.
            const int joint = static_cast<int>(p[0][u].Modifier) & next;
            if (joint == 1 || joint == 2 || joint == 4 || joint == 8)
                name.push_back("sx?m???n"[joint - 1]);
        }
        if (t != 0)
            name += p[1][t].Name;
        if (n >= 101)
            name += p[2][h].Name;
        // The last letter of the final prefix makes way for "illion". Since k is at least 11 here,
        // a tens or hundreds part exists and name is not empty.
        name.pop_back();
        name += "illion";
    }
    if (base < 0)
        name.append("th");
    return name;
}

// At most three decimals without trailing zeros; the space and the name are left out for magnitude
// 0.
std::string ToString(const LargeNumber& n) {
    std::string text;
    ConvertAndAppend(text, n.coefficient, 3, false);
    if (n.magnitude != 0) {
        text.push_back(' ');
        text.append(Name(n.magnitude));
    }
    return text;
}

} // namespace reference

// Operands as rough as the game and its stored files can make them: amounts in normal form,
// coefficients on and next to the edges of the normal range, zeros of both signs, infinities,
// NaN, tiny and huge raw coefficients, and magnitudes at the ends of their range and of the
// cut-off of sums.
class Operands {
public:
    // Tests pass a fixed seed, so a failure comes back with the same operands when the program is
    // run again.
    explicit Operands(std::uint64_t seed) : _random(seed) {}

    double Coefficient() {
        static const double edges[] = {0.0,
                                       -0.0,
                                       1.0,
                                       std::nextafter(1.0, 0.0),
                                       999.9995,
                                       std::nextafter(1000.0, 0.0),
                                       1000.0,
                                       999.999999,
                                       1.0000005,
                                       0.001,
                                       2147.483647,
                                       2147.483648,
                                       1e-300,
                                       5e-324,
                                       1e300,
                                       9.3e18,
                                       kInf,
                                       kNaN,
                                       LargeNumber::MaxCoefficient};
        // Four of the eight picks fall to the default, so half of the coefficients are ordinary
        // positive amounts from 1 up to 1000.
        switch (Pick(8)) {
        case 0: {
            const double edge = edges[Pick(std::size(edges))];
            return Pick(2) == 0 ? edge : -edge;
        }
        case 1:
            return std::bit_cast<double>(_random()); // any bit pattern at all
        case 2:
            // The exponent runs from -60 to 59, which makes the constructor take many steps of
            // 1000 in both directions.
            return std::ldexp(Unit(), static_cast<int>(Pick(120)) - 60) * (Pick(2) == 0 ? 1 : -1);
        case 3:
            return -std::uniform_real_distribution<double>(1, 1000)(_random);
        default:
            return std::uniform_real_distribution<double>(1, 1000)(_random);
        }
    }
    std::int32_t Magnitude() {
        static const std::int32_t edges[] = {
            0,   1,    -1,  11,  12,   -12,  15,    16,    17,   -15,      -16,     -17,        100,
            101, -101, 111, 999, 1000, 1001, -1000, -1001, kTop, kTop - 1, kBottom, kBottom + 1};
        // One in five is an edge. The rest lie from -20 to 20, so gaps between two operands fall
        // on both sides of the cut-off at 16.
        if (Pick(5) == 0)
            return edges[Pick(std::size(edges))];
        return static_cast<std::int32_t>(Pick(41)) - 20;
    }
    // The qualifier is needed because this member hides the free function of the same name.
    LargeNumber Raw() { return idlerig::Raw(Coefficient(), Magnitude()); }
    // Mostly values in normal form, as the arithmetic makes them; sometimes raw fields.
    LargeNumber Value() { return Pick(4) == 0 ? Raw() : LargeNumber(Coefficient(), Magnitude()); }
    // Returns 0 to n - 1; n must not be 0, or the upper bound would wrap round to the largest
    // value.
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(_random); }
    double Unit() { return std::uniform_real_distribution<double>(0.5, 1)(_random); }

private:
    std::mt19937_64 _random;
};

::testing::AssertionResult SameFields(const LargeNumber& actual, const LargeNumber& expected) {
    // Comparing bits tells 0.0 from -0.0, which == would not. Any NaN matches any other, whatever
    // its bits.
    const bool same =
        actual.magnitude == expected.magnitude &&
        (std::isnan(expected.coefficient) ? std::isnan(actual.coefficient)
                                          : std::bit_cast<std::uint64_t>(actual.coefficient) ==
                                                std::bit_cast<std::uint64_t>(expected.coefficient));
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " instead of " << expected;
}

TEST(LargeNumberDifferentialTest, ArithmeticIsBitIdenticalToStepsOfAThousand) {
    Operands operands(20270104);
    int failures = 0;
    // The loop ends once ten failures have been counted, so a broken operation does not flood the
    // output.
    for (int i = 0; i < 300000 && failures < 10; ++i) {
        const LargeNumber a = operands.Value(), b = operands.Value();
        const double d = operands.Coefficient();
        const double c = operands.Coefficient();
        const std::int32_t m = operands.Magnitude();
        // Widened before they are added: the sum of two magnitudes near kTop would overflow 32
        // bits.
        const std::int64_t am = a.magnitude, bm = b.magnitude;
        LargeNumber r;
        // The entries hold values, not references, so the second call that writes to r leaves the
        // earlier result intact. Products of three factors are multiplied in full and normalised
        // once at the end, which is what the expected bits depend on.
        const struct {
            const char* name;
            LargeNumber actual, expected;
        } results[] = {
            {"(c, m)", LargeNumber(c, m), reference::Fix(c, m)},
            {"a + b", a + b, reference::Sum(a, b, 1)},
            {"a - b", a - b, reference::Sum(a, b, -1)},
            {"a * b", a * b, reference::Fix(a.coefficient * b.coefficient, am + bm)},
            {"a / b", a / b, reference::Fix(a.coefficient / b.coefficient, am - bm)},
            {"a * d", a * d, reference::Fix(a.coefficient * d, am)},
            {"a / d", a / d, reference::Fix(a.coefficient / d, am)},
            {"d / a", d / a, reference::Fix(d / a.coefficient, -am)},
            {"MulNonAlloc", LargeNumber::MulNonAlloc(r, {a, b, a}),
             reference::Fix(a.coefficient * b.coefficient * a.coefficient, am + bm + am)},
            {"PowerNonAlloc", LargeNumber::PowerNonAlloc(r, a, 3),
             reference::Fix(a.coefficient * a.coefficient * a.coefficient, 3 * am)},
        };
        for (const auto& result : results) {
            const auto same = SameFields(result.actual, result.expected);
            if (!same) {
                ++failures;
                ADD_FAILURE() << result.name << " of a = " << a << ", b = " << b << ", d = " << d
                              << ", (c, m) = (" << c << ", " << m << "): " << same.message();
            }
        }
    }
}

TEST(LargeNumberDifferentialTest, OrderingAndEqualityMatchTheSignMagnitudeAndDigitsRule) {
    Operands operands(4242);
    int failures = 0;
    for (int i = 0; i < 300000 && failures < 10; ++i) {
        const LargeNumber a = operands.Value();
        // neighbours as often as strangers: the same magnitude, digits a step apart
        const LargeNumber b =
            operands.Pick(2) == 0
                ? operands.Value()
                : Raw(a.coefficient + (static_cast<double>(operands.Pick(5)) - 2) * 1e-6, a.magnitude);
        // The offsets used for neighbours are -2 to 2 millionths, around the last decimal that the
        // ordering looks at.
        const int expected = reference::CompareTo(a, b);
        // Equality is coarser than ordering: it cuts to three decimals, so 1.000001 and 1.000002
        // are equal although CompareTo puts them in order. It also requires equal magnitudes, even
        // for zeros.
        const bool expectedEqual =
            a.magnitude == b.magnitude && LargeNumber::TruncateToInt32(a.coefficient * 1000) ==
                                              LargeNumber::TruncateToInt32(b.coefficient * 1000);
        if (a.CompareTo(b) != expected || (a < b) != (expected < 0) || (a <= b) != (expected <= 0) ||
            (a > b) != (expected > 0) || (a >= b) != (expected >= 0) || (a == b) != expectedEqual) {
            ++failures;
            ADD_FAILURE() << a << " against " << b << ": CompareTo " << a.CompareTo(b) << " instead of "
                          << expected;
        }
    }
}

TEST(LargeNumberDifferentialTest, TextIsTheSameAsDigitByDigitWriting) {
    Operands operands(1001);
    std::string sb;
    int failures = 0;
    for (int i = 0; i < 1000000 && failures < 10; ++i) {
        // A third of the numbers are raw on purpose, beyond the raw ones that Value() mixes in, so
        // text is also checked for coefficients outside the normal form.
        const LargeNumber n = operands.Pick(3) == 0 ? operands.Raw() : operands.Value();
        const std::string expected = reference::ToString(n);
        if (n.ToText() != expected || n.ToString() != expected) {
            ++failures;
            ADD_FAILURE() << "(" << n.coefficient << ", " << n.magnitude << ") wrote \"" << n.ToText()
                          << "\" instead of \"" << expected << "\"";
        }
        const double value = operands.Coefficient();
        // Runs from -1 to 16, one step past each end of the range 0 to 15 that the reference
        // clamps to.
        const int places = static_cast<int>(operands.Pick(18)) - 1;
        const bool pad = operands.Pick(2) == 0;
        // The leading x shows that text already in the buffer is kept and that trimming zeros does
        // not reach into it.
        std::string expectedValue = "x";
        reference::ConvertAndAppend(expectedValue, value, places, pad);
        sb.clear();
        sb.push_back('x');
        StringBuilderExtensions::ConvertAndAppend(sb, value, places, pad);
        if (sb != expectedValue) {
            ++failures;
            ADD_FAILURE() << value << " with " << places << " places, padded " << pad << ": \"" << sb
                          << "\" instead of \"" << expectedValue << "\"";
        }
    }
    // Covers each named magnitude, the empty name of 0 and the first two past 1000 on either side,
    // where the fixed words take over.
    for (std::int32_t base = -1002; base <= 1002; ++base)
        EXPECT_EQ(LargeNumber::GetLargeNumberName(base), reference::Name(base)) << base;
}

} // namespace
} // namespace idlerig
