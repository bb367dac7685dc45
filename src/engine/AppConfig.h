#pragma once
// The game's JSON configuration (environments with base address and client credentials, build
// settings, the save pass phrase). Found by FindPath: the --config argument, else the environment
// variable IDLERIG_CONFIG, else config/idlerig.json of the resource folder (AppPaths). Load errors and
// missing keys throw AppConfigError with the file and the key in the message (never the values). Values of
// secret keys (names holding "secret", "pass", "token", "password", "client_id" or "key") are
// registered with the log's masking when loaded.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace idlerig {

class AppConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AppConfig {
public:
    static std::filesystem::path FindPath(int argc = 0, const char* const* argv = nullptr);
    static AppConfig Load(const std::filesystem::path& file);
    static AppConfig FromJson(const nlohmann::json& root, std::string source = "<memory>");

    AppConfig(AppConfig&&) noexcept;
    AppConfig& operator=(AppConfig&&) noexcept;
    ~AppConfig();

    const nlohmann::json& Root() const;
    const std::string& Source() const { return _source; }

    // Keys are JSON pointers, e.g. "/environments/LocalHost/base_address".
    bool Has(std::string_view pointer) const;
    const nlohmann::json& At(std::string_view pointer) const; // throws AppConfigError if missing
    std::string GetString(std::string_view pointer) const;    // throws if missing or not a text
    std::int64_t GetInt(std::string_view pointer) const;
    bool GetBool(std::string_view pointer) const;
    std::string GetString(std::string_view pointer, std::string fallback) const; // fallback if missing

private:
    AppConfig(std::unique_ptr<nlohmann::json> root, std::string source);
    std::unique_ptr<nlohmann::json> _root;
    std::string _source;
};

} // namespace idlerig
