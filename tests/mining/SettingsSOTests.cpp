/*
 * Checks how the mining settings are read: the shipped asset must load with values that rise from
 * line to line, and bad input must end in a SettingsError that says where the problem is. The
 * rejection test takes the shipped JSON, spoils one place, turns it back into text and parses
 * that, so it relies on the shipped asset being valid.
 */
#include "mining/SettingsSO.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

namespace idlerig {
namespace {

using nlohmann::json;

// Each call reads the file afresh, so changes to one result never reach another. If the file
// cannot be opened, json::parse throws and the test fails.
json ShippedJson() {
    std::ifstream in(SettingsSO::DefaultAssetPath());
    return json::parse(in);
}

TEST(SettingsSO, ShippedAssetLoadsWithTenLinesThatEachCostAndEarnMore) {
    SettingsSO settings = SettingsSO::Load(SettingsSO::DefaultAssetPath());
    ASSERT_TRUE(settings.coreProtoSettings);
    EXPECT_GT(settings.coreProtoSettings->upgradeBaseNumber, 1.0);
    // Stops the test on a wrong count, because the loop below uses the same index for
    // AllMinerTypes.
    ASSERT_EQ(settings.miners.size(), AllMinerTypes.size());
    for (std::size_t i = 0; i < settings.miners.size(); ++i) {
        const auto& line = settings.miners[i];
        EXPECT_EQ(line.name, AllMinerTypes[i]);
        EXPECT_GT(line.rigCostMultiplier, 1.0);
        EXPECT_GT(line.basePeriod, 0.0);
        if (i == 0)
            continue;
        const auto& previous = settings.miners[i - 1];
        EXPECT_GT(line.rigBaseCost, previous.rigBaseCost) << i;
        // Compares earnings per second, since a higher revenue per period can still earn less over
        // a longer period: 10 BTC in 10 s is less than 2 BTC in 1 s.
        EXPECT_GT(line.initialRevenue / line.basePeriod, previous.initialRevenue / previous.basePeriod) << i;
        EXPECT_GT(line.botCostBtc, previous.botCostBtc) << i;
        EXPECT_GT(line.upgradeBaseCost, previous.upgradeBaseCost) << i;
    }
}

TEST(SettingsSO, InvalidAssetFailsNamingTheField) {
    struct Case {
        const char* expected;
        std::function<void(json&)> spoil;
    };
    // The bounds differ by field: basePeriod and upgradeBaseNumber refuse 0, rigCostMultiplier
    // refuses exactly 1, and prestigeCoef must only not be negative.
    const Case cases[] = {
        {"miners[3].basePeriod: must be above 0", [](json& j) { j["miners"][3]["basePeriod"] = 0; }},
        {"miners[0].basePeriod: must be above 0", [](json& j) { j["miners"][0]["basePeriod"] = -2.5; }},
        {"miners[2].rigCostMultiplier: must be above 1",
         [](json& j) { j["miners"][2]["rigCostMultiplier"] = 1; }},
        {"miners[5].initialRevenue: missing", [](json& j) { j["miners"][5].erase("initialRevenue"); }},
        {"miners[1].rigBaseCost: must be a number", [](json& j) { j["miners"][1]["rigBaseCost"] = "cheap"; }},
        {"miners[9].name: \"Dogecoin\" is not a currency line",
         [](json& j) { j["miners"][9]["name"] = "Dogecoin"; }},
        {"miners[4].name: \"Junkcoin\" appears twice", [](json& j) { j["miners"][4]["name"] = "Junkcoin"; }},
        {"miners: must hold 10 lines", [](json& j) { j["miners"].erase(9); }},
        {"miners: must be a list", [](json& j) { j["miners"] = json::object(); }},
        {"coreProtoSettings: missing", [](json& j) { j.erase("coreProtoSettings"); }},
        {"coreProtoSettings.upgradeBaseNumber: must be above 0",
         [](json& j) { j["coreProtoSettings"]["upgradeBaseNumber"] = 0; }},
        {"coreProtoSettings.prestigeCoef: must be at least 0",
         [](json& j) { j["coreProtoSettings"]["prestigeCoef"] = -0.1; }},
        {"coreProtoSettings.initialAmount: must be a whole number",
         [](json& j) { j["coreProtoSettings"]["initialAmount"] = 1.5; }},
        {"miners[7].currencyIcon: must be a non-empty text",
         [](json& j) { j["miners"][7]["currencyIcon"] = ""; }},
    };
    for (const auto& c : cases) {
        json j = ShippedJson();
        c.spoil(j);
        try {
            SettingsSO::Parse(j.dump(), "test");
            ADD_FAILURE() << "accepted: " << c.expected;
        } catch (const SettingsError& error) {
            // Only a part of the message is compared, so other text such as the source name may
            // surround it. An exception of another type is not caught here and fails the test.
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
        }
    }
}

TEST(SettingsSO, UnreadableOrMalformedFileIsAClearError) {
    EXPECT_THROW(SettingsSO::Load("/nonexistent/mining/settings.json"), SettingsError);
    try {
        // The list is never closed, so the text already fails as JSON. The second argument is the
        // name that the message must start its complaint with.
        SettingsSO::Parse("{\"miners\": [", "broken.json");
        ADD_FAILURE();
    } catch (const SettingsError& error) {
        EXPECT_NE(std::string(error.what()).find("broken.json: not valid JSON"), std::string::npos);
    }
}

} // namespace
} // namespace idlerig
