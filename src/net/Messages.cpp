/*
 * Maps the server's JSON replies onto the message structs, one ReadMessage overload per struct,
 * and interprets the contest status text. Each overload passes its keys to json_fields::Read,
 * which for a nested record or list creates the record and calls that record's own overload, so a
 * whole reply is read by recursion from its outermost struct. The first value of a wrong kind
 * throws and abandons the reading, leaving the fields before it already assigned.
 */
#include "net/Messages.h"

#include "net/JsonFields.h"

namespace idlerig {

using json_fields::Read;

std::optional<EventStatus> ParseEventStatus(std::string_view name) {
    if (name == "active")
        return EventStatus::active;
    if (name == "finished")
        return EventStatus::finished;
    return std::nullopt;
}

bool UserResponse::IsDefaultState() const {
    // Without a contest the status cannot be asked for, so this test has to come before the ones
    // that dereference current_event.
    if (!current_event || current_event->status.empty())
        return true;
    // An unknown status parses to none, which compares unequal to active, so it counts as the main
    // game just as "finished" does.
    if (current_event->GetStatus() != EventStatus::active)
        return true;
    if (!current_event->is_joined)
        return true;
    // Reached only for a joined, active contest. With current_state_name "12" the result is false,
    // with "default" it is true. The name is not compared with the contest's id.
    return !user || user->current_state_name == "default";
}

void ReadMessage(const nlohmann::json& j, UserInfo& out) {
    Read(j, "id", out.id);
    Read(j, "username", out.username);
    Read(j, "device_uuid", out.device_uuid);
    Read(j, "country", out.country);
    Read(j, "platform", out.platform);
    Read(j, "points", out.points);
    Read(j, "current_state_name", out.current_state_name);
    Read(j, "click_booster_cooldown_start", out.click_booster_cooldown_start);
    Read(j, "event_click_booster_cooldown_start", out.event_click_booster_cooldown_start);
}

void ReadMessage(const nlohmann::json& j, CustomAdBannerModel& out) {
    Read(j, "id", out.id);
    Read(j, "name", out.name);
    Read(j, "url", out.url);
    Read(j, "image", out.image);
    Read(j, "status", out.status);
}

// No key is mandatory: a reply without access_token is read without an exception and leaves the
// token empty, so success here does not prove that a token arrived.
void ReadMessage(const nlohmann::json& j, SignInResponse& out) {
    Read(j, "access_token", out.access_token);
    Read(j, "points", out.points);
    Read(j, "app_version", out.app_version);
    Read(j, "update_url", out.update_url);
    Read(j, "user", out.user);
    Read(j, "banner", out.banner);
    Read(j, "investors_multiplier", out.investors_multiplier);
    Read(j, "investors_divider", out.investors_divider);
    Read(j, "investors_divider_power", out.investors_divider_power);
    Read(j, "click_booster_multiplier", out.click_booster_multiplier);
    Read(j, "click_booster_timer", out.click_booster_timer);
    Read(j, "click_booster_cooldown", out.click_booster_cooldown);
    Read(j, "event_click_booster_multiplier", out.event_click_booster_multiplier);
    Read(j, "event_click_booster_timer", out.event_click_booster_timer);
    Read(j, "event_click_booster_cooldown", out.event_click_booster_cooldown);
}

void ReadMessage(const nlohmann::json& j, RewardResponse& out) {
    Read(j, "gems", out.gems);
    Read(j, "one_day_time_skip", out.one_day_time_skip);
    Read(j, "five_day_time_skip", out.five_day_time_skip);
    Read(j, "five_x_multiplier", out.five_x_multiplier);
    // The two ends of the rank range are read independently, and their order is not checked.
    Read(j, "place_from", out.place_from);
    Read(j, "place_to", out.place_to);
}

void ReadMessage(const nlohmann::json& j, EventResultResponse& out) {
    Read(j, "id", out.id);
    Read(j, "event_group_id", out.event_group_id);
    Read(j, "place", out.place);
    Read(j, "reward", out.reward);
    Read(j, "is_claimed", out.is_claimed);
}

void ReadMessage(const nlohmann::json& j, EventResponse& out) {
    Read(j, "id", out.id);
    Read(j, "started_at", out.started_at);
    Read(j, "finished_at", out.finished_at);
    // Kept as text, so a status this client does not know does not reject the reply. It is
    // interpreted only when GetStatus is called.
    Read(j, "status", out.status);
    Read(j, "is_joined", out.is_joined);
    Read(j, "event_result", out.event_result);
    Read(j, "next_starts_at", out.next_starts_at);
}

void ReadMessage(const nlohmann::json& j, UserResponse& out) {
    Read(j, "user", out.user);
    // The list is replaced only when the key is present. A null element inside it is not skipped
    // like a null key: it fails the object check and throws.
    Read(j, "available_boosters", out.available_boosters);
    Read(j, "current_event", out.current_event);
}

void ReadMessage(const nlohmann::json& j, LeaderboardEntryResponse& out) {
    Read(j, "place", out.place);
    Read(j, "username", out.username);
    Read(j, "user_id", out.user_id);
    // Accepts whole and fractional numbers alike, whereas the magnitude below must be a whole
    // number.
    Read(j, "btc_coof", out.btc_coof);
    Read(j, "btc_magnitude", out.btc_magnitude);
    Read(j, "reward", out.reward);
}

void ReadMessage(const nlohmann::json& j, LeaderboardResponse& out) {
    Read(j, "event_results", out.event_results);
    Read(j, "all_time_results", out.all_time_results);
}

void ReadMessage(const nlohmann::json& j, MarketProduct& out) {
    Read(j, "id", out.id);
    Read(j, "title", out.title);
    Read(j, "sku", out.sku);
    // Whole cents: 499 stands for 4.99 dollars. A price sent as 4.99 has a fraction, so the
    // integer reader throws.
    Read(j, "price_usd", out.price_usd);
    Read(j, "points", out.points);
    Read(j, "type", out.type);
}

void ReadMessage(const nlohmann::json& j, BoosterResponse& out) {
    Read(j, "id", out.id);
    Read(j, "booster_type", out.booster_type);
    Read(j, "description", out.description);
    Read(j, "coof", out.coof);
    Read(j, "duration", out.duration);
    Read(j, "points", out.points);
    Read(j, "title", out.title);
    // These items go through the persistence reader, so reading a market reply can raise
    // SaveFormatError as well as MessageFormatError.
    Read(j, "available", out.available);
}

void ReadMessage(const nlohmann::json& j, MarketResponse& out) {
    Read(j, "products", out.products);
    Read(j, "boosters", out.boosters);
    Read(j, "skippers", out.skippers);
}

void ReadMessage(const nlohmann::json& j, ServerTimeResponse& out) {
    // Read as 64 bits because Unix seconds outgrow a 32-bit integer after 2147483647.
    Read(j, "time", out.time);
}

void ReadMessage(const nlohmann::json& j, BannerResponse& out) {
    Read(j, "banner", out.banner);
}

void ReadMessage(const nlohmann::json& j, AvailableBoosterResponse& out) {
    // Assigns the whole record, so whatever `out` held before is overwritten, unlike the overloads
    // above, which leave fields with missing keys untouched.
    out = *AvailableBoosterResponse::FromJsonValue(j);
}

void ReadMessage(const nlohmann::json& j, PlayerSaveInfo& out) {
    out = *PlayerSaveInfo::FromJsonValue(j);
}

} // namespace idlerig
