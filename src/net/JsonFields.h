#pragma once
// Strict, forgiving-about-absence readers for reply messages: a missing key (or a JSON null)
// leaves the field as it is, a key not read is ignored, and a value of the wrong kind throws
// MessageFormatError naming the key. Integers must be whole numbers in range of their type.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace idlerig {

class MessageFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json_fields {

// The value of a JSON node as the given type; throws MessageFormatError (with `what`) on a mismatch.
std::int32_t AsInt32(const nlohmann::json& node, const char* what);
std::int64_t AsInt64(const nlohmann::json& node, const char* what);
float AsFloat(const nlohmann::json& node, const char* what);
double AsDouble(const nlohmann::json& node, const char* what);
bool AsBool(const nlohmann::json& node, const char* what);
std::string AsString(const nlohmann::json& node, const char* what);
void RequireObject(const nlohmann::json& node, const char* what);

// The node under `key`, or null when the key is absent or null.
const nlohmann::json* Find(const nlohmann::json& object, const char* key);

inline void Read(const nlohmann::json& j, const char* key, std::int32_t& out) {
    if (auto* n = Find(j, key))
        out = AsInt32(*n, key);
}
inline void Read(const nlohmann::json& j, const char* key, std::int64_t& out) {
    if (auto* n = Find(j, key))
        out = AsInt64(*n, key);
}
inline void Read(const nlohmann::json& j, const char* key, float& out) {
    if (auto* n = Find(j, key))
        out = AsFloat(*n, key);
}
inline void Read(const nlohmann::json& j, const char* key, double& out) {
    if (auto* n = Find(j, key))
        out = AsDouble(*n, key);
}
inline void Read(const nlohmann::json& j, const char* key, bool& out) {
    if (auto* n = Find(j, key))
        out = AsBool(*n, key);
}
inline void Read(const nlohmann::json& j, const char* key, std::string& out) {
    if (auto* n = Find(j, key))
        out = AsString(*n, key);
}

// A record type R provides `void ReadMessage(const nlohmann::json& object, R& out)` found by ADL.
template <typename R> std::shared_ptr<R> ReadRecord(const nlohmann::json& node, const char* what) {
    RequireObject(node, what);
    auto record = std::make_shared<R>();
    ReadMessage(node, *record);
    return record;
}

template <typename R> void Read(const nlohmann::json& j, const char* key, std::shared_ptr<R>& out) {
    if (auto* n = Find(j, key))
        out = ReadRecord<R>(*n, key);
}

template <typename R>
void Read(const nlohmann::json& j, const char* key, std::vector<std::shared_ptr<R>>& out) {
    auto* n = Find(j, key);
    if (!n)
        return;
    if (!n->is_array())
        throw MessageFormatError(std::string("'") + key + "' is not a list");
    out.clear();
    out.reserve(n->size());
    for (auto& item : *n)
        out.push_back(ReadRecord<R>(item, key));
}

} // namespace json_fields
} // namespace idlerig
