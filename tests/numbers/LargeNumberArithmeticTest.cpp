/*
 * Pins down the arithmetic, ordering, hashing and printing of LargeNumber, whose value is its
 * coefficient times 1000 to the power of its magnitude. In the normal form the coefficient's
 * absolute value is at least 1 and below 1000, and zero has magnitude 0. The tests are mostly
 * tables of operands and expected fields, compared exactly and not within a tolerance, so a change
 * in the order of floating-point steps can fail them. The NonAlloc functions and SQRT write into
 * their first argument and also return the result, and both ways of reading it are checked.
 */
#include "numbers/LargeNumber.h"

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace idlerig {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A value with exactly these fields, bypassing the normal form.
LargeNumber Raw(double coefficient, std::int32_t magnitude) {
    LargeNumber n;
    // The constructor would turn 5000 at magnitude 16 into 5 at 17; assigning the fields keeps
    // 5000 and 16.
    n.coefficient = coefficient;
    n.magnitude = magnitude;
    return n;
}

void ExpectFields(const LargeNumber& actual, double coefficient, std::int32_t magnitude,
                  const std::string& label) {
    // NaN compares unequal even to itself, so it needs its own check. Zero and minus zero compare
    // equal, so a test that cares about the sign has to look at it separately.
    if (std::isnan(coefficient)) {
        EXPECT_TRUE(std::isnan(actual.coefficient)) << label;
    } else {
        EXPECT_EQ(actual.coefficient, coefficient) << label;
    }
    EXPECT_EQ(actual.magnitude, magnitude) << label;
}

TEST(LargeNumberTest, CreationGivesTheNormalFormByStepsOfAThousand) {
    struct Case {
        double coefficient;
        std::int32_t magnitude;
        double expectedCoefficient;
        std::int32_t expectedMagnitude;
    };
    const Case cases[] = {
        {1500, 0, 1.5, 1},
        {0.002, 0, 2, -1},
        {-2500, 0, -2.5, 1},
        {kInf, 0, 0, 0},
        {-kInf, 4, 0, 0},
        {-0.0, 5, 0, 0},
        {0.5, 3, 500, 2},
        {1e6, -1, 1, 1},
        {999.999, 0, 999.999, 0},
        {1, -7, 1, -7},
        // each step is its own division / multiplication, which differs from one scaling by 1e6 / 1e9
        {94765727.18746066, 0, (94765727.18746066 / 1000) / 1000, 2},
        {1.2551272886980568e-07, 0, 1.2551272886980568e-07 * 1000 * 1000 * 1000, -3},
        {kNaN, 9, kNaN, 9},
    };
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.coefficient) + " e" + std::to_string(c.magnitude);
        const LargeNumber n(c.coefficient, c.magnitude);
        ExpectFields(n, c.expectedCoefficient, c.expectedMagnitude, label);
        if (c.expectedCoefficient == 0) {
            EXPECT_FALSE(std::signbit(n.coefficient)) << label;
        }
        // Starting from 7 at 7 shows that nothing of the old value survives Recalculate.
        LargeNumber r(7, 7);
        ExpectFields(r.Recalculate(c.coefficient, c.magnitude), c.expectedCoefficient, c.expectedMagnitude,
                     label);
        ExpectFields(r, c.expectedCoefficient, c.expectedMagnitude, label);
        if (c.magnitude == 0)
            ExpectFields(LargeNumber(c.coefficient), c.expectedCoefficient, c.expectedMagnitude, label);
    }
    ExpectFields(LargeNumber(), 0, 0, "default");
}

