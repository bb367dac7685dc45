#pragma once
// The designer's settings of the mining economy: the global CoreProtoSettings and one
// MinerSettings per line, in the order of the lines on screen and in saves. Read once at start
// from a JSON asset (assets/mining/settings.json); a missing or invalid asset fails the start with
// a SettingsError naming the field. All money values are BTC, all periods seconds.

#include "mining/MinerType.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace idlerig {

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SettingsSO {
    struct CoreProtoSettings {
        std::int32_t initialAmount = 0; // designer value, not read by the game
        double prestigeCoef = 0.0;      // profit factor added per investor
        double upgradeBaseNumber = 1.0; // profit multiplier per upgrade level (> 0)
    };

    struct MinerSettings {
        MinerType name = MinerType::Junkcoin;
        double initialRevenue = 0.0;    // BTC per rig per period before multipliers
        double basePeriod = 1.0;        // seconds of one period before milestones and coefficients (> 0)
        double rigCostMultiplier = 1.1; // rig k (from 0) costs rigBaseCost * rigCostMultiplier^k (> 1)
        double rigBaseCost = 0.0;       // BTC price of the first rig
        std::string currencyIcon;       // name of the currency icon in the art assets
        double upgradeBaseCost = 0.0;   // BTC price of the first upgrade
        double botCostBtc = 0.0;        // BTC price of the bot
    };

    std::shared_ptr<const CoreProtoSettings> coreProtoSettings;
    std::vector<MinerSettings> miners;

    // Parses and validates the settings text; throws SettingsError naming the offending field
    // (for example "miners[3].basePeriod: must be above 0"). `source` prefixes the message.
    static SettingsSO Parse(std::string_view jsonText, std::string_view source = "mining settings");
    // Reads and parses a settings file; a missing or unreadable file is a SettingsError too.
    static SettingsSO Load(const std::filesystem::path& path);
    // The asset shipped with the game: assets/mining/settings.json of the resource folder (AppPaths).
    static std::filesystem::path DefaultAssetPath();
};

using CoreProtoSettings = SettingsSO::CoreProtoSettings;
using MinerSettings = SettingsSO::MinerSettings;

} // namespace idlerig
