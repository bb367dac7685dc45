#pragma once
// The build's settings: test mode, the server environment with its addresses and client
// credentials, and the build's identification (version, commit, build time, filled in when the
// library is built). Read once from the game's JSON configuration; values for environments that
// the repository does not carry come from outside it:
//   - a JSON file named by IDLERIG_ENVIRONMENTS_FILE: {"environments": {"Prod": {...}}};
//   - environment variables IDLERIG_<ENV>_BASE_ADDRESS, _CLIENT_ID, _CLIENT_SECRET,
//     _PRICE_API_HOST, _EXCHANGE_API_HOST (ENV upper-case: LOCALHOST, DEV, STAGE, PROD);
//   - IDLERIG_ENVIRONMENT chooses the environment over build.environment.
// Later sources win key by key. The client secret is never logged. Plain values.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace idlerig {

enum class EnvironmentType : std::int32_t {
    LocalHost = 0,
    Dev = 1,
    Stage = 2,
    Prod = 3,
};

std::string_view EnvironmentTypeName(EnvironmentType type);
// Exact member name; none for any other text.
std::optional<EnvironmentType> ParseEnvironmentType(std::string_view name);

// Where one environment's servers are and how the game identifies itself to its game server.
struct EnvironmentSettings {
    std::string base_address;      // "http://127.0.0.1:3000": scheme, host, port; no trailing '/'
    std::string client_id;         // client credentials of the game server
    std::string client_secret;     // never logged
    std::string price_api_host;    // spot price host, e.g. "https://api.coinbase.com"
    std::string exchange_api_host; // daily candles host, e.g. "https://api.exchange.coinbase.com"

    std::string MainEndpoint() const { return base_address; }
    std::string CrudEndpoint() const { return base_address + "/api/v2"; }
    std::string PrivacyPolicyUrl() const { return base_address + "/pages/privacy_policy"; }
    std::string TermsOfUseUrl() const { return base_address + "/pages/terms"; }
    std::string LicencesUrl() const { return base_address + "/pages/licenses"; }
    std::string SpotPriceUrl() const { return price_api_host + "/v2/prices/BTC-USD/sell/"; }
    std::string HistoryPriceUrl() const { return exchange_api_host + "/products/BTC-USD/candles"; }
};

// Looks up an environment variable; the default reads the process environment.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;
std::optional<std::string> ProcessEnvironment(const std::string& name);

struct BuildSettings {
    bool isTestMode = false;
    EnvironmentType environment = EnvironmentType::LocalHost;
    std::string versionInfo;                 // project version, e.g. "0.1.0"
    std::string commitShortHash;             // source revision the library was built from
    std::string buildTime;                   // UTC time the library's build information was made
    EnvironmentSettings environmentSettings; // of `environment`

    // Values for the build tooling (signing and output), read from IDLERIG_* environment
    // variables when asked; the game never reads them.
    static std::string ShortProjectName();
    static std::string KeystoreFilePath();
    static std::string KeystorePassword();
    static std::string KeyAliasName();
    static std::string KeyAliasPassword();
    static std::string BuildPath();

    // Reads the "build" and "environments" sections of `config`; throws std::runtime_error naming
    // the missing or wrong setting.
    static BuildSettings Load(const nlohmann::json& config,
                              const EnvironmentLookup& lookup = ProcessEnvironment);
};

} // namespace idlerig
