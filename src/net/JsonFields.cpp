/*
 * Turns single JSON nodes into C++ values for the templates in the header, which look a key up
 * with Find and pass the node on to the matching converter. Each converter checks the node's kind
 * before taking the value, so a wrong kind ends in MessageFormatError and not in the JSON
 * library's own exception.
 */
#include "net/JsonFields.h"

#include <cmath>
#include <limits>

namespace idlerig::json_fields {
namespace {

[[noreturn]] void Mismatch(const char* what, const char* expected, const nlohmann::json& node) {
    throw MessageFormatError(std::string("'") + what + "' should be " + expected + ", not " +
                             node.type_name());
}

template <typename I> I AsInteger(const nlohmann::json& node, const char* what, const char* expected) {
    if (node.is_number_integer()) {
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // form is compared in its own type. For 32 bits, 2147483648 is out of range here instead
        // of wrapping to a negative number.
        if (node.is_number_unsigned()) {
            auto v = node.get<std::uint64_t>();
            if (v <= static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
                return static_cast<I>(v);
        } else {
            auto v = node.get<std::int64_t>();
            if (v >= std::numeric_limits<I>::min() && v <= std::numeric_limits<I>::max())
                return static_cast<I>(v);
        }
        throw MessageFormatError(std::string("'") + what + "' is out of range of " + expected);
    }
    if (node.is_number_float()) {
        // Whole numbers written with a fraction part (3.0) are accepted.
        double v = node.get<double>();
        // The upper bound is the negated minimum, exactly 2^31 or 2^63, with a strict comparison.
        // The 64-bit maximum has no exact double and would round up to 2^63, letting through a
        // value the cast cannot hold. So 3.0 gives 3, while 3.5 falls through to Mismatch.
        if (std::isfinite(v) && v == std::trunc(v) &&
            v >= static_cast<double>(std::numeric_limits<I>::min()) &&
            v < -static_cast<double>(std::numeric_limits<I>::min()))
            return static_cast<I>(v);
    }
    Mismatch(what, expected, node);
}

} // namespace

std::int32_t AsInt32(const nlohmann::json& node, const char* what) {
    return AsInteger<std::int32_t>(node, what, "a 32-bit integer");
}

std::int64_t AsInt64(const nlohmann::json& node, const char* what) {
    return AsInteger<std::int64_t>(node, what, "a 64-bit integer");
}

float AsFloat(const nlohmann::json& node, const char* what) {
    if (!node.is_number())
        Mismatch(what, "a number", node);
    return static_cast<float>(node.get<double>());
}

double AsDouble(const nlohmann::json& node, const char* what) {
    if (!node.is_number())
        Mismatch(what, "a number", node);
    return node.get<double>();
}

bool AsBool(const nlohmann::json& node, const char* what) {
    if (!node.is_boolean())
        Mismatch(what, "true or false", node);
    return node.get<bool>();
}

std::string AsString(const nlohmann::json& node, const char* what) {
    if (!node.is_string())
        Mismatch(what, "a text", node);
    return node.get<std::string>();
}

void RequireObject(const nlohmann::json& node, const char* what) {
    if (!node.is_object())
        Mismatch(what, "an object", node);
}

const nlohmann::json* Find(const nlohmann::json& object, const char* key) {
    // On a node that is not an object, find returns end, so the key counts as absent. The returned
    // pointer refers into `object` and is valid only while that document lives unchanged.
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

} // namespace idlerig::json_fields
