#pragma once
// An amount of any size: coefficient × 1000^magnitude. Every constructor and operation returns the
// normal form: zero is exactly (0, 0), any other value has 1 <= |coefficient| < 1000. Scaling into
// that range is done one step of 1000 at a time, so results carry that exact rounding.
// `==` compares the coefficient to three decimals, the ordering to six: two values can be `==`
// and still one `<` the other. A plain value of two machine words; no operation allocates
// (ToString allocates only the text it returns, ToText not even that).
// A result beyond the range of magnitudes saturates at its edge, keeping its sign:
// ±MaxCoefficient × 1000^INT32_MAX above it, ±1 × 1000^INT32_MIN below it (NaN stays NaN).
// The arithmetic and comparisons are inline and branch-light: they run every frame.

#include "numbers/LargeNumberText.h"

#include <any>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace idlerig {

struct LargeNumber {
    double coefficient = 0.0;   // the digits; carries the sign
    std::int32_t magnitude = 0; // the power of one thousand

    // Powers[k] = 1000^k. Its length is the cut-off of sums and differences: a term 16 or more
    // magnitudes smaller than the other is dropped.
    static constexpr std::array<double, 16> Powers{1e0,  1e3,  1e6,  1e9,  1e12, 1e15, 1e18, 1e21,
                                                   1e24, 1e27, 1e30, 1e33, 1e36, 1e39, 1e42, 1e45};
    // The largest double below 1000: the coefficient of a value saturated at the top.
    static constexpr double MaxCoefficient = 0x1.f3fffffffffffp+9;

    constexpr LargeNumber() = default;
    explicit LargeNumber(double value) : LargeNumber(value, 0) {}
    LargeNumber(double coefficient, std::int32_t magnitude) { *this = Fix(coefficient, magnitude); }

    // Overwrites this value with the normal form of (coefficient, magnitude) and returns it.
    LargeNumber Recalculate(double newCoefficient, std::int32_t newMagnitude) {
        *this = Fix(newCoefficient, newMagnitude);
        return *this;
    }

    // The value as a double: infinite or zero when out of its range.
    double Standard() const {
        if (magnitude == 0)
            return coefficient;
        if (coefficient == 0)
            return 0;
        return coefficient * std::pow(10.0, 3.0 * magnitude);
    }

    // "1.5 Thousand", "12.345 Million", "2 Thousandth": three decimals cut, never rounded.
    std::string ToString() const;
    // The same text in a fixed buffer, without allocating: for what is written every frame.
    LargeNumberText ToText() const;
    // The name of 1000^base for any base: "" for 0, "Thousand", "UnDecillion", "Millionth", ...
    static std::string GetLargeNumberName(std::int32_t base);

    // Replaces the coefficient by its absolute value in place and returns the value.
    LargeNumber Abs() {
        coefficient = std::fabs(coefficient);
        return *this;
    }

    // -1, 0 or 1: by sign, then magnitude, then the coefficient to six decimals.
    int CompareTo(const LargeNumber& other) const {
        const std::int64_t myDigits = ClampedDigits(coefficient),
                           theirDigits = ClampedDigits(other.coefficient);
        if (BothPositiveDigits(myDigits, theirDigits)) [[likely]] {
            const std::int64_t mine = PositiveKey(myDigits), theirs = other.PositiveKey(theirDigits);
            return (mine > theirs) - (mine < theirs);
        }
        const OrderKey mine = Key(), theirs = other.Key();
        const int byRank = (mine.rank > theirs.rank) - (mine.rank < theirs.rank);
        const int byDigits = (mine.digits > theirs.digits) - (mine.digits < theirs.digits);
        return byRank != 0 ? byRank : byDigits;
    }
    // Same magnitude and the same coefficient to three decimals (cut, not rounded).
    bool Equals(const LargeNumber& other) const {
        return magnitude == other.magnitude &&
               TruncateToInt32(coefficient * 1000.0) == TruncateToInt32(other.coefficient * 1000.0);
    }
    // False for an empty object or one of another type, else the tolerant equality.
    bool Equals(const std::any& other) const {
        const auto* number = std::any_cast<LargeNumber>(&other);
        return number != nullptr && Equals(*number);
    }
    std::int32_t GetHashCode() const {
        std::uint64_t bits = 0;
        if (coefficient != 0) // both zeros hash alike
            std::memcpy(&bits, &coefficient, sizeof bits);
        const auto coefficientHash =
            static_cast<std::uint32_t>(bits) ^ static_cast<std::uint32_t>(bits >> 32);
        const std::uint32_t hash =
            (17u * 23u + coefficientHash) * 23u + static_cast<std::uint32_t>(magnitude);
        return static_cast<std::int32_t>(hash);
    }

