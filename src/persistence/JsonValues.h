#pragma once

// Readers and writers of single JSON values for the save record and its parts. Reading is
// forgiving about absence (a missing key or a null leaves the field as it was) and strict about
// kind: a value of the wrong kind throws SaveFormatError naming the key. Floats are written as
// the shortest decimal text that reads back as the same 32-bit float.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace idlerig {

class SaveFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json_values {

// The JSON number to write for a 32-bit float: the double nearest its shortest decimal text.
double FloatToJson(float value);

// The node under key, or nullptr when the key is missing or null. Throws when j is not an object.
const nlohmann::json* Find(const nlohmann::json& j, const char* key);

void Read(const nlohmann::json& j, const char* key, float& out);
void Read(const nlohmann::json& j, const char* key, std::int32_t& out);
void Read(const nlohmann::json& j, const char* key, std::int64_t& out);
void Read(const nlohmann::json& j, const char* key, bool& out);
void Read(const nlohmann::json& j, const char* key, std::string& out);

} // namespace json_values
} // namespace idlerig
