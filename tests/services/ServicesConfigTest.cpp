/*
 * Checks the loaders of the service settings, first on the shipped configuration and then on a
 * small valid document in which one value at a time is spoiled. A refusal must name the key's path
 * but never show the value, since such a message may end up in a log.
 */
#include "services/ServicesConfig.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace idlerig {
namespace {

// The raw string is split so that the SDK key can be built: 80 letters plus 6 further characters
// make 86.
nlohmann::json Valid() {
    return nlohmann::json::parse(R"({
      "build": {"environment": "LocalHost"},
      "environments": {"LocalHost": {}},
      "applovin": {"sdk_key": ")" +
                                 std::string(80, 'a') + R"(-_AZ09", "ad_unit_id": "0123456789abcdef"},
      "devtodev": {"application_id": "01724545-2f2f-4d0c-832a-61e6135b970b", "secret": "BJqqo25HZQnPmnAbUL6PheX1fJ2uqE3n"}
    })");
}

TEST(ServicesConfigTest, ReadsTheShippedConfiguration) {
    const auto config = AppConfig::Load(std::filesystem::path(idlerig::SourceDir()) / "config/idlerig.json");
    EXPECT_EQ(LoadApplovinSettings(config).adUnitId.size(), 16u);
    EXPECT_EQ(LoadDevToDevSettings(config).applicationId.size(), 36u);
    // The store simulator signs with a key file of its own: the game's configuration holds none.
    EXPECT_FALSE(config.Has("/environments/LocalHost/store_receipt_key"));
}

TEST(ServicesConfigTest, RejectsValuesOfTheWrongFormWithoutShowingThem) {
    // The two SDK keys miss on one point each: 85 characters is one too few, while 85 plus "+" has
    // the right length but a wrong character.
    const std::pair<const char*, std::string> cases[] = {
        {"/applovin/sdk_key", std::string(85, 'a')},
        {"/applovin/sdk_key", std::string(85, 'a') + "+"},
        {"/applovin/ad_unit_id", "0123456789ABCDEF"},
        {"/devtodev/application_id", "01724545-2f2f-4d0c-832a_61e6135b970b"},
        {"/devtodev/secret", "short-secret-value"},
    };
    for (const auto& [pointer, value] : cases) {
        // A fresh copy per case, so that an earlier spoiled value cannot cause the refusal.
        auto root = Valid();
        root[nlohmann::json::json_pointer(pointer)] = value;
        const auto config = AppConfig::FromJson(root);
        try {
            (void)LoadApplovinSettings(config);
            (void)LoadDevToDevSettings(config);
            ADD_FAILURE() << pointer << " accepted";
        } catch (const AppConfigError& e) {
            EXPECT_NE(std::string(e.what()).find(pointer), std::string::npos) << e.what();
            // Searching for an empty string succeeds at position 0, so an empty value would look
            // as if it had been shown.
            if (!value.empty()) {
                EXPECT_EQ(std::string(e.what()).find(value), std::string::npos) << e.what();
            }
        }
    }
    // The unspoiled document loads, so the refusals above come from the replaced values.
    const auto config = AppConfig::FromJson(Valid());
    EXPECT_EQ(LoadApplovinSettings(config).adUnitId, "0123456789abcdef");
}

} // namespace
} // namespace idlerig
