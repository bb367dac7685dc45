#pragma once
// The English names of the powers of one thousand: Thousand ... Decillion from a table, larger ones
// built from Latin units, tens and hundreds (UnDecillion, TresVigintillion, Centillion), "th" for
// negative powers (Thousandth), "Humongous!" / "Humongouth!" beyond ±1000.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace idlerig {

enum class UnitPrefixModifiers : std::int32_t {
    None = 0,
    S = 1,
    X = 2,
    M = 4,
    N = 8,
    SX = 3,
    SM = 5,
    SN = 9,
    XM = 6,
    XN = 10,
    MN = 12,
};

struct Prefix {
    std::string_view Name;
    UnitPrefixModifiers Modifier = UnitPrefixModifiers::None;
};

struct LargeNumberNames {
    using enum UnitPrefixModifiers;

    static constexpr std::array<std::string_view, 12> StandardNames{
        "",           "Thousand",   "Million",   "Billion",   "Trillion", "Quadrillion", "Quintillion",
        "Sextillion", "Septillion", "Octillion", "Nonillion", "Decillion"};

    // Rows: units, tens, hundreds; column: the decimal digit.
    static constexpr std::array<std::array<Prefix, 10>, 3> Prefixes{{
        {{{"", None},
          {"Un", None},
          {"Duo", None},
          {"Tre", S},
          {"Quattuor", None},
          {"Quinqua", None},
          {"Se", SX},
          {"Septe", MN},
          {"Octo", None},
          {"Nove", MN}}},
        {{{"", None},
          {"Deci", N},
          {"Viginti", SM},
          {"Triginta", SN},
          {"Quadraginta", SN},
          {"Quinquaginta", SN},
          {"Sexaginta", N},
          {"Septuaginta", N},
          {"Octoginta", XM},
          {"Nonaginta", None}}},
        {{{"", None},
          {"Centi", XN},
          {"Ducenti", N},
          {"Trecenti", SN},
          {"Quadringenti", SN},
          {"Quingenti", SN},
          {"Sescenti", N},
          {"Septingenti", N},
          {"Octingenti", XM},
          {"Nongenti", None}}},
    }};

    // Short names; kept beside the others, not used for any text.
    static constexpr std::array<std::string_view, 5> AltNames{"", "K", "M", "B", "T"};

    // The longest name of any base (QuattuorQuinquagintaQuadringentillionth, base -455).
    static constexpr std::size_t MaxNameLength = 39;

    // Writes the name of 1000^base at `out`, which has room for MaxNameLength characters, and
    // returns its end.
    static char* WriteLargeNumberName(char* out, std::int32_t base);
    // Appends the name of 1000^base to `sb` without temporary texts.
    static void AppendLargeNumberName(std::string& sb, std::int32_t base);
    // The name of 1000^base as a fresh text.
    static std::string GetLargeNumberName(std::int32_t base);
};

} // namespace idlerig
