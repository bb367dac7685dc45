// Counts every heap allocation of this test program to show which operations allocate.
#include "numbers/LargeNumber.h"
#include "numbers/LargeNumberNames.h"
#include "numbers/StringBuilderExtensions.h"
#include "numbers/Utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
// A plain counter without synchronisation: a count is meaningful while no other thread allocates.
long allocations = 0;

// malloc(0) may return null, which would look like exhausted memory here, so an empty request asks
// for one byte.
void* CountedAllocate(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

// Replacing the global operators catches allocations of the standard library as well. Over-aligned
// requests go to other overloads and are not counted.
void* operator new(std::size_t size) {
    return CountedAllocate(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocate(size);
}
// Memory comes from malloc, so each form of delete, sized or not, must hand it to free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace idlerig {
namespace {

// Takes the difference of two readings, so allocations made before the work do not matter.
template <typename Work> long AllocationsOf(Work work) {
    const long before = allocations;
    work();
    return allocations - before;
}

TEST(AllocationTest, ArithmeticAndComparisonsNeverAllocate) {
    // Volatile makes the compiler read the value on each use, so it cannot work out these results
    // in advance.
    volatile double d = 1.7;
    LargeNumber a(123.456, 3), b(7.5, 2), r;
    const long count = AllocationsOf([&] {
        for (int i = 0; i < 100; ++i) {
            r = a + b;
            r = a - b;
            r = a * b;
            r = a / b;
            r = a * d;
            r = d * a;
            r = a / d;
            r = d / a;
            LargeNumber::AddNonAlloc(r, a, b);
            // From here r is both target and operand, which also exercises the calls with
            // overlapping arguments.
            LargeNumber::DivNonAlloc(r, r, b);
            LargeNumber::MulDoubleNonAlloc(r, r, d);
            LargeNumber::MulNonAlloc(r, {a, b, r});
            LargeNumber::PowerNonAlloc(r, b, 5);
            LargeNumber::SQRT(r, a);
            r = Utils::ExchangeBtcToUsd(a);
            r = Utils::ExchangeUsdToBtc(r);
            // The volatile target keeps the comparisons from being dropped as unused.
            volatile bool sink =
                (a < b) || (a == b) || (a >= r) || a.CompareTo(r) == 0 || a.GetHashCode() == 0;
            (void)sink;
        }
    });
    // Checked outside the measured work, because the test macros may allocate themselves.
    EXPECT_EQ(count, 0);
}

TEST(AllocationTest, ConvertAndAppendWritesIntoTheCallersBuffer) {
    std::string sb;
    // Reserved before counting starts; clear() keeps the capacity, so the ten rounds share this
    // buffer.
    sb.reserve(256);
    const long count = AllocationsOf([&] {
        for (int i = 0; i < 10; ++i) {
            sb.clear();
            StringBuilderExtensions::ConvertAndAppend(sb, -123.5, 6, true);
            StringBuilderExtensions::ConvertAndAppend(sb, 2147483647);
            StringBuilderExtensions::ConvertAndAppend(sb, 0.5, 15, true);
            LargeNumberNames::AppendLargeNumberName(sb, 1000);
        }
    });
    EXPECT_EQ(count, 0);
    // The first literal is two texts without a gap: "-123.500000", padded to six places, and
    // "2147483647".
    EXPECT_EQ(sb, "-123.5000002147483647"
                  "0.500000000000000"
                  "NoveNonagintaNongentillion");
}

TEST(AllocationTest, ToStringAllocatesOnlyItsResult) {
    const LargeNumber longText(123.456, 1000);
    (void)longText.ToString(); // the shared builders are made on first use
    (void)LargeNumber::GetLargeNumberName(1000);
    EXPECT_EQ(AllocationsOf([&] { (void)longText.ToString(); }), 1);
    // The name has 26 characters, too long for the storage inside a string object, so returning it
    // takes one allocation.
    EXPECT_EQ(AllocationsOf([] { (void)LargeNumber::GetLargeNumberName(1000); }), 1);
    // a short text fits in the string itself
    EXPECT_EQ(AllocationsOf([] { (void)LargeNumber(1.5).ToString(); }), 0);
}

TEST(AllocationTest, DisplayTextsWriteIntoTheCallersBuffer) {
    std::string text;
    text.reserve(128);
    const LargeNumber values[] = {LargeNumber(123.456, 455), LargeNumber(0.5), LargeNumber(999.996, 1),
                                  LargeNumber()};
    std::size_t length = 0;
    // The work adds up just the lengths; the texts for comparison are built after the count, since
    // the overload returning a string may allocate.
    const long count = AllocationsOf([&] {
        for (const auto& value : values)
            for (const int precision : {0, 2}) {
                Utils::LNToString(value, precision, text);
                length += text.size();
            }
    });
    EXPECT_EQ(count, 0);
    std::size_t expected = 0;
    for (const auto& value : values)
        for (const int precision : {0, 2})
            expected += Utils::LNToString(value, precision).size();
    EXPECT_EQ(length, expected);
    // Display text rounds: 123.456 with two places becomes 123.46, not 123.45.
    Utils::LNToString(LargeNumber(123.456, 455), 2, text);
    EXPECT_EQ(text, "123.46 QuattuorQuinquagintaQuadringentillion");
}

TEST(AllocationTest, ToTextNeverAllocates) {
    const LargeNumber values[] = {LargeNumber(123.456, 1000), LargeNumber(-7.25, -455), LargeNumber(1.5),
                                  LargeNumber(9, 1001), LargeNumber()};
    std::size_t length = 0;
    EXPECT_EQ(AllocationsOf([&] {
                  for (const auto& value : values)
                      length += value.ToText().size();
              }),
              0);
    // The five texts run together: "1.59 Humongous!0" is "1.5", then "9 Humongous!" for a
    // magnitude beyond 1000, then "0". The negative magnitude takes the name of 455 with "th"
    // added.
    EXPECT_EQ(length,
              std::string("123.456 NoveNonagintaNongentillion-7.25 QuattuorQuinquagintaQuadringentillionth"
                          "1.59 Humongous!0")
                  .size());
}

} // namespace
} // namespace idlerig
