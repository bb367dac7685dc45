/*
 * Reads typed values out of JSON objects with strict checks. The Read overloads go through Find,
 * which separates an absent value from a present one: absent leaves the caller's variable alone,
 * present must have the right kind or SaveFormatError is thrown. The variable is assigned after
 * the checks, so a failed read does not change it.
 */
#include "persistence/JsonValues.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace idlerig::json_values {
namespace {

// Being noreturn lets ReadInteger end in this call without a return value.
[[noreturn]] void Wrong(const char* key, const char* expected) {
    throw SaveFormatError(std::string("'") + key + "' is not " + expected);
}

template <typename Int> Int ReadInteger(const nlohmann::json& n, const char* key) {
    if (n.is_number_integer() || n.is_number_unsigned()) {
        // The library stores parsed non-negative integers as unsigned, so both forms occur.
        // Comparing in 64 bits before the cast rejects 3000000000 for a 32-bit target instead of
        // wrapping it.
        if (n.is_number_unsigned()) {
            const auto v = n.get<std::uint64_t>();
            if (v <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
                return static_cast<Int>(v);
        } else {
            const auto v = n.get<std::int64_t>();
            if (v >= std::numeric_limits<Int>::min() && v <= std::numeric_limits<Int>::max())
                return static_cast<Int>(v);
        }
        Wrong(key, "a whole number in range");
    }
    if (n.is_number_float()) {
        const double v = n.get<double>();
        // Whole numbers written with a decimal point are accepted: 5.0 reads as 5, while 5.5
        // differs from its truncation and is refused.
        if (std::trunc(v) == v && v >= static_cast<double>(std::numeric_limits<Int>::min()) &&
            v <= static_cast<double>(std::numeric_limits<Int>::max()))
            return static_cast<Int>(v);
    }
    Wrong(key, "a whole number in range");
}

} // namespace

// Goes through the float's shortest text, so 0.1f is stored as 0.1 and not as 0.10000000149011612.
// JSON has no NaN or infinity, hence the 0.
double FloatToJson(float value) {
    if (!std::isfinite(value))
        return 0.0;
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double result = 0.0;
    std::from_chars(text, written.ptr, result);
    return result;
}

const nlohmann::json* Find(const nlohmann::json& j, const char* key) {
    if (!j.is_object())
        throw SaveFormatError(std::string("expected an object holding '") + key + "'");
    const auto it = j.find(key);
    // The result points into j, so it is valid while j lives and is not modified.
    if (it == j.end() || it->is_null())
        return nullptr;
    return &*it;
}

void Read(const nlohmann::json& j, const char* key, float& out) {
    const auto* n = Find(j, key);
    if (!n)
        return;
    if (!n->is_number())
        Wrong(key, "a number");
    const auto value = static_cast<float>(n->get<double>());
    // A number such as 1e39 is a valid double but becomes infinite as a float.
    if (!std::isfinite(value))
        Wrong(key, "a 32-bit float in range");
    out = value;
}

void Read(const nlohmann::json& j, const char* key, std::int32_t& out) {
    if (const auto* n = Find(j, key))
        out = ReadInteger<std::int32_t>(*n, key);
}

void Read(const nlohmann::json& j, const char* key, std::int64_t& out) {
    if (const auto* n = Find(j, key))
        out = ReadInteger<std::int64_t>(*n, key);
}

void Read(const nlohmann::json& j, const char* key, bool& out) {
    const auto* n = Find(j, key);
    if (!n)
        return;
    // No conversion from numbers: 0 and 1 are refused.
    if (!n->is_boolean())
        Wrong(key, "true or false");
    out = n->get<bool>();
}

void Read(const nlohmann::json& j, const char* key, std::string& out) {
    const auto* n = Find(j, key);
    if (!n)
        return;
    if (!n->is_string())
        Wrong(key, "a text");
    out = n->get<std::string>();
}

} // namespace idlerig::json_values