// The term with the smaller magnitude is scaled down to the larger one before adding: for 1.5K and
// 500, 500 / 1000 = 0.5, giving 2 at magnitude 1. At 15 magnitudes apart the divisor is 1e45, and
// a normal term that small no longer changes the double.
TEST(LargeNumberTest, SumsAndDifferencesDropTermsSixteenMagnitudesSmaller) {
    struct Case {
        const char* label;
        LargeNumber a, b;
        double sumCoefficient;
        std::int32_t sumMagnitude;
        double differenceCoefficient;
        std::int32_t differenceMagnitude;
    };
    const LargeNumber zero;
    // The Raw rows use coefficients outside the normal form to show which path ran. 5000 at 16
    // plus 1 drops the 1 and returns 5000 untouched, while 5000 at 15 plus 1 goes through the
    // addition and comes out normalised as 5 at 16.
    const Case cases[] = {
        {"999 + 1", {999, 0}, {1, 0}, 1, 1, 998, 0},
        {"5 and 5", {5, 0}, {5, 0}, 10, 0, 0, 0},
        {"1.5K and 500", {1.5, 1}, {500, 0}, 2, 1, 1, 1},
        {"1K and 999.5", {1, 1}, {999.5, 0}, 1 + 999.5 / 1000, 1, (1 - 999.5 / 1000) * 1000 * 1000, -1},
        {"-2.5K and 2.5K", {-2.5, 1}, {2.5, 1}, 0, 0, -5, 1},
        // a term 16 magnitudes away is dropped and the other returned as it stands, unnormalised
        {"dropped when 16 smaller", Raw(5000, 16), {1, 0}, 5000, 16, 5000, 16},
        {"kept when 15 smaller", Raw(5000, 15), {1, 0}, 5, 16, 5, 16},
        {"dropped when 16 larger", {1, 0}, Raw(2000, 16), 2000, 16, -2000, 16},
        {"kept when 15 larger", {1, 0}, Raw(2000, 15), 2, 16, -2, 16},
        {"15 smaller adds divided by 1e45", {1, 15}, {999, 0}, 1 + 999 / 1e45, 15, 1 - 999 / 1e45, 15},
        // zero has magnitude 0, so it drops (or is dropped by) values 16 magnitudes away
        {"zero and 5e-48", zero, {5, -16}, 0, 0, 0, 0},
        {"5e-48 and zero", {5, -16}, zero, 0, 0, 0, 0}, // minus zero: zero negated
        {"zero and 5e-45", zero, {5, -15}, 5, -15, -5, -15},
        {"zero and a huge value", zero, {3, 20}, 3, 20, -3, 20},
    };
    for (const auto& c : cases) {
        ExpectFields(c.a + c.b, c.sumCoefficient, c.sumMagnitude, std::string(c.label) + " +");
        ExpectFields(c.a - c.b, c.differenceCoefficient, c.differenceMagnitude, std::string(c.label) + " -");
        LargeNumber result(42, 42);
        ExpectFields(LargeNumber::AddNonAlloc(result, c.a, c.b), c.sumCoefficient, c.sumMagnitude, c.label);
        ExpectFields(result, c.sumCoefficient, c.sumMagnitude, c.label);
        // DivNonAlloc subtracts the second operand from the first despite its name, hence the
        // difference columns.
        ExpectFields(LargeNumber::DivNonAlloc(result, c.a, c.b), c.differenceCoefficient,
                     c.differenceMagnitude, c.label);
        ExpectFields(result, c.differenceCoefficient, c.differenceMagnitude, c.label);
    }
}

TEST(LargeNumberTest, DivNonAllocIsADifferenceAndDestinationsMayAliasOperands) {
    LargeNumber r(123, 4);
    ExpectFields(LargeNumber::DivNonAlloc(r, LargeNumber(10), LargeNumber(3)), 7, 0, "10 - 3");

    // Destination and operand are the same object here, so both operands must be read before the
    // result is written.
    LargeNumber balance(5, 1);
    LargeNumber::DivNonAlloc(balance, balance, LargeNumber(2, 1));
    ExpectFields(balance, 3, 1, "pay from own balance");
    LargeNumber::AddNonAlloc(balance, balance, balance);
    ExpectFields(balance, 6, 1, "double itself");
    LargeNumber::MulDoubleNonAlloc(balance, balance, 500);
    ExpectFields(balance, 3, 2, "scale itself");

    LargeNumber sum;
    // 999 + 1 becomes 1 at magnitude 1; taking off 250 then leaves 0.75 there, which is normalised
    // to 750 at 0.
    sum += LargeNumber(999);
    sum += LargeNumber(1);
    sum -= LargeNumber(250);
    ExpectFields(sum, 750, 0, "compound");
}

