#pragma once
// A URL-encoded request form (application/x-www-form-urlencoded), kept as the ordered list of
// fields it was sent as: repeated keys (the miner groups of a saved state) stay in order, and two
// identical fields stay two fields. The typed readers check every value and throw ApiError
// (400 for a malformed value, 422 for one out of range or a missing field), so a handler either
// gets clean values or stores nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace idlerig::devserver {

class Form {
public:
    using Field = std::pair<std::string, std::string>;

    // Decodes a form body ('+' is a space, %XX a byte). A broken escape is a 400.
    static Form Parse(std::string_view body);

    const std::vector<Field>& Fields() const { return _fields; }
    const std::string* Find(std::string_view key) const;             // first value of key
    std::vector<const std::string*> All(std::string_view key) const; // every value of key, in order

    // Required fields: missing, malformed or out of range throws.
    std::string Text(std::string_view key,
                     std::size_t maxLength) const; // non-empty, valid UTF-8, no control characters
    std::int64_t Int(std::string_view key, std::int64_t min, std::int64_t max) const;
    double Float(std::string_view key, double min, double max) const;
    bool Bool(std::string_view key) const;
    // Optional text: empty when missing.
    std::string OptionalText(std::string_view key, std::size_t maxLength) const;

    // Checks of single values, shared with path parameters and the form readers.
    static std::optional<std::int64_t> ParseInt(std::string_view text);
    static std::optional<double> ParseFloat(std::string_view text); // finite decimal, optional exponent
    static std::optional<bool> ParseBool(std::string_view text);    // "true" / "false", any letter case
    static bool IsCleanText(std::string_view text);                 // valid UTF-8 without control characters

    static std::int64_t CheckInt(std::string_view key, std::string_view value, std::int64_t min,
                                 std::int64_t max);
    static double CheckFloat(std::string_view key, std::string_view value, double min, double max);
    static bool CheckBool(std::string_view key, std::string_view value);
    static std::string CheckText(std::string_view key, std::string_view value, std::size_t maxLength);

private:
    const std::string& Required(std::string_view key) const;
    std::vector<Field> _fields;
};

} // namespace idlerig::devserver
