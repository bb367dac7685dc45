/*
 * Reads JSON into a tree it owns and answers typed look-ups by key path. Both ways of building a
 * configuration register the secret values with the log before the caller gets the object. The
 * typed getters go through At, which throws for a missing key, and then check the JSON type, so a
 * value of another type is refused, not converted.
 */
#include "engine/AppConfig.h"

#include "engine/AtomicFile.h"

#include "engine/AppPaths.h"
#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace idlerig {

namespace {

// Matches anywhere in the name and in any letter case: "Client_ID" is lowered to "client_id" and
// matches, and "keyboard" matches through "key".
bool IsSecretKey(std::string key) {
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* word : {"secret", "pass", "token", "password", "client_id", "key"})
        if (key.find(word) != std::string::npos)
            return true;
    return false;
}

void RegisterSecrets(const nlohmann::json& node) {
    if (!node.is_object() && !node.is_array())
        return;
    for (auto it = node.begin(); it != node.end(); ++it) {
        // Array elements have no name and key() throws on them, so is_object() has to be tested
        // first.
        if (node.is_object() && it->is_string() && IsSecretKey(it.key()))
            Log::AddSecret(it->get<std::string>());
        RegisterSecrets(*it);
    }
}

nlohmann::json::json_pointer Pointer(std::string_view pointer, const std::string& source) {
    try {
        return nlohmann::json::json_pointer(std::string(pointer));
    } catch (const std::exception&) {
        throw AppConfigError(source + ": \"" + std::string(pointer) + "\" is not a key path (use /a/b)");
    }
}

} // namespace

AppConfig::AppConfig(std::unique_ptr<nlohmann::json> root, std::string source)
    : _root(std::move(root)), _source(std::move(source)) {}
// Defined here, where the JSON type is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete the tree.
AppConfig::AppConfig(AppConfig&&) noexcept = default;
AppConfig& AppConfig::operator=(AppConfig&&) noexcept = default;
AppConfig::~AppConfig() = default;

std::filesystem::path AppConfig::FindPath(int argc, const char* const* argv) {
    for (int i = 1; argv && i < argc; ++i) {
        std::string_view arg = argv[i];
        // A closing "--config" with no value after it is passed over, and the search goes on to
        // the environment variable.
        if (arg == "--config" && i + 1 < argc)
            return argv[i + 1];
        if (arg.starts_with("--config="))
            return std::string(arg.substr(9));
    }
    if (const char* env = std::getenv("IDLERIG_CONFIG"); env && *env)
        return env;
    return AppPaths::Resource("config/idlerig.json");
}

AppConfig AppConfig::Load(const std::filesystem::path& file) {
    // The configuration is a few KB; a file far longer is not read.
    auto text = AtomicFile::ReadAtMost(file, 16 * 1024 * 1024);
    if (!text)
        throw AppConfigError("configuration file " + file.string() + " cannot be opened: " + text.error);
    auto root = std::make_unique<nlohmann::json>();
    try {
        *root = nlohmann::json::parse(text.content);
    } catch (const nlohmann::json::exception& e) {
        throw AppConfigError("configuration file " + file.string() + " is not valid JSON: " + e.what());
    }
    if (!root->is_object())
        throw AppConfigError("configuration file " + file.string() + " does not hold a JSON object");
    RegisterSecrets(*root);
    return AppConfig(std::move(root), file.string());
}

AppConfig AppConfig::FromJson(const nlohmann::json& root, std::string source) {
    RegisterSecrets(root);
    return AppConfig(std::make_unique<nlohmann::json>(root), std::move(source));
}

const nlohmann::json& AppConfig::Root() const {
    return *_root;
}

bool AppConfig::Has(std::string_view pointer) const {
    return _root->contains(Pointer(pointer, _source));
}

const nlohmann::json& AppConfig::At(std::string_view pointer) const {
    auto p = Pointer(pointer, _source);
    // The const of this method does not reach through the pointer, so operator[] below would add a
    // null entry for a missing key. This check prevents that.
    if (!_root->contains(p))
        throw AppConfigError(_source + ": missing key " + std::string(pointer));
    return (*_root)[p];
}

std::string AppConfig::GetString(std::string_view pointer) const {
    auto& value = At(pointer);
    if (!value.is_string())
        throw AppConfigError(_source + ": key " + std::string(pointer) + " is not a text");
    return value.get<std::string>();
}

// The fallback covers only a missing key; a present one that is not a text still throws.
std::string AppConfig::GetString(std::string_view pointer, std::string fallback) const {
    return Has(pointer) ? GetString(pointer) : fallback;
}

// A number written with a fraction, such as 3.0, is refused even though its value is whole.
std::int64_t AppConfig::GetInt(std::string_view pointer) const {
    auto& value = At(pointer);
    if (!value.is_number_integer())
        throw AppConfigError(_source + ": key " + std::string(pointer) + " is not a whole number");
    return value.get<std::int64_t>();
}

bool AppConfig::GetBool(std::string_view pointer) const {
    auto& value = At(pointer);
    if (!value.is_boolean())
        throw AppConfigError(_source + ": key " + std::string(pointer) + " is not true or false");
    return value.get<bool>();
}

} // namespace idlerig