    // Destination forms: each writes its result into `result` and also returns it. The previous
    // content of `result` never affects the result, and `result` may be one of the operands.
    static LargeNumber AddNonAlloc(LargeNumber& result, const LargeNumber& a, const LargeNumber& b) {
        return result = Add(a, b);
    }
    // The difference a − b (not a quotient): callers use it to pay out of a balance.
    static LargeNumber DivNonAlloc(LargeNumber& result, const LargeNumber& a, const LargeNumber& b) {
        return result = Subtract(a, b);
    }
    static LargeNumber MulDoubleNonAlloc(LargeNumber& result, const LargeNumber& a, double d) {
        return result = Fix(a.coefficient * d, a.magnitude);
    }
    // The product of all values in list order, normalised once at the end; an empty list gives 1.
    static LargeNumber MulNonAlloc(LargeNumber& result, std::span<const LargeNumber> values) {
        double c = 1;
        std::int64_t m = 0;
        for (const auto& value : values) {
            c *= value.coefficient;
            m += value.magnitude;
        }
        return result = Fix(c, m);
    }
    static LargeNumber MulNonAlloc(LargeNumber& result, std::initializer_list<LargeNumber> values) {
        return MulNonAlloc(result, std::span<const LargeNumber>(values.begin(), values.size()));
    }
    // a^power by repeated plain multiplication of the coefficient; power <= 0 gives 1 (no
    // reciprocal). A coefficient that overflows to infinity makes the result zero.
    static LargeNumber PowerNonAlloc(LargeNumber& result, const LargeNumber& a, std::int32_t power) {
        double c = 1;
        std::int64_t m = 0;
        if (power >= 1) {
            for (std::int32_t i = 0; i < power; ++i) {
                c *= a.coefficient;
                if (c == 0 || std::isinf(c) || std::isnan(c))
                    break; // the result can no longer change: zero, or zero by the normal form
            }
            m = std::int64_t{power} * a.magnitude;
        }
        return result = Fix(c, m);
    }
    // The square root; an odd magnitude first moves one step of 1000 into the coefficient.
    // A negative coefficient gives NaN.
    static LargeNumber SQRT(LargeNumber& result, const LargeNumber& number) {
        double c = number.coefficient;
        std::int32_t m = number.magnitude;
        if (m % 2 == 1) {
            c *= 1000;
            m -= 1;
        } else if (m % 2 == -1) {
            c /= 1000;
            m += 1;
        }
        return result = Fix(std::sqrt(c), m / 2);
    }

    friend LargeNumber operator+(const LargeNumber& a, const LargeNumber& b) { return Add(a, b); }
    friend LargeNumber operator-(const LargeNumber& a, const LargeNumber& b) { return Subtract(a, b); }
    friend LargeNumber operator*(const LargeNumber& a, const LargeNumber& b) {
        return Fix(a.coefficient * b.coefficient, std::int64_t{a.magnitude} + b.magnitude);
    }
    // A non-zero value divided by zero is zero; zero by zero has a NaN coefficient.
    friend LargeNumber operator/(const LargeNumber& a, const LargeNumber& b) {
        return Fix(a.coefficient / b.coefficient, std::int64_t{a.magnitude} - b.magnitude);
    }
    friend LargeNumber operator*(const LargeNumber& a, double d) {
        return Fix(a.coefficient * d, a.magnitude);
    }
    friend LargeNumber operator/(const LargeNumber& a, double d) {
        return Fix(a.coefficient / d, a.magnitude);
    }
    friend LargeNumber operator*(double d, const LargeNumber& a) {
        return Fix(a.coefficient * d, a.magnitude);
    }
    friend LargeNumber operator/(double d, const LargeNumber& a) {
        return Fix(d / a.coefficient, -std::int64_t{a.magnitude});
    }

