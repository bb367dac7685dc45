/*
 * Turns the server's records and configuration into JSON values, without keeping state or changing
 * its inputs. The small builders are nested in the larger replies: UserInfo() and Boosters() serve
 * several of them, and Reward() fills both event results and leaderboard rows. Where an item's
 * status depends on time, the caller passes `now`, so a whole reply is judged at one moment. Json
 * keeps its keys in insertion order, so the order of the lines here is the order in the reply. An
 * optional part without a value is left out altogether, not sent as null.
 */
#include "server/Messages.h"

namespace idlerig::devserver::messages {

// Shared by SignIn() and UserResponse(), so a key added or renamed here changes both replies.
Json UserInfo(const UserRecord& user) {
    return Json{{"id", user.id},
                {"username", user.username},
                {"device_uuid", user.deviceUuid},
                {"country", user.country},
                {"platform", user.platform},
                {"points", user.points},
                {"current_state_name", user.currentStateName},
                {"click_booster_cooldown_start", user.clickBoosterCooldownStart},
                {"event_click_booster_cooldown_start", user.eventClickBoosterCooldownStart}};
}

Json Booster(const OwnedBooster& item, std::int64_t now) {
    // The status is worked out for `now` and not stored, so the same item can report another
    // status in a later reply.
    std::string status = item.Status(now);
    // Just used and already past its cooldown (a warp without one): report how it was used.
    if (status.empty())
        status = item.boosterType == "multiplier" ? "active" : "cooldown";
    // The stored start time, duration and cooldown go out unchanged beside the status; no
    // remaining time is calculated here.
    return Json{{"id", item.id},
                {"booster_type", item.boosterType},
                {"status", status},
                {"start_time", item.startTime},
                {"title", item.title},
                {"description", item.description},
                {"coof", item.coof},
                {"duration", item.duration},
                {"cooldown", item.cooldown},
                {"viewing_ads", item.viewingAds}};
}

Json Boosters(const std::vector<OwnedBooster>& items, std::int64_t now) {
    // Starting from an explicit array makes an empty inventory come out as [], where a default
    // Json would be null. The order of `items` is kept.
    auto list = Json::array();
    for (const auto& item : items)
        list.push_back(Booster(item, now));
    return list;
}

Json Reward(const RewardBand& band) {
    return Json{{"gems", band.gems},
                {"one_day_time_skip", band.oneDayTimeSkip},
                {"five_day_time_skip", band.fiveDayTimeSkip},
                {"five_x_multiplier", band.fiveXMultiplier},
                {"place_from", band.placeFrom},
                {"place_to", band.placeTo}};
}

// `is_joined` tells only whether there is a participant record. The result is a separate matter: a
// participant with place 0 in a finished event gets `is_joined` true but no `event_result`.
Json Event(const EventRecord& event, const std::optional<ParticipantRecord>& participant) {
    Json json{{"id", event.id},
              {"started_at", event.startedAt},
              {"finished_at", event.finishedAt},
              {"status", event.status},
              {"is_joined", participant.has_value()}};
    // All three conditions are needed: `participant` is tested first because the place is read
    // through it, and a place counts only once the event is finished and the place is above 0.
    if (participant && event.status == "finished" && participant->place > 0) {
        // Two different ids meet here: `id` is the participant record's, while `event_group_id`
        // repeats the event's own.
        Json result{{"id", participant->id}, {"event_group_id", event.id}, {"place", participant->place}};
        if (participant->reward)
            result["reward"] = Reward(*participant->reward);
        // Added after the optional reward so that it follows it in the output; without a reward it
        // comes directly after `place`.
        result["is_claimed"] = participant->isClaimed;
        json["event_result"] = std::move(result);
    }
    // Set last, not in the initial list, so that it stands after `event_result` when there is one.
    json["next_starts_at"] = event.nextStartsAt;
    return json;
}

Json UserResponse(const UserRecord& user, const std::vector<OwnedBooster>& owned,
                  const std::optional<EventRecord>& event,
                  const std::optional<ParticipantRecord>& participant, std::int64_t now) {
    // The boosters are always present, if need be as an empty list, whereas `current_event`
    // appears only when there is an event. Without an event, `participant` is ignored.
    Json json{{"user", UserInfo(user)}, {"available_boosters", Boosters(owned, now)}};
    if (event)
        json["current_event"] = Event(*event, participant);
    return json;
}

Json Banner(const BannerSettings& banner) {
    return Json{{"id", banner.id},
                {"name", banner.name},
                {"url", banner.url},
                {"image", banner.image},
                {"status", banner.status}};
}

Json SignIn(const std::string& accessToken, const UserRecord& user,
            const std::optional<BannerSettings>& banner, const ServerConfig& config) {
    // The points are sent twice, here at the top level and again inside `user`; both come from the
    // same record, so they agree.
    Json json{{"access_token", accessToken},
              {"points", user.points},
              {"app_version", config.appVersion},
              {"update_url", config.updateUrl},
              {"user", UserInfo(user)}};
    if (banner)
        json["banner"] = Banner(*banner);
    // The tuning values are appended one by one after the optional banner to keep their place
    // behind it. They are read from `config` at each sign-in.
    json["investors_multiplier"] = config.investors.multiplier;
    json["investors_divider"] = config.investors.divider;
    json["investors_divider_power"] = config.investors.dividerPower;
    json["click_booster_multiplier"] = config.clickBooster.multiplier;
    json["click_booster_timer"] = config.clickBooster.timer;
    json["click_booster_cooldown"] = config.clickBooster.cooldown;
    json["event_click_booster_multiplier"] = config.eventClickBooster.multiplier;
    json["event_click_booster_timer"] = config.eventClickBooster.timer;
    json["event_click_booster_cooldown"] = config.eventClickBooster.cooldown;
    return json;
}

// Joins the configured catalogue with what the player owns: every configured kind is listed, owned
// or not, and carries the owned items that belong to it.
Json Market(const ServerConfig& config, const std::vector<OwnedBooster>& owned, std::int64_t now) {
    auto products = Json::array();
    for (const auto& pack : config.products)
        products.push_back(Json{{"id", pack.id},
                                {"title", pack.title},
                                {"sku", pack.sku},
                                {"price_usd", pack.priceUsd},
                                {"points", pack.points},
                                {"type", pack.type}});
    // Used for boosters and skippers alike. Each kind scans the whole of `owned` for its id: with
    // kinds 1, 2 and 3 and owned items of catalogue ids 2, 2 and 5, kind 2 lists two items, kinds
    // 1 and 3 get [], and the item with id 5 appears under none of them.
    auto offers = [&](const std::vector<BoosterKind>& kinds) {
        auto list = Json::array();
        for (const auto& kind : kinds) {
            auto available = Json::array();
            for (const auto& item : owned)
                if (item.catalogueId == kind.id)
                    available.push_back(Booster(item, now));
            list.push_back(Json{{"id", kind.id},
                                {"booster_type", kind.boosterType},
                                {"description", kind.description},
                                {"coof", kind.coof},
                                {"duration", kind.duration},
                                {"points", kind.points},
                                {"title", kind.title},
                                {"available", std::move(available)}});
        }
        return list;
    };
    return Json{{"products", std::move(products)},
                {"boosters", offers(config.boosters)},
                {"skippers", offers(config.skippers)}};
}

Json Leaderboard(const std::vector<LeaderboardRow>& eventResults,
                 const std::vector<LeaderboardRow>& allTimeResults) {
    // Both boards use the same row format and keep the order they are given; nothing is sorted or
    // renumbered here. A row without a reward has no `reward` key.
    auto rows = [](const std::vector<LeaderboardRow>& list) {
        auto json = Json::array();
        for (const auto& row : list) {
            Json entry{{"place", row.place},
                       {"username", row.username},
                       {"user_id", row.userId},
                       {"btc_coof", row.btcCoof},
                       {"btc_magnitude", row.btcMagnitude}};
            if (row.reward)
                entry["reward"] = Reward(*row.reward);
            json.push_back(std::move(entry));
        }
        return json;
    };
    return Json{{"event_results", rows(eventResults)}, {"all_time_results", rows(allTimeResults)}};
}

Json State(const StateRecord& state, const std::vector<OwnedBooster>& owned, std::int64_t now) {
    // Miners have no save time of their own: each one's `lastSaveTime` is the time of the whole
    // state, the same value as `file_updated_time` below.
    auto miners = Json::array();
    for (const auto& miner : state.miners)
        miners.push_back(Json{{"miner_type", miner.minerType},
                              {"is_active", miner.isActive},
                              {"rig_count", miner.rigCount},
                              {"level", miner.level},
                              {"is_auto", miner.isAuto},
                              {"started_at", miner.startedAt},
                              {"position", miner.position},
                              {"lastSaveTime", state.fileUpdatedTime}});
    // The boosters come from `owned`, not from the saved state, and their status is worked out for
    // `now`.
    return Json{{"btc_coof", state.btcCoof},
                {"btc_magnitude", state.btcMagnitude},
                {"usd_coof", state.usdCoof},
                {"usd_magnitude", state.usdMagnitude},
                {"investors_coof", state.investorsCoof},
                {"investors_magnitude", state.investorsMagnitude},
                {"lifetime_btc_coof", state.lifetimeBtcCoof},
                {"lifetime_btc_magnitude", state.lifetimeBtcMagnitude},
                {"leaderboard_btc_coof", state.leaderboardBtcCoof},
                {"leaderboard_btc_magnitude", state.leaderboardBtcMagnitude},
                {"event_id", state.eventId},
                {"file_updated_time", state.fileUpdatedTime},
                {"miners", std::move(miners)},
                {"available_boosters", Boosters(owned, now)}};
}

Json Error(int status, const std::string& type, const std::string& message) {
    // Tested from top to bottom, with the ranges last: 404 gives "Not Found", 503 falls to the `>=
    // 500` case and gives "Internal Server Error", and 409 matches nothing and gives "Error".
    const char* reason = status == 400   ? "Bad Request"
                         : status == 401 ? "Unauthorized"
                         : status == 403 ? "Forbidden"
                         : status == 404 ? "Not Found"
                         : status == 413 ? "Payload Too Large"
                         : status == 422 ? "Unprocessable Entity"
                         : status == 431 ? "Request Header Fields Too Large"
                         : status >= 500 ? "Internal Server Error"
                                         : "Error";
    // The message is sent both at the top level and inside `error`; the type only inside `error`.
    // The numeric status is not part of the body.
    return Json{
        {"reason", reason}, {"message", message}, {"error", Json{{"type", type}, {"message", message}}}};
}

Json Done() {
    return Json{{"status", "ok"}};
}

} // namespace idlerig::devserver::messages
