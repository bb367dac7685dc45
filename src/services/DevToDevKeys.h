#pragma once
// The analytics vocabulary: event names, parameter names and some parameter values. The text sent
// for a member is its name exactly as spelled (DevToDevKeyName), misspellings included.

#include <cstddef>
#include <iterator>
#include <string_view>

namespace idlerig {

// clang-format off
#define IDLERIG_DEVTODEV_KEYS(X) \
    X(offline_popup_showed) X(offline_earnings_claimed) X(unlocked_currency) X(bought_rigs) \
    X(clicked_ads_time_skip) X(clicked_ads_booster) X(watched_ads) X(clicked_auto_exchange) \
    X(shop_showed) X(exchange_showed) X(manual_exchanged_btc) X(purchased_gems) \
    X(purchased_time_warp) X(purchased_booster) X(support_showed) X(clicked_send_email) \
    X(clicked_rate_app) X(clicked_privacy_policy) X(clicked_terms_of_use) X(clicked_licenses) \
    X(investors_showed) X(presige_performed) X(bots_showed) X(purchase_bot) \
    X(upgrades_showed) X(purchased_upgrade) X(leaderboards_showed) X(leaderboards_switched) \
    X(event_showed) X(joined_event) X(rank_reward_viewed) X(event_reward_claimed) \
    X(menu_clicked) X(time_offline) X(btc_earned) X(type) \
    X(free) X(ads) X(currency_name) X(rigs_amount) \
    X(skip) X(booster) X(offline) X(status) \
    X(on) X(off) X(share) X(share25) \
    X(share50) X(share75) X(share100) X(product_name) \
    X(gems_amount) X(price_usd) X(duration) X(price) \
    X(profit) X(investors_earned) X(rig_name) X(weekly) \
    X(total) X(rank_name) X(rank) X(first_miner_clicked) \
    X(quick_exchnage_clicked) X(app_started) X(tutorial_started) X(main_scene_loaded) \
    X(server_resp) X(code) X(api_www) X(server_error) \
    X(message) X(connection_timeout) X(switch_to_state) X(state_name) \
    X(clicked_send_email_banned)
// clang-format on

enum class DevToDevKeys {
#define IDLERIG_DEVTODEV_MEMBER(name) name,
    IDLERIG_DEVTODEV_KEYS(IDLERIG_DEVTODEV_MEMBER)
#undef IDLERIG_DEVTODEV_MEMBER
};

inline constexpr std::string_view kDevToDevKeyNames[] = {
#define IDLERIG_DEVTODEV_NAME(name) #name,
    IDLERIG_DEVTODEV_KEYS(IDLERIG_DEVTODEV_NAME)
#undef IDLERIG_DEVTODEV_NAME
};

inline constexpr std::size_t kDevToDevKeyCount = std::size(kDevToDevKeyNames);

// The text sent for a key; an out-of-range value gives an empty text.
constexpr std::string_view DevToDevKeyName(DevToDevKeys key) {
    const auto index = static_cast<std::size_t>(key);
    return index < kDevToDevKeyCount ? kDevToDevKeyNames[index] : std::string_view{};
}

} // namespace idlerig