// Coefficients are multiplied or divided, magnitudes added or subtracted, and the result
// normalised: 2 ÷ 5K is 0.4 at -1, so 400 at -2. Dividing a nonzero value by zero gives infinity,
// which the normal form turns into zero, but 0 ÷ 0 is NaN and stays NaN.
TEST(LargeNumberTest, ProductsAndQuotients) {
    struct Case {
        const char* label;
        LargeNumber actual;
        double coefficient;
        std::int32_t magnitude;
    };
    const LargeNumber x(5, 1);
    const Case cases[] = {
        {"1.5K × 2K", LargeNumber(1.5, 1) * LargeNumber(2, 1), 3, 2},
        {"500 × 4", LargeNumber(500) * LargeNumber(4), 2, 1},
        {"-2 × 3e-3", LargeNumber(-2) * LargeNumber(3, -1), -6, -1},
        {"5K ÷ 2M", x / LargeNumber(2, 2), 2.5, -1},
        {"x ÷ 0 is zero", x / LargeNumber(), 0, 0},
        {"0 ÷ 0 is NaN", LargeNumber() / LargeNumber(), kNaN, 0},
        {"x × 2.5", x * 2.5, 12.5, 1},
        {"x × 1e9 (not normalised first)", x * 1e9, 5, 4},
        {"3 × x", 3.0 * x, 15, 1},
        {"x ÷ 4", x / 4.0, 1.25, 1},
        {"x ÷ 0.0 is zero", x / 0.0, 0, 0},
        {"2 ÷ x", 2.0 / x, 400, -2},
        {"2 ÷ zero is zero", 2.0 / LargeNumber(), 0, 0},
        {"x × 0.0", x * 0.0, 0, 0},
    };
    for (const auto& c : cases)
        ExpectFields(c.actual, c.coefficient, c.magnitude, c.label);
}

TEST(LargeNumberTest, MulNonAllocPowerNonAllocAndSqrt) {
    struct Case {
        const char* label;
        LargeNumber actual;
        double coefficient;
        std::int32_t magnitude;
    };
    LargeNumber r(9, 9);
    // Multiplied up step by step because each step rounds; std::pow could differ in the last bits
    // and fail the exact comparison.
    double onePointZeroOneTo100 = 1;
    for (int i = 0; i < 100; ++i)
        onePointZeroOneTo100 *= 1.01;
    const std::vector<LargeNumber> list{{2, 1}, {3, 2}, {500, 0}};
    // Each row copies its result into actual before the next call overwrites r, so one destination
    // serves them all. For square roots an odd magnitude leaves one factor of 1000 with the
    // coefficient: 1 at 1 is the root of 1000 at 0. A power of 0 or -3 gives 1, and 1.5 to the
    // power 100000 overflows to infinity and so becomes zero.
    const Case cases[] = {
        {"empty product", LargeNumber::MulNonAlloc(r, {}), 1, 0},
        // 2 × 3 × 500 = 3000 is normalised once at the end
        {"product of a list", LargeNumber::MulNonAlloc(r, list), 3, 4},
        {"product with zero", LargeNumber::MulNonAlloc(r, {LargeNumber(5), LargeNumber()}), 0, 0},
        {"2K cubed", LargeNumber::PowerNonAlloc(r, LargeNumber(2, 1), 3), 8, 3},
        {"power 1", LargeNumber::PowerNonAlloc(r, LargeNumber(7, -2), 1), 7, -2},
        {"power 0", LargeNumber::PowerNonAlloc(r, LargeNumber(2, 1), 0), 1, 0},
        {"negative power", LargeNumber::PowerNonAlloc(r, LargeNumber(2, 1), -3), 1, 0},
        {"repeated multiplication", LargeNumber::PowerNonAlloc(r, LargeNumber(1.01), 100),
         onePointZeroOneTo100, 0},
        {"overflowing power is zero", LargeNumber::PowerNonAlloc(r, LargeNumber(1.5), 100000), 0, 0},
        {"sqrt of 1000", LargeNumber::SQRT(r, LargeNumber(1, 1)), std::sqrt(1000.0), 0},
        {"sqrt of 0.005", LargeNumber::SQRT(r, LargeNumber(5, -1)), std::sqrt(0.005) * 1000, -1},
        {"sqrt of 4M", LargeNumber::SQRT(r, LargeNumber(4, 2)), 2, 1},
        {"sqrt of 9e-6", LargeNumber::SQRT(r, LargeNumber(9, -2)), 3, -1},
        {"sqrt of 1e-9", LargeNumber::SQRT(r, LargeNumber(1, -3)), std::sqrt(0.001) * 1000, -2},
        {"sqrt of zero", LargeNumber::SQRT(r, LargeNumber()), 0, 0},
        {"sqrt of negative", LargeNumber::SQRT(r, LargeNumber(-4)), kNaN, 0},
    };
    for (const auto& c : cases)
        ExpectFields(c.actual, c.coefficient, c.magnitude, c.label);
    // Initialisers in braces run in order, so r holds the last row, the root of -4.
    ExpectFields(r, kNaN, 0, "destination holds the last result");
}

