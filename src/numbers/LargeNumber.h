#pragma once
// An amount of any size: coefficient × 1000^magnitude. Every constructor and operation returns the
// normal form: zero is exactly (0, 0), any other value has 1 <= |coefficient| < 1000. Scaling into
// that range is done one step of 1000 at a time, so results carry that exact rounding.
// `==` compares the coefficient to three decimals, the ordering to six: two values can be `==`
// and still one `<` the other. A plain value of two machine words; no operation allocates
// (ToString allocates only the text it returns). Main thread only for the text forms.
// A result beyond the range of magnitudes saturates at its edge, keeping its sign:
// ±MaxCoefficient × 1000^INT32_MAX above it, ±1 × 1000^INT32_MIN below it (NaN stays NaN).

#include <any>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <limits>
#include <span>
#include <string>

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
    // The name of 1000^base for any base: "" for 0, "Thousand", "UnDecillion", "Millionth", ...
    static std::string GetLargeNumberName(std::int32_t base);

    // Replaces the coefficient by its absolute value in place and returns the value.
    LargeNumber Abs() {
        coefficient = std::fabs(coefficient);
        return *this;
    }

    // -1, 0 or 1: by sign, then magnitude, then the coefficient to six decimals.
    int CompareTo(const LargeNumber& other) const {
        const int sign = Sign(coefficient);
        const int otherSign = Sign(other.coefficient);
        if (sign != otherSign)
            return sign < otherSign ? -1 : 1;
        if (sign == 0)
            return 0;
        if (magnitude != other.magnitude) {
            const bool larger = magnitude > other.magnitude;
            return (larger == (sign > 0)) ? 1 : -1;
        }
        const std::int32_t mine = TruncateToInt32(coefficient * 1000000.0);
        const std::int32_t theirs = TruncateToInt32(other.coefficient * 1000000.0);
        return mine == theirs ? 0 : (mine < theirs ? -1 : 1);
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
    friend bool operator<(const LargeNumber& a, const LargeNumber& b) { return a.CompareTo(b) < 0; }
    friend bool operator<=(const LargeNumber& a, const LargeNumber& b) { return a.CompareTo(b) <= 0; }
    friend bool operator>(const LargeNumber& a, const LargeNumber& b) { return a.CompareTo(b) > 0; }
    friend bool operator>=(const LargeNumber& a, const LargeNumber& b) { return a.CompareTo(b) >= 0; }

    // Writes the exact fields and the text, as in "(1.5, 1) 1.5 Thousand" (also what a failed
    // test shows).
    friend std::ostream& operator<<(std::ostream& out, const LargeNumber& value);

    // Truncation toward zero that saturates out of range and maps NaN to 0, as on the phones'
    // ARM processors (a plain cast would be undefined there).
    static std::int32_t TruncateToInt32(double value) {
        if (!(value == value))
            return 0;
        if (value >= 2147483647.0)
            return std::numeric_limits<std::int32_t>::max();
        if (value <= -2147483648.0)
            return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(value);
    }

private:
    struct RawTag {};
    constexpr LargeNumber(RawTag, double c, std::int32_t m) : coefficient(c), magnitude(m) {}

    static int Sign(double c) { return (c > 0) - (c < 0); }
    // The normal form of (c, m): zero and infinities become (0, 0), NaN passes unchanged, and a
    // magnitude beyond the 32-bit range saturates. The 64-bit magnitude cannot overflow here: a
    // double needs at most about 110 steps of 1000.
    static LargeNumber Fix(double c, std::int64_t m) {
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
            return {RawTag{}, std::isnan(c) ? c : std::copysign(MaxCoefficient, c),
                    static_cast<std::int32_t>(top)};
        if (m < bottom)
            return {RawTag{}, std::isnan(c) ? c : std::copysign(1.0, c), static_cast<std::int32_t>(bottom)};
        return {RawTag{}, c, static_cast<std::int32_t>(m)};
    }
    static LargeNumber FixNonAlloc(LargeNumber& result, double c, std::int32_t m) {
        return result = Fix(c, m);
    }

    // The raw coefficient and magnitude of a + b before normalisation; false when one term is
    // dropped by the cut-off and `kept` is the result as it stands.
    static bool FindAdditionCM(const LargeNumber& a, const LargeNumber& b, double& c, std::int32_t& m,
                               LargeNumber& kept) {
        const std::int64_t d = std::int64_t{a.magnitude} - b.magnitude;
        if (d == 0) {
            c = a.coefficient + b.coefficient;
            m = a.magnitude;
        } else if (d > 0) {
            if (d >= std::ssize(Powers))
                return kept = a, false;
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
        if (d == 0) {
            c = a.coefficient - b.coefficient;
            m = a.magnitude;
        } else if (d > 0) {
            if (d >= std::ssize(Powers))
                return kept = a, false;
            c = a.coefficient - b.coefficient / Powers[static_cast<std::size_t>(d)];
            m = a.magnitude;
        } else {
            if (-d >= std::ssize(Powers))
                return kept = LargeNumber(RawTag{}, -b.coefficient, b.magnitude), false;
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
