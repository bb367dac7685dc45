#pragma once

// One booster or time warp the player owns, as the game server sends it and as the save record
// keeps it (the field names are the wire and file keys). Shared by reference between the save
// record and the screens. Times are server seconds (Unix).

#include "mining/FiniteBooster.h"
#include "mining/WarpTimeEffect.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace idlerig {

enum class BoosterType : std::int32_t { multiplier = 0, timeskip = 1 };
enum class BoosterStatus : std::int32_t { active = 0, kept = 1, cooldown = 2 };

// Exact, case-sensitive enumeration names; none for any other text.
std::optional<BoosterType> ParseBoosterType(std::string_view name);
std::optional<BoosterStatus> ParseBoosterStatus(std::string_view name);
std::string_view BoosterTypeName(BoosterType type);

struct AvailableBoosterResponse {
    std::int32_t id = 0;
    std::string booster_type;    // "multiplier" or "timeskip"
    std::string status;          // "active", "kept" or "cooldown"
    std::int64_t start_time = 0; // server seconds when started
    std::string title;
    std::string description;
    std::int32_t coof = 0;     // profit factor
    std::int32_t duration = 0; // seconds: booster length, or time a warp skips
    std::int64_t cooldown = 0; // server seconds at which the cooldown ends
    bool viewing_ads = false;  // obtained by watching an ad

    std::optional<BoosterType> GetBoosterType() const { return ParseBoosterType(booster_type); }
    std::optional<BoosterStatus> GetStatus() const { return ParseBoosterStatus(status); }
    std::shared_ptr<FiniteBooster> ParseToFiniteBooster() const;
    std::shared_ptr<WarpTimeEffect> ParseToWarp() const;

    // Every key, in field order.
    nlohmann::ordered_json ToJsonValue() const;
    // Missing keys keep their defaults; throws SaveFormatError on a value of the wrong kind.
    static std::shared_ptr<AvailableBoosterResponse> FromJsonValue(const nlohmann::json& j);
};

} // namespace idlerig
