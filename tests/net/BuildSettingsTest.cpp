/*
 * Checks how build settings are put together from the repository's JSON configuration and a lookup
 * function that plays the part of the process environment. Tests hand Load a lookup backed by a
 * map, so the variables of the machine cannot affect the result, and then compare the chosen
 * environment and the addresses built from it. The error cases look for a fragment of the
 * exception text that points at the offending setting. The last test goes through the process-wide
 * accessor instead and expects the loaded configuration first, so it relies on nothing having
 * installed other settings earlier in the same process.
 */
#include "net/BuildSettings.h"
#include "TestPaths.h"
#include "net/BuildSettingsSO.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace idlerig::testing {
namespace {

nlohmann::json RepoConfig() {
    // If the file cannot be opened, parse sees an empty stream and throws, so the calling test
    // fails instead of going on with an empty configuration.
    std::ifstream in(std::string(idlerig::SourceDir()) + "/config/idlerig.json");
    return nlohmann::json::parse(in);
}

EnvironmentLookup Variables(std::map<std::string, std::string> values) {
    // The closure owns the map, so the lookup stays usable after the caller's temporary is gone.
    // An absent name gives nullopt, which keeps "not set" apart from a variable set to empty text.
    return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end())
            return std::nullopt;
        return it->second;
    };
}

TEST(BuildSettings, RepositoryConfigurationIsTheLocalServer) {
    auto settings = BuildSettings::Load(RepoConfig(), Variables({}));
    EXPECT_TRUE(settings.isTestMode);
    EXPECT_EQ(settings.environment, EnvironmentType::LocalHost);
    const auto& env = settings.environmentSettings;
    EXPECT_EQ(env.CrudEndpoint(), "http://127.0.0.1:3000/api/v2");
    EXPECT_EQ(env.client_id.size(), 43U);
    EXPECT_EQ(env.client_secret.size(), 43U);
    EXPECT_EQ(env.SpotPriceUrl(), "http://127.0.0.1:3000/v2/prices/BTC-USD/sell/");
    EXPECT_EQ(env.HistoryPriceUrl(), "http://127.0.0.1:3000/products/BTC-USD/candles");
    EXPECT_EQ(env.PrivacyPolicyUrl(), "http://127.0.0.1:3000/pages/privacy_policy");
    EXPECT_FALSE(settings.versionInfo.empty());
    // A build from a git checkout carries the short hash of its revision; only a build from a tree
    // without git history says "unknown".
    if (std::filesystem::exists(std::filesystem::path(idlerig::SourceDir()) / ".git")) {
        EXPECT_GE(settings.commitShortHash.size(), 4U) << settings.commitShortHash;
        EXPECT_LE(settings.commitShortHash.size(), 40U) << settings.commitShortHash;
        // npos means that no character falls outside the lowercase hex digits; the word "unknown"
        // would be caught here.
        EXPECT_EQ(settings.commitShortHash.find_first_not_of("0123456789abcdef"), std::string::npos)
            << settings.commitShortHash;
    } else {
        EXPECT_EQ(settings.commitShortHash, "unknown");
    }
    // The time differs from build to build, so only its length of 19 characters is compared.
    EXPECT_EQ(settings.buildTime.size(), std::string("2024-01-01 00:00:00").size());
}

TEST(BuildSettings, OtherEnvironmentsComeFromOutsideTheRepository) {
    auto file = std::filesystem::temp_directory_path() / "idlerig_net_environments.json";
    {
        // The inner scope closes the stream, which flushes the text to disk before Load opens the
        // file.
        std::ofstream out(file);
        out << R"({"environments":{"Prod":{"base_address":"https://game.example/","client_id":"file-id",
                  "price_api_host":"https://api.coinbase.com","exchange_api_host":"https://api.exchange.coinbase.com"}}})";
    }
    auto settings =
        BuildSettings::Load(RepoConfig(), Variables({{"IDLERIG_ENVIRONMENT", "Prod"},
                                                     {"IDLERIG_ENVIRONMENTS_FILE", file.string()},
                                                     {"IDLERIG_PROD_CLIENT_ID", "variable-id"},
                                                     {"IDLERIG_PROD_CLIENT_SECRET", "variable-secret"}}));
    EXPECT_EQ(settings.environment, EnvironmentType::Prod);
    // The file gives this address with a trailing slash and the loaded value has none, so paths
    // can be appended without doubling it.
    EXPECT_EQ(settings.environmentSettings.base_address, "https://game.example");
    EXPECT_EQ(settings.environmentSettings.client_id, "variable-id"); // variables win over the file
    EXPECT_EQ(settings.environmentSettings.client_secret, "variable-secret");
    EXPECT_EQ(settings.environmentSettings.HistoryPriceUrl(),
              "https://api.exchange.coinbase.com/products/BTC-USD/candles");
    std::filesystem::remove(file);
}

TEST(BuildSettings, MissingOrUnsafeSettingsAreClearErrors) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> variables;
        const char* message; // part of the error
    };
    // Complete except for the client secret, so the first case fails for that one reason and the
    // others can build on it.
    const std::map<std::string, std::string> dev = {{"IDLERIG_ENVIRONMENT", "Dev"},
                                                    {"IDLERIG_DEV_BASE_ADDRESS", "https://dev.example"},
                                                    {"IDLERIG_DEV_CLIENT_ID", "id"},
                                                    {"IDLERIG_DEV_PRICE_API_HOST", "https://p"},
                                                    {"IDLERIG_DEV_EXCHANGE_API_HOST", "https://e"}};
    auto with = [&](std::map<std::string, std::string> extra) {
        auto v = dev;
        for (auto& [k, value] : extra)
            v[k] = value;
        return v;
    };
    const Case cases[] = {
        {"no secret", dev, "IDLERIG_DEV_CLIENT_SECRET"},
        {"plain http",
         with({{"IDLERIG_DEV_CLIENT_SECRET", "s3cr3t-value"}, {"IDLERIG_DEV_BASE_ADDRESS", "http://dev"}}),
         "https://"},
        {"unknown environment", {{"IDLERIG_ENVIRONMENT", "Staging"}}, "LocalHost, Dev, Stage or Prod"},
        {"missing file",
         {{"IDLERIG_ENVIRONMENTS_FILE", "/nonexistent/env.json"}},
         "IDLERIG_ENVIRONMENTS_FILE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            BuildSettings::Load(RepoConfig(), Variables(c.variables));
            // Reached only when Load did not throw. It records the failure and lets the loop go on
            // to the remaining cases.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // Error text must not repeat the secret. Only the "plain http" case supplies this
            // value, so that is where the check bites.
            EXPECT_EQ(std::string(e.what()).find("s3cr3t-value"), std::string::npos);
        }
    }
    EXPECT_THROW(BuildSettings::Load(nlohmann::json::object(), Variables({})), std::runtime_error);
}

TEST(BuildSettings, StaticAccessLoadsTheGameConfigurationOnce) {
    EXPECT_EQ(BuildSettingsSO::Environment(), EnvironmentType::LocalHost);
    EXPECT_TRUE(BuildSettingsSO::IsTestMode());
    // A copy is edited here; the static accessors see the change only after Install.
    auto settings = BuildSettingsSO::Instance().BuildSettings;
    settings.isTestMode = false;
    BuildSettingsSO::Install(settings);
    EXPECT_FALSE(BuildSettingsSO::IsTestMode());
}

} // namespace
} // namespace idlerig::testing
