/*
 * Builds the name of 1000^base by moving a write pointer through a caller's char buffer. Powers
 * from -11 to 11 are copied from a padded table, those up to 1000 in size are joined from units,
 * tens and hundreds, and larger ones get a fixed word. AppendLargeNumberName runs the writer on a
 * stack buffer, and GetLargeNumberName appends into a string kept per thread.
 */
#include "numbers/LargeNumberNames.h"

#include <cstdint>
#include <cstring>

namespace idlerig {
namespace {

char* Write(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// StandardNames in slots of 16 characters, so that each is copied with one fixed-size move.
struct PaddedNames {
    char chars[12][16]{};
    std::uint8_t sizes[12]{};
    constexpr PaddedNames() {
        for (std::size_t i = 0; i < 12; ++i) {
            const std::string_view name = LargeNumberNames::StandardNames[i];
            for (std::size_t j = 0; j < name.size(); ++j)
                chars[i][j] = name[j];
            sizes[i] = static_cast<std::uint8_t>(name.size());
        }
    }
};
constexpr PaddedNames paddedNames;

} // namespace

char* LargeNumberNames::WriteLargeNumberName(char* out, std::int32_t base) {
    static_assert(MaxNameLength >= 16);
    // The unsigned sum wraps below -11, so one comparison tests both ends: -12 becomes 4294967295
    // and fails.
    if (static_cast<std::uint32_t>(base) + 11u <= 22u) { // |base| <= 11, the names of every day
        const auto n = static_cast<std::size_t>(base < 0 ? -base : base);
        // All 16 bytes are written whatever the name's length, so the buffer beyond the returned
        // end is overwritten too.
        std::memcpy(out, paddedNames.chars[n], 16);
        out += paddedNames.sizes[n];
        std::memcpy(out, "th", 2); // kept only for negative powers
        return out + (base < 0 ? 2 : 0);
    }
    if (base > 1000) {
        return Write(out, "Humongous!");
    }
    if (base < -1000) {
        return Write(out, "Humongouth!");
    }
    if (base == 0)
        return out;
    const int n = base < 0 ? -base : base;
    if (n <= 11) {
        out = Write(out, StandardNames[static_cast<std::size_t>(n)]);
    } else {
        // For n = 24, k is 23: units 3 and tens 2 give Tre, s, Viginti, hence TresVigintillion.
        const int k = n - 1; // the power is 1000^(k + 1)
        const auto h = static_cast<std::size_t>(k / 100);
        const auto t = static_cast<std::size_t>(k % 100 / 10);
        const auto u = static_cast<std::size_t>(k % 10);
        if (u != 0) {
            const Prefix& units = Prefixes[0][u];
            out = Write(out, units.Name);
            if (units.Modifier != None) {
                // The joining letter depends on the part that follows the units.
                UnitPrefixModifiers next = None;
                if (t != 0)
                    next = Prefixes[1][t].Modifier;
                else if (n >= 101)
                    next = Prefixes[2][h].Modifier;
                // The letter is the flag both neighbours share: Septe (MN) before Viginti (SM)
                // gives m. No pair in the tables shares two flags, so single-flag cases are
                // enough.
                switch (static_cast<UnitPrefixModifiers>(static_cast<std::int32_t>(units.Modifier) &
                                                         static_cast<std::int32_t>(next))) {
                case S:
                    *out++ = 's';
                    break;
                case X:
                    *out++ = 'x';
                    break;
                case M:
                    *out++ = 'm';
                    break;
                case N:
                    *out++ = 'n';
                    break;
                default:
                    break;
                }
            }
        }
        if (t != 0)
            out = Write(out, Prefixes[1][t].Name);
        if (n >= 101)
            out = Write(out, Prefixes[2][h].Name);
        // k is at least 11 here, so a tens or hundreds part has just been written.
        out = Write(out - 1, "illion"); // over the final vowel of the last part
    }
    if (base < 0)
        out = Write(out, "th");
    return out;
}

void LargeNumberNames::AppendLargeNumberName(std::string& sb, std::int32_t base) {
    char name[MaxNameLength];
    const char* end = WriteLargeNumberName(name, base);
    sb.append(name, static_cast<std::size_t>(end - name));
}

std::string LargeNumberNames::GetLargeNumberName(std::int32_t base) {
    thread_local std::string builder = [] {
        std::string s;
        s.reserve(40);
        return s;
    }();
    // Clearing keeps the reserved capacity, which exceeds MaxNameLength; the return then copies
    // the builder, as it outlives the call.
    builder.clear();
    AppendLargeNumberName(builder, base);
    return builder;
}

} // namespace idlerig
