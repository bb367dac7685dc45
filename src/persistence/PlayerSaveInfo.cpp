/*
 * Turns a game state's save record into JSON text and back. Writing goes from ToJson through
 * ToJsonValue to the miner and booster records; reading goes from FromJson through FromJsonValue
 * along the same path in reverse. Both directions name the keys by hand, so a field added to one
 * must be added to the other or it is lost on the next load. Input of the wrong shape ends in
 * SaveFormatError, and the half-filled record is discarded with it.
 */
#include "persistence/PlayerSaveInfo.h"

namespace idlerig {

using json_values::FloatToJson;
using json_values::Read;

// With event_id 0 the result is "default", with 42 it is "42"; SaveManager::NameTheState parses
// this form back into an id.
std::string PlayerSaveInfo::CurrentStateName() const {
    return event_id <= 0 ? std::string("default") : std::to_string(event_id);
}

// ordered_json keeps keys in the order they are first assigned, so the order of these lines is the
// order in the file.
nlohmann::ordered_json MinerSaveInfoToJson(const MinerSaveInfo& miner) {
    nlohmann::ordered_json j;
    j["miner_type"] = miner.miner_type;
    j["is_active"] = miner.is_active;
    j["rig_count"] = miner.rig_count;
    j["level"] = miner.level;
    j["is_auto"] = miner.is_auto;
    j["started_at"] = miner.started_at;
    j["position"] = miner.position;
    j["lastSaveTime"] = miner.lastSaveTime;
    return j;
}

std::shared_ptr<MinerSaveInfo> MinerSaveInfoFromJson(const nlohmann::json& j) {
    auto miner = std::make_shared<MinerSaveInfo>();
    Read(j, "miner_type", miner->miner_type);
    Read(j, "is_active", miner->is_active);
    Read(j, "rig_count", miner->rig_count);
    Read(j, "level", miner->level);
    Read(j, "is_auto", miner->is_auto);
    Read(j, "started_at", miner->started_at);
    Read(j, "position", miner->position);
    Read(j, "lastSaveTime", miner->lastSaveTime);
    return miner;
}

nlohmann::ordered_json PlayerSaveInfo::ToJsonValue() const {
    nlohmann::ordered_json j;
    j["btc_coof"] = FloatToJson(btc_coof);
    j["btc_magnitude"] = btc_magnitude;
    j["usd_coof"] = FloatToJson(usd_coof);
    j["usd_magnitude"] = usd_magnitude;
    j["investors_coof"] = FloatToJson(investors_coof);
    j["investors_magnitude"] = investors_magnitude;
    j["lifetime_btc_coof"] = FloatToJson(lifetime_btc_coof);
    j["lifetime_btc_magnitude"] = lifetime_btc_magnitude;
    j["leaderboard_btc_coof"] = FloatToJson(leaderboard_btc_coof);
    j["leaderboard_btc_magnitude"] = leaderboard_btc_magnitude;
    j["event_id"] = event_id;
    j["file_updated_time"] = file_updated_time;
    // Assigning an array first makes a record without miners write [] rather than null. The
    // reference points into j, whose members lie in a vector, so the list must be filled before
    // another key is added to j.
    auto& minerList = j["miners"] = nlohmann::ordered_json::array();
    for (const auto& miner : miners)
        if (miner)
            minerList.push_back(MinerSaveInfoToJson(*miner));
    // An absent list is written as null and an owned but empty one as [], which keeps the two
    // apart after a reload.
    if (available_boosters) {
        auto& boosterList = j["available_boosters"] = nlohmann::ordered_json::array();
        for (const auto& booster : *available_boosters)
            if (booster)
                boosterList.push_back(booster->ToJsonValue());
    } else {
        j["available_boosters"] = nullptr;
    }
    return j;
}

// dump() throws when a string is not valid UTF-8, so the text fields must hold valid UTF-8.
std::string PlayerSaveInfo::ToJson() const {
    return ToJsonValue().dump();
}

std::shared_ptr<PlayerSaveInfo> PlayerSaveInfo::FromJsonValue(const nlohmann::json& j) {
    if (!j.is_object())
        throw SaveFormatError("the save record is not a JSON object");
    auto info = std::make_shared<PlayerSaveInfo>();
    Read(j, "btc_coof", info->btc_coof);
    Read(j, "btc_magnitude", info->btc_magnitude);
    Read(j, "usd_coof", info->usd_coof);
    Read(j, "usd_magnitude", info->usd_magnitude);
    Read(j, "investors_coof", info->investors_coof);
    Read(j, "investors_magnitude", info->investors_magnitude);
    Read(j, "lifetime_btc_coof", info->lifetime_btc_coof);
    Read(j, "lifetime_btc_magnitude", info->lifetime_btc_magnitude);
    Read(j, "leaderboard_btc_coof", info->leaderboard_btc_coof);
    Read(j, "leaderboard_btc_magnitude", info->leaderboard_btc_magnitude);
    Read(j, "event_id", info->event_id);
    Read(j, "file_updated_time", info->file_updated_time);
    if (const auto* list = json_values::Find(j, "miners")) {
        if (!list->is_array())
            throw SaveFormatError("'miners' is not a list");
        // Checked before a record is created for an entry: 1000 entries pass, 1001 are refused.
        if (list->size() > MaxListEntries)
            throw SaveFormatError("'miners' has " + std::to_string(list->size()) + " entries");
        for (const auto& item : *list) {
            if (!item.is_object())
                throw SaveFormatError("an entry of 'miners' is not an object");
            info->miners.push_back(MinerSaveInfoFromJson(item));
        }
    }
    if (const auto* list = json_values::Find(j, "available_boosters")) {
        if (!list->is_array())
            throw SaveFormatError("'available_boosters' is not a list");
        if (list->size() > MaxListEntries)
            throw SaveFormatError("'available_boosters' has " + std::to_string(list->size()) + " entries");
        // The list comes into being even when the array is empty, so [] loads as an empty list
        // while a missing key leaves it absent.
        auto& boosters = info->available_boosters.emplace();
        for (const auto& item : *list) {
            if (!item.is_object())
                throw SaveFormatError("an entry of 'available_boosters' is not an object");
            boosters.push_back(AvailableBoosterResponse::FromJsonValue(item));
        }
    }
    return info;
}

// Parsing runs with exceptions turned off; bad text yields a discarded value, which becomes a
// SaveFormatError like the shape errors in FromJsonValue.
std::shared_ptr<PlayerSaveInfo> PlayerSaveInfo::FromJson(std::string_view text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded())
        throw SaveFormatError("the save record is not valid JSON");
    return FromJsonValue(j);
}

} // namespace idlerig