// Equality cuts the coefficient to three decimals and ordering cuts it to six, so 1.2341 and
// 1.2349 are equal and yet the first orders below the second. Code that sorts and also tests for
// equality has to allow for both answers. Signs come before magnitudes, and among negative values
// the larger magnitude is the smaller number.
TEST(LargeNumberTest, EqualityResolvesThreeDecimalsAndOrderingSix) {
    struct Case {
        LargeNumber a, b;
        bool equal;
        int order;
    };
    // Clamping explains the Raw rows: 3000 and 2500 times a million both pass 2147483647 and order
    // as the same, but times a thousand they still fit and are unequal. The rows with the lowest
    // and highest magnitude would overflow a comparison made by 32-bit subtraction.
    const Case cases[] = {
        {{1.2341, 0}, {1.2349, 0}, true, -1},
        {{1.0000001, 0}, {1.0000009, 0}, true, 0},
        {{1.5, 1}, {1.5, 1}, true, 0},
        {{1.5, 1}, {1.5, 2}, false, -1},
        {{500, -1}, {}, false, 1},
        {{-5, 1}, {}, false, -1},
        {{-5, 1}, {-5, 0}, false, -1},
        {{2, 1}, {999, 0}, false, 1},
        {{-2, 1}, {-999, 0}, false, -1},
        {{-1.5, 3}, {-1.2, 3}, false, -1},
        {{}, {}, true, 0},
        {{1, -5}, {-1, 5}, false, 1},
        {{999, -2}, {1, -1}, false, -1},
        {{1, std::numeric_limits<std::int32_t>::min()},
         {1, std::numeric_limits<std::int32_t>::max()},
         false,
         -1},
        {{kNaN, 0}, {1, 0}, false, -1},
        {{kNaN, 0}, {}, true, 0},
        // coefficients outside the normal form: the decimals are cut and clamped to 32 bits
        {Raw(1e-7, 0), Raw(5e-7, 0), true, 0},
        {Raw(1e-7, 0), {}, true, 1},
        {Raw(3000, 0), Raw(2500, 0), false, 0},
        {Raw(2146.9999999, 0), Raw(2147.4836475, 0), false, -1},
        {Raw(-3000, 0), Raw(-2500, 0), false, 0},
        {Raw(2147483.9, 2), Raw(3e9, 2), true, 0},
        {Raw(-2147483.9, 2), Raw(-3e9, 2), true, 0},
    };
    for (const auto& c : cases) {
        const std::string label = c.a.ToString() + " vs " + c.b.ToString();
        EXPECT_EQ(c.a == c.b, c.equal) << label;
        EXPECT_EQ(c.a != c.b, !c.equal) << label;
        EXPECT_EQ(c.a.Equals(c.b), c.equal) << label;
        EXPECT_EQ(c.a.Equals(std::any(c.b)), c.equal) << label;
        EXPECT_EQ(c.a.CompareTo(c.b), c.order) << label;
        EXPECT_EQ(c.b.CompareTo(c.a), -c.order) << label;
        EXPECT_EQ(c.a < c.b, c.order < 0) << label;
        EXPECT_EQ(c.a <= c.b, c.order <= 0) << label;
        EXPECT_EQ(c.a > c.b, c.order > 0) << label;
        EXPECT_EQ(c.a >= c.b, c.order >= 0) << label;
    }
    // An empty any and one holding a double are both unequal; the double 1.0 is not converted.
    EXPECT_FALSE(LargeNumber(1).Equals(std::any()));
    EXPECT_FALSE(LargeNumber(1).Equals(std::any(1.0)));
}

// For 1.5 at magnitude 1 the two halves of the double fold to 1073217536. The expected value fits
// (17 × 23 + 1073217536) × 23 + 1 = 24684012322, wrapped to 32 bits. Zero and minus zero compare
// equal and so must share a hash.
TEST(LargeNumberTest, HashFoldsTheCoefficientBitsAndWraps) {
    EXPECT_EQ(LargeNumber(1.5, 1).GetHashCode(), -1085791454);
    EXPECT_EQ(LargeNumber().GetHashCode(), 8993);
    EXPECT_EQ(Raw(-0.0, 0).GetHashCode(), 8993);
    EXPECT_EQ(LargeNumber(-2.5, -3).GetHashCode(), 1079780126);
    EXPECT_EQ(LargeNumber(999.999, 7).GetHashCode(), 438968753);
}

// Standard() gives the value as a double, so 1 at magnitude 200, or 1e600, becomes infinity and 1
// at -200 becomes 0.
TEST(LargeNumberTest, StandardAbsAndRawFields) {
    EXPECT_EQ(LargeNumber(1.5, 1).Standard(), 1500);
    EXPECT_EQ(LargeNumber(-5).Standard(), -5);
    EXPECT_EQ(LargeNumber(2, -1).Standard(), 2 * std::pow(10.0, -3));
    EXPECT_EQ(Raw(0, 3).Standard(), 0);
    EXPECT_EQ(LargeNumber(1, 200).Standard(), kInf);
    EXPECT_EQ(LargeNumber(1, -200).Standard(), 0);

    // Abs() changes the object itself as well as returning the result, so a caller that needs the
    // signed value must copy it first.
    LargeNumber n(-2.5, 1);
    ExpectFields(n.Abs(), 2.5, 1, "returned");
    ExpectFields(n, 2.5, 1, "in place");
}

