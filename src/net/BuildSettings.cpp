/*
 * Turns the JSON configuration, an optional outside file and environment variables into one
 * checked BuildSettings value. Load first settles which environment is meant, then gathers that
 * environment's texts into a single JSON object, source after source, and only at the end demands
 * that the needed keys are present. A key may therefore be missing from one source as long as
 * another supplies it. Problems are reported as std::runtime_error, so a caller never receives
 * partly filled settings.
 */
#include "net/BuildSettings.h"

#include "net/BuildInfo.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace idlerig {
namespace {

// The position of a name is the numeric value of its EnvironmentType member; both conversions
// below index by it, so the order must follow the enum.
constexpr std::array<std::string_view, 4> kEnvironmentNames{"LocalHost", "Dev", "Stage", "Prod"};

// The cast to unsigned char matters: std::toupper is undefined for negative values, which a plain
// char can hold.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// An unset variable and one set to an empty text both come back as "".
std::string Env(const char* name) {
    auto value = ProcessEnvironment(name);
    return value.value_or("");
}

// One environment's keys as a flat object of texts, sources merged key by key.
void MergeEnvironment(nlohmann::json& into, const nlohmann::json& from, const std::string& where) {
    // Throws at the first wrong value; the keys copied before it stay in the target, which Load
    // abandons when the exception leaves it.
    if (!from.is_object())
        throw std::runtime_error(where + " should be an object");
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (!it.value().is_string())
            throw std::runtime_error(where + "." + it.key() + " should be a text");
        // Overwrites what an earlier source stored, even with an empty text, which RequireKey then
        // refuses. Empty environment variables, in contrast, are skipped in Load.
        into[it.key()] = it.value();
    }
}

// Expects the merged values to be texts, as get<std::string> throws a JSON type error on others;
// MergeEnvironment and the variable loop in Load see to that. The variable name serves only the
// error message.
std::string RequireKey(const nlohmann::json& merged, const char* key, std::string_view environment,
                       const std::string& variable) {
    auto it = merged.find(key);
    if (it == merged.end() || it->get<std::string>().empty())
        throw std::runtime_error(
            "environment " + std::string(environment) + " has no " + key + ": set environments." +
            std::string(environment) + "." + key +
            " in the configuration, in the file named by IDLERIG_ENVIRONMENTS_FILE, or " + variable);
    return it->get<std::string>();
}

std::string WithoutTrailingSlash(std::string address) {
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

} // namespace

// A value outside the enum gives an empty view; a negative one becomes a huge index and fails the
// same test.
std::string_view EnvironmentTypeName(EnvironmentType type) {
    auto index = static_cast<std::size_t>(type);
    return index < kEnvironmentNames.size() ? kEnvironmentNames[index] : std::string_view{};
}

std::optional<EnvironmentType> ParseEnvironmentType(std::string_view name) {
    for (std::size_t i = 0; i < kEnvironmentNames.size(); ++i)
        if (name == kEnvironmentNames[i])
            return static_cast<EnvironmentType>(i);
    return std::nullopt;
}

// Keeps unset (none) apart from set but empty (""), leaving it to the caller to treat them alike.
std::optional<std::string> ProcessEnvironment(const std::string& name) {
    if (const char* value = std::getenv(name.c_str()))
        return std::string(value);
    return std::nullopt;
}

std::string BuildSettings::ShortProjectName() {
    return "idlerig";
}
// This and the getters below ask the process environment at each call and ignore the lookup that
// Load was given.
std::string BuildSettings::KeystoreFilePath() {
    return Env("IDLERIG_KEYSTORE_FILE");
}
std::string BuildSettings::KeystorePassword() {
    return Env("IDLERIG_KEYSTORE_PASSWORD");
}
std::string BuildSettings::KeyAliasName() {
    return Env("IDLERIG_KEY_ALIAS_NAME");
}
std::string BuildSettings::KeyAliasPassword() {
    return Env("IDLERIG_KEY_ALIAS_PASSWORD");
}
std::string BuildSettings::BuildPath() {
    return Env("IDLERIG_BUILD_PATH");
}

