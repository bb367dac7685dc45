#pragma once
// Fixed values of the game-server protocol, and fixed texts the screens show. The environment's
// addresses and credentials are settings (EnvironmentSettings in net/BuildSettings.h).

#include <string>
#include <string_view>

namespace idlerig {

struct GlobalConstant {
    static constexpr int APP_VERSION = 2;                   // protocol version, compared with app_version
    static constexpr std::string_view platform = "android"; // sign-in platform and market path
    static std::string rateAppUrl(std::string_view packageId) {
        return "market://details?id=" + std::string(packageId);
    }

    // Texts the screens show.
    static constexpr std::string_view dollarSign = "$";
    static constexpr std::string_view ok = "OK";
    static constexpr std::string_view NotEnoughGemsTitle = "NOT ENOUGH GEMS";
    static constexpr std::string_view NotEnoughGemsSubtitle = "You don't have enough Gems to buy it.";
    static constexpr std::string_view prestigeClaimTitle = "CLAIM INVESTORS";
    static constexpr std::string_view prestigeClaimSubtitle =
        "Your current progress will be reset in exchange for Whale Investors.";
    static constexpr std::string_view prestigeClaimCta = "RESET";
};

} // namespace idlerig