    LargeNumber& operator+=(const LargeNumber& b) { return *this = Add(*this, b); }
    LargeNumber& operator-=(const LargeNumber& b) { return *this = Subtract(*this, b); }
    LargeNumber& operator*=(const LargeNumber& b) { return *this = *this * b; }
    LargeNumber& operator/=(const LargeNumber& b) { return *this = *this / b; }
    LargeNumber& operator*=(double d) { return *this = *this * d; }
    LargeNumber& operator/=(double d) { return *this = *this / d; }

    friend bool operator==(const LargeNumber& a, const LargeNumber& b) { return a.Equals(b); }
    friend bool operator<(const LargeNumber& a, const LargeNumber& b) { return Less(a, b); }
    friend bool operator<=(const LargeNumber& a, const LargeNumber& b) { return !Less(b, a); }
    friend bool operator>(const LargeNumber& a, const LargeNumber& b) { return Less(b, a); }
    friend bool operator>=(const LargeNumber& a, const LargeNumber& b) { return !Less(a, b); }

    // Writes the exact fields and the text, as in "(1.5, 1) 1.5 Thousand" (also what a failed
    // test shows).
    friend std::ostream& operator<<(std::ostream& out, const LargeNumber& value);

    // Truncation toward zero that saturates out of range and maps NaN to 0, as on the phones'
    // ARM processors (a plain cast would be undefined there). Clamps, then converts: no branch.
    static std::int32_t TruncateToInt32(double value) {
        double clamped = value > -2147483648.0 ? value : -2147483648.0; // also NaN to the bound
        clamped = clamped < 2147483647.0 ? clamped : 2147483647.0;
        const auto truncated = static_cast<std::int32_t>(clamped);
        return value == value ? truncated : 0;
    }

private:
    static constexpr LargeNumber Raw(double c, std::int32_t m) {
        LargeNumber n;
        n.coefficient = c;
        n.magnitude = m;
        return n;
    }

    static int Sign(double c) { return (c > 0) - (c < 0); }