// Past the top a result becomes the largest coefficient below 1000 at the highest magnitude, and
// past the bottom it becomes 1 at the lowest; the sign is kept in both cases.
TEST(LargeNumberTest, MagnitudesBeyondTheRangeSaturateAtItsEdge) {
    constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kBottom = std::numeric_limits<std::int32_t>::min();
    const double max = LargeNumber::MaxCoefficient;
    EXPECT_EQ(max, std::nextafter(1000.0, 0.0));
    const LargeNumber top(1, kTop);
    const LargeNumber bottom(1, kBottom);
    LargeNumber r;
    struct Case {
        const char* label;
        LargeNumber actual;
        double coefficient;
        std::int32_t magnitude;
    };
    // The magnitude sums need more than 32 bits. In the list product they come to 2 × 2147483647 -
    // 3 × 2147483648 = -2147483650, two below the bottom, and 1 ÷ bottom lands one past the top.
    const Case cases[] = {
        // a step of the normal form past the top or the bottom (these overflowed the magnitude)
        {"1500 at the top", LargeNumber(1500, kTop), max, kTop},
        {"-2e6 just below the top", LargeNumber(-2e6, kTop - 1), -max, kTop},
        {"0.5 at the bottom", LargeNumber(0.5, kBottom), 1, kBottom},
        {"-1e-7 just above the bottom", LargeNumber(-1e-7, kBottom + 1), -1, kBottom},
        {"sum at the top", LargeNumber(999, kTop) + LargeNumber(999, kTop), max, kTop},
        {"difference at the top", LargeNumber(999, kTop) - LargeNumber(-999, kTop), max, kTop},
        {"scaled past the top", LargeNumber(5, kTop) * 1e9, max, kTop},
        // magnitude sums beyond 32 bits (these wrapped round to the other end)
        {"top × top", top * top, max, kTop},
        {"top × -top", top * LargeNumber(-1, kTop), -max, kTop},
        {"bottom × bottom", bottom * bottom, 1, kBottom},
        {"top ÷ bottom", top / bottom, max, kTop},
        {"1 ÷ bottom", 1.0 / bottom, max, kTop},
        {"power past the top", LargeNumber::PowerNonAlloc(r, LargeNumber(2, 1 << 30), 4), max, kTop},
        {"product of a list", LargeNumber::MulNonAlloc(r, {top, top, bottom, bottom, bottom}), 1, kBottom},
        {"NaN keeps NaN", LargeNumber(kNaN, kTop) * LargeNumber(5, 1), kNaN, kTop},
        // results inside the range stay exact, up to the edge
        {"steps back inside", LargeNumber(0.001, kTop), 1, kTop - 1},
        {"reaches the top", LargeNumber(1500, kTop - 1), 1.5, kTop},
        {"top × small", top * LargeNumber(25, -3), 25, kTop - 3},
        {"far apart sum", top + bottom, 1, kTop},
        {"far apart difference", top - bottom, 1, kTop},
    };
    for (const auto& c : cases)
        ExpectFields(c.actual, c.coefficient, c.magnitude, c.label);
    // a saturated value still orders above every value in range
    EXPECT_GT(LargeNumber(1500, kTop), LargeNumber(999, kTop));
    EXPECT_EQ(LargeNumber(kNaN, 0).CompareTo(LargeNumber()), 0);
}

TEST(LargeNumberTest, PrintsItsFieldsAndText) {
    EXPECT_EQ(::testing::PrintToString(LargeNumber(1.5, 1)), "(1.5, 1) 1.5 Thousand");
    // every digit of the coefficient, beyond the three of the text
    EXPECT_EQ(::testing::PrintToString(LargeNumber(2.0 / 3)), "(666.66666666666663, -1) 666.666 Thousandth");
    // The text cuts the coefficient after three decimals and does not round: -1.2345678 shows as
    // -1.234, where rounding would give -1.235.
    EXPECT_EQ(::testing::PrintToString(LargeNumber(-1234.5678)), "(-1.2345678, 1) -1.234 Thousand");
    EXPECT_EQ(::testing::PrintToString(LargeNumber()), "(0, 0) 0");
}

} // namespace
} // namespace idlerig
