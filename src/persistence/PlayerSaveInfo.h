#pragma once

// The save record of one game state (the main game or one contest). The field names are the JSON
// keys of the local save file and of the server's state reply. Amounts are (coefficient,
// magnitude) pairs with the coefficient narrowed to a 32-bit float. Held by std::shared_ptr:
// PlayerData keeps the current one and the save manager writes it; main thread only.

#include "mining/MinerSaveInfo.h"
#include "persistence/AvailableBoosterResponse.h"
#include "persistence/JsonValues.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace idlerig {

struct PlayerSaveInfo {
    // More entries in either list than any game holds make a record unreadable (it has ten lines
    // and a handful of owned items).
    static constexpr std::size_t MaxListEntries = 1000;

    float btc_coof = 0.0F;
    std::int32_t btc_magnitude = 0;
    float usd_coof = 0.0F;
    std::int32_t usd_magnitude = 0;
    float investors_coof = 0.0F;
    std::int32_t investors_magnitude = 0;
    float lifetime_btc_coof = 0.0F; // BTC mined in all runs of this state
    std::int32_t lifetime_btc_magnitude = 0;
    float leaderboard_btc_coof = 0.0F; // BTC mined in this run (the contest score)
    std::int32_t leaderboard_btc_magnitude = 0;
    std::int32_t event_id = 0;          // 0 or less: the main game; otherwise the contest's id
    std::int64_t file_updated_time = 0; // server seconds of the last save
    std::vector<std::shared_ptr<MinerSaveInfo>> miners; // one per line with a saved state
    std::optional<std::vector<std::shared_ptr<AvailableBoosterResponse>>> available_boosters; // owned items

    // "default" when event_id <= 0, otherwise event_id in decimal. Names the file and server address.
    std::string CurrentStateName() const;

    // Every key in field order; a miner's prestige is not written, absent boosters are null.
    nlohmann::ordered_json ToJsonValue() const;
    std::string ToJson() const; // compact text of ToJsonValue()

    // Keys that are missing or null leave their fields at 0, false or absent; unknown keys are
    // ignored. Throws SaveFormatError for text that is not JSON or a value of the wrong kind.
    static std::shared_ptr<PlayerSaveInfo> FromJsonValue(const nlohmann::json& j);
    static std::shared_ptr<PlayerSaveInfo> FromJson(std::string_view text);
};

// A miner record's keys in file order: miner_type, is_active, rig_count, level, is_auto,
// started_at, position, lastSaveTime.
nlohmann::ordered_json MinerSaveInfoToJson(const MinerSaveInfo& miner);
std::shared_ptr<MinerSaveInfo> MinerSaveInfoFromJson(const nlohmann::json& j);

} // namespace idlerig