    // The ordering as a pair compared in turn: `rank` orders by sign, then by magnitude (the larger
    // magnitude is the larger positive value and the smaller negative one; zero and NaN rank 0);
    // `digits` is the coefficient to six decimals (0 for zero and NaN).
    struct OrderKey {
        std::int64_t rank;
        std::int32_t digits;
    };
    static std::int64_t Rank(int sign, std::int32_t magnitude) {
        return sign * (std::int64_t{magnitude} + (std::int64_t{1} << 33));
    }
    OrderKey Key() const {
        const int sign = Sign(coefficient);
        const std::int32_t digits = TruncateToInt32(coefficient * 1000000.0);
        return {Rank(sign, magnitude), sign != 0 ? digits : 0};
    }
    // a < b by the ordering; the usual case of two positive values without a branch on the data.
    static bool Less(const LargeNumber& a, const LargeNumber& b) {
        const std::int64_t aDigits = ClampedDigits(a.coefficient), bDigits = ClampedDigits(b.coefficient);
        if (BothPositiveDigits(aDigits, bDigits)) [[likely]]
            return a.PositiveKey(aDigits) < b.PositiveKey(bDigits);
        return a.CompareTo(b) < 0;
    }
    // The coefficient to six decimals, truncated: exact wherever it lies in [1, 2^30], which
    // holds every positive value in normal form; anything outside (NaN included) stays outside.
    static std::int64_t ClampedDigits(double c) {
        const double scaled = c * 1000000.0;
#if defined(__SSE2__) && defined(__x86_64__)
        return _mm_cvttsd_si64(_mm_set_sd(scaled)); // INT64_MIN when out of range or NaN
#else
        const double below = scaled < 2147483648.0 ? scaled : 2147483648.0; // NaN to the bound
        return static_cast<std::int64_t>(below > -1.0 ? below : -1.0);
#endif
    }
    // Both digits in [1, 2^30], where the key of a value is its magnitude and digits in one integer.
    static bool BothPositiveDigits(std::int64_t a, std::int64_t b) {
        return ((static_cast<std::uint64_t>(a) - 1) | (static_cast<std::uint64_t>(b) - 1)) <
               (std::uint64_t{1} << 30);
    }
    // Magnitude and positive digits in one integer, ordered as the pair.
    std::int64_t PositiveKey(std::int64_t digits) const {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(magnitude) << 32) | digits;
    }

    // The normal form of (c, m): zero and infinities become (0, 0), NaN passes unchanged, and a
    // magnitude beyond the 32-bit range saturates. The usual cases, a pair already in normal form
    // or one step of 1000 away from it, are inline; FixSlow takes every other case and goes on
    // with the same steps. The step down (half of all products of two values) multiplies by the
    // reciprocal, so a running product waits for a multiplication instead of a division, and
    // checks that against the exact quotient off that chain; where the two differ (about one step
    // in seven) FixSlow redoes the step by division, so every result is the one of division.
    static LargeNumber Fix(double c, std::int64_t m) {
        const double a = std::fabs(c);
        if (a >= 1000) {
            const double quotient = c * 0.001;
            if (IsNormal(quotient, m + 1) & (quotient == c / 1000)) [[likely]]
                return Raw(quotient, static_cast<std::int32_t>(m + 1));
        } else if (a >= 1) {
            if (static_cast<std::int32_t>(m) == m) [[likely]]
                return Raw(c, static_cast<std::int32_t>(m));
        } else if (a < 1) { // not NaN
            c *= 1000;
            --m;
            if (IsNormal(c, m)) [[likely]]
                return Raw(c, static_cast<std::int32_t>(m));
        }
        return FixSlow(c, m);
    }
    static bool IsNormal(double c, std::int64_t m) {
        const double a = std::fabs(c);
        return (a >= 1) & (a < 1000) & (static_cast<std::int32_t>(m) == m);
    }
    static LargeNumber FixSlow(double c, std::int64_t m);
    static LargeNumber FixNonAlloc(LargeNumber& result, double c, std::int32_t m) {
        return result = Fix(c, m);
    }

    // The raw coefficient and magnitude of a + b before normalisation; false when one term is
    // dropped by the cut-off and `kept` is the result as it stands.
    static bool FindAdditionCM(const LargeNumber& a, const LargeNumber& b, double& c, std::int32_t& m,
                               LargeNumber& kept) {
        const std::int64_t d = std::int64_t{a.magnitude} - b.magnitude;
        if (d >= 0) {
            if (d >= std::ssize(Powers))
                return kept = a, false;
            // at d = 0 this divides by 1, which changes nothing
            c = a.coefficient + b.coefficient / Powers[static_cast<std::size_t>(d)];
            m = a.magnitude;
        } else {
            if (-d >= std::ssize(Powers))
                return kept = b, false;
            c = a.coefficient / Powers[static_cast<std::size_t>(-d)] + b.coefficient;
            m = b.magnitude;
        }
        return true;
    }
    // The same for a − b; a much larger b gives −b.
    static bool FindDividingCM(const LargeNumber& a, const LargeNumber& b, double& c, std::int32_t& m,
                               LargeNumber& kept) {
        const std::int64_t d = std::int64_t{a.magnitude} - b.magnitude;
        if (d >= 0) {
            if (d >= std::ssize(Powers))
                return kept = a, false;
            c = a.coefficient - b.coefficient / Powers[static_cast<std::size_t>(d)];
            m = a.magnitude;
        } else {
            if (-d >= std::ssize(Powers))
                return kept = Raw(-b.coefficient, b.magnitude), false;
            c = a.coefficient / Powers[static_cast<std::size_t>(-d)] - b.coefficient;
            m = b.magnitude;
        }
        return true;
    }
    static LargeNumber Add(const LargeNumber& a, const LargeNumber& b) {
        double c;
        std::int32_t m;
        LargeNumber kept;
        return FindAdditionCM(a, b, c, m, kept) ? Fix(c, m) : kept;
    }
    static LargeNumber Subtract(const LargeNumber& a, const LargeNumber& b) {
        double c;
        std::int32_t m;
        LargeNumber kept;
        return FindDividingCM(a, b, c, m, kept) ? Fix(c, m) : kept;
    }
};

} // namespace idlerig
