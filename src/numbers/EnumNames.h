#pragma once
// Names of enumeration values, for texts and for parsing names back. An enumeration opts in by
// specialising EnumNames with its entries:
//   template <> struct EnumNames<MyEnum> {
//       static constexpr std::array<std::pair<MyEnum, std::string_view>, 2> entries{{{MyEnum::A, "A"}, ...}};
//   };

#include <optional>
#include <string_view>
#include <utility>

namespace idlerig {

template <typename E> struct EnumNames;

template <typename E>
concept NamedEnum = requires {
    EnumNames<E>::entries;
};

// The value's name, or the empty text for a value without a name.
template <NamedEnum E> constexpr std::string_view EnumToString(E value) {
    for (const auto& [entry, name] : EnumNames<E>::entries)
        if (entry == value)
            return name;
    return {};
}

// The value named `text` (ASCII case ignored when asked), or none.
template <NamedEnum E> constexpr std::optional<E> EnumTryParse(std::string_view text, bool ignoreCase) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const auto& [entry, name] : EnumNames<E>::entries) {
        if (name.size() != text.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = ignoreCase ? lower(name[i]) == lower(text[i]) : name[i] == text[i];
        if (same)
            return entry;
    }
    return std::nullopt;
}

} // namespace idlerig