// The lookup must hold a callable, since it is called without a check. Passing another one
// replaces the process environment for every variable read here.
BuildSettings BuildSettings::Load(const nlohmann::json& config, const EnvironmentLookup& lookup) {
    BuildSettings settings;
    settings.versionInfo = build_info::Version;
    settings.commitShortHash = build_info::CommitShortHash;
    settings.buildTime = build_info::BuildTime;

    // On a configuration that is not an object, find gives end(), so that case ends in this error
    // too.
    auto build = config.find("build");
    if (build == config.end() || !build->is_object())
        throw std::runtime_error("configuration has no \"build\" section");
    // A missing test_mode keeps the default false, while 1 or "true" is refused instead of
    // converted.
    if (auto it = build->find("test_mode"); it != build->end()) {
        if (!it->is_boolean())
            throw std::runtime_error("build.test_mode should be true or false");
        settings.isTestMode = it->get<bool>();
    }
    std::string environmentName;
    // A value that is not a text leaves the name empty; unless IDLERIG_ENVIRONMENT supplies one,
    // parsing fails below and the message shows "".
    if (auto it = build->find("environment"); it != build->end() && it->is_string())
        environmentName = it->get<std::string>();
    if (auto chosen = lookup("IDLERIG_ENVIRONMENT"); chosen && !chosen->empty())
        environmentName = *chosen;
    auto environment = ParseEnvironmentType(environmentName);
    if (!environment)
        throw std::runtime_error("build.environment should be LocalHost, Dev, Stage or Prod, not \"" +
                                 environmentName + "\"");
    // From here on environmentName is exactly one of the four known names, so it can serve as a
    // section key and as part of variable names.
    settings.environment = *environment;

    // Must start as an object, not null, because a chosen environment without any section goes
    // straight to the lookups by key. The merge order below sets the precedence.
    nlohmann::json merged = nlohmann::json::object();
    if (auto all = config.find("environments"); all != config.end() && all->is_object())
        if (auto own = all->find(environmentName); own != all->end())
            MergeEnvironment(merged, *own, "environments." + environmentName);

    if (auto file = lookup("IDLERIG_ENVIRONMENTS_FILE"); file && !file->empty()) {
        std::ifstream in(*file);
        if (!in)
            throw std::runtime_error("cannot read the environments file named by IDLERIG_ENVIRONMENTS_FILE");
        // With exceptions switched off, a syntax error yields a discarded value, so broken JSON
        // and a non-object root share one message.
        auto outside = nlohmann::json::parse(in, nullptr, false);
        if (outside.is_discarded() || !outside.is_object())
            throw std::runtime_error(
                "the environments file named by IDLERIG_ENVIRONMENTS_FILE is not a JSON object");
        if (auto all = outside.find("environments"); all != outside.end() && all->is_object())
            if (auto own = all->find(environmentName); own != all->end())
                MergeEnvironment(merged, *own, "environments file: environments." + environmentName);
    }

    // For Stage and client_id the prefix is "IDLERIG_STAGE_" and the full name
    // IDLERIG_STAGE_CLIENT_ID.
    const std::string prefix = "IDLERIG_" + Upper(environmentName) + "_";
    auto variable = [&](const char* key) { return prefix + Upper(key); };
    for (const char* key :
         {"base_address", "client_id", "client_secret", "price_api_host", "exchange_api_host"})
        if (auto value = lookup(variable(key)); value && !value->empty())
            merged[key] = *value;

    // The checks run after all sources are merged and stop at the first key that is missing or
    // empty.
    auto& env = settings.environmentSettings;
    env.base_address =
        WithoutTrailingSlash(RequireKey(merged, "base_address", environmentName, variable("base_address")));
    env.client_id = RequireKey(merged, "client_id", environmentName, variable("client_id"));
    env.client_secret = RequireKey(merged, "client_secret", environmentName, variable("client_secret"));
    env.price_api_host = WithoutTrailingSlash(
        RequireKey(merged, "price_api_host", environmentName, variable("price_api_host")));
    env.exchange_api_host = WithoutTrailingSlash(
        RequireKey(merged, "exchange_api_host", environmentName, variable("exchange_api_host")));

    // Only the development server on this machine is spoken to in the clear: the other
    // environments carry the client secret and bearer tokens and must use HTTPS.
    if (settings.environment != EnvironmentType::LocalHost && env.base_address.rfind("https://", 0) != 0)
        throw std::runtime_error("environment " + environmentName + " needs an https:// base_address");
    return settings;
}

} // namespace idlerig
