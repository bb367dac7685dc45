/*
 * Picks a name by the size of the power: a fixed word beyond ±1000, a table entry up to 11,
 * otherwise Latin parts joined in the order units, tens, hundreds. The sign only adds the ending.
 */
#include "numbers/LargeNumberNames.h"

namespace idlerig {

void LargeNumberNames::AppendLargeNumberName(std::string& sb, std::int32_t base) {
    if (base > 1000) {
        sb += "Humongous!";
        return;
    }
    if (base < -1000) {
        sb += "Humongouth!";
        return;
    }
    if (base == 0)
        return;
    // The range checks above make the negation safe and keep h at 9 or less, the last column of
    // Prefixes.
    const int n = base < 0 ? -base : base;
    if (n <= 11) {
        sb += StandardNames[static_cast<std::size_t>(n)];
    } else {
        const int k = n - 1; // the power is 1000^(k + 1)
        const auto h = static_cast<std::size_t>(k / 100);
        const auto t = static_cast<std::size_t>(k % 100 / 10);
        const auto u = static_cast<std::size_t>(k % 10);
        if (u != 0) {
            const Prefix& units = Prefixes[0][u];
            sb += units.Name;
            if (units.Modifier != None) {
                // The joining letter depends on the part that follows the units.
                UnitPrefixModifiers next = None;
                if (t != 0)
                    next = Prefixes[1][t].Modifier;
                else if (n >= 101)
                    next = Prefixes[2][h].Modifier;
                // The masks share at most one bit, which is the joining letter. For base 24, Tre
                // (S) meets Viginti (SM), leaving S: "TresVigintillion".
                switch (static_cast<UnitPrefixModifiers>(static_cast<std::int32_t>(units.Modifier) &
                                                         static_cast<std::int32_t>(next))) {
                case S:
                    sb += 's';
                    break;
                case X:
                    sb += 'x';
                    break;
                case M:
                    sb += 'm';
                    break;
                case N:
                    sb += 'n';
                    break;
                default:
                    break;
                }
            }
        }
        if (t != 0)
            sb += Prefixes[1][t].Name;
        if (n >= 101)
            sb += Prefixes[2][h].Name;
        // Here k is at least 11, so the last part is a tens or hundreds name ending in a vowel:
        // "UnDeci" becomes "UnDec", then "UnDecillion".
        sb.pop_back(); // the final vowel of the last part
        sb += "illion";
    }
    if (base < 0)
        sb += "th";
}

std::string LargeNumberNames::GetLargeNumberName(std::int32_t base) {
    thread_local std::string builder = [] {
        std::string s;
        s.reserve(40);
        return s;
    }();
    // The buffer outlives the call and the append keeps existing text, so the previous name must
    // go first.
    builder.clear();
    AppendLargeNumberName(builder, base);
    return builder;
}

} // namespace idlerig
