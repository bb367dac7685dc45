#pragma once
// The game server's reply messages. Field names are the JSON keys. Reading (ReadMessage) leaves a
// field at 0, false, empty or none when its key is missing or null, ignores keys not listed, and
// throws MessageFormatError when a value is of the wrong kind. Records that may be absent are empty
// std::shared_ptr; replies and their records are shared by whoever keeps them. Main thread only.

#include "persistence/AvailableBoosterResponse.h"
#include "persistence/PlayerSaveInfo.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace idlerig {

struct UserInfo {
    std::int32_t id = 0;
    std::string username;
    std::string device_uuid;
    std::string country;
    std::string platform;
    std::int32_t points = 0;                             // gem balance
    std::string current_state_name;                      // "default" or a contest id
    std::int64_t click_booster_cooldown_start = 0;       // server seconds
    std::int64_t event_click_booster_cooldown_start = 0; // server seconds
};

// A house-ad banner.
struct CustomAdBannerModel {
    std::int32_t id = 0;
    std::string name;
    std::string url;   // where a tap leads
    std::string image; // image path under the game server's base address
    std::string status;
};

struct SignInResponse {
    std::string access_token; // bearer token; never logged
    std::int32_t points = 0;
    std::int32_t app_version = 0; // greater than GlobalConstant::APP_VERSION forces an update
    std::string update_url;
    std::shared_ptr<UserInfo> user;
    std::shared_ptr<CustomAdBannerModel> banner;
    std::int32_t investors_multiplier = 0;
    std::int32_t investors_divider = 0;
    std::int32_t investors_divider_power = 0;
    std::int32_t click_booster_multiplier = 0;
    std::int32_t click_booster_timer = 0;    // seconds
    std::int32_t click_booster_cooldown = 0; // seconds
    std::int32_t event_click_booster_multiplier = 0;
    std::int32_t event_click_booster_timer = 0;
    std::int32_t event_click_booster_cooldown = 0;
};

// A reward by rank. isInfo and place are set by the client, not read.
struct RewardResponse {
    std::int32_t gems = 0;
    std::int32_t one_day_time_skip = 0;
    std::int32_t five_day_time_skip = 0;
    std::int32_t five_x_multiplier = 0;
    std::int32_t place_from = 0;
    std::int32_t place_to = 0;
    bool isInfo = false;
    std::int32_t place = 0;
};

struct EventResultResponse {
    std::int32_t id = 0;
    std::int32_t event_group_id = 0;
    std::int32_t place = 0;
    std::shared_ptr<RewardResponse> reward;
    bool is_claimed = false;
};

enum class EventStatus : std::int32_t { active = 0, finished = 1 };
// Exact, case-sensitive member name; none for any other text.
std::optional<EventStatus> ParseEventStatus(std::string_view name);

// The current contest.
struct EventResponse {
    std::int32_t id = 0;         // its decimal text names the contest's game state
    std::int64_t started_at = 0; // server seconds
    std::int64_t finished_at = 0;
    std::string status; // "active" or "finished"
    bool is_joined = false;
    std::shared_ptr<EventResultResponse> event_result;
    std::int64_t next_starts_at = 0;

    std::optional<EventStatus> GetStatus() const {
        return ParseEventStatus(status);
    } // none: absent or unknown
};

// The user record.
struct UserResponse {
    std::shared_ptr<UserInfo> user;
    std::vector<std::shared_ptr<AvailableBoosterResponse>> available_boosters;
    std::shared_ptr<EventResponse> current_event;

    // False only while the player plays a joined, active contest (current state not "default").
    // A record without a contest, or without a user, counts as the main game.
    bool IsDefaultState() const;
};

struct LeaderboardEntryResponse {
    std::int32_t place = 0;
    std::string username;
    std::int32_t user_id = 0;
    float btc_coof = 0.0F; // the score as a LargeNumber pair
    std::int32_t btc_magnitude = 0;
    std::shared_ptr<RewardResponse> reward;
};

struct LeaderboardResponse {
    std::vector<std::shared_ptr<LeaderboardEntryResponse>> event_results;    // the current contest
    std::vector<std::shared_ptr<LeaderboardEntryResponse>> all_time_results; // all contests
};

// A gem pack.
struct MarketProduct {
    std::int32_t id = 0;
    std::string title;
    std::string sku;            // the store's product id
    std::int32_t price_usd = 0; // US cents
    std::int32_t points = 0;    // gems granted
    std::string type;
};

// A catalogue booster or time warp.
struct BoosterResponse {
    std::int32_t id = 0;
    std::string booster_type; // "multiplier" or "timeskip"
    std::string description;
    std::int32_t coof = 0;
    std::int32_t duration = 0; // seconds
    std::int32_t points = 0;   // price in gems
    std::string title;
    std::vector<std::shared_ptr<AvailableBoosterResponse>> available; // owned items of this kind
};

struct MarketResponse {
    std::vector<std::shared_ptr<MarketProduct>> products;
    std::vector<std::shared_ptr<BoosterResponse>> boosters; // profit boosters
    std::vector<std::shared_ptr<BoosterResponse>> skippers; // time warps
};

struct ServerTimeResponse {
    std::int64_t time = 0; // server seconds (Unix)
};

struct BannerResponse {
    std::shared_ptr<CustomAdBannerModel> banner;
};

void ReadMessage(const nlohmann::json& object, UserInfo& out);
void ReadMessage(const nlohmann::json& object, CustomAdBannerModel& out);
void ReadMessage(const nlohmann::json& object, SignInResponse& out);
void ReadMessage(const nlohmann::json& object, RewardResponse& out);
void ReadMessage(const nlohmann::json& object, EventResultResponse& out);
void ReadMessage(const nlohmann::json& object, EventResponse& out);
void ReadMessage(const nlohmann::json& object, UserResponse& out);
void ReadMessage(const nlohmann::json& object, LeaderboardEntryResponse& out);
void ReadMessage(const nlohmann::json& object, LeaderboardResponse& out);
void ReadMessage(const nlohmann::json& object, MarketProduct& out);
void ReadMessage(const nlohmann::json& object, BoosterResponse& out);
void ReadMessage(const nlohmann::json& object, MarketResponse& out);
void ReadMessage(const nlohmann::json& object, ServerTimeResponse& out);
void ReadMessage(const nlohmann::json& object, BannerResponse& out);
// The save record and owned items use the persistence readers (SaveFormatError on a wrong kind).
void ReadMessage(const nlohmann::json& object, AvailableBoosterResponse& out);
void ReadMessage(const nlohmann::json& object, PlayerSaveInfo& out);

} // namespace idlerig
