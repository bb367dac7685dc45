#pragma once
// Fixed values of the game-server protocol. The environment's addresses and credentials are
// settings (EnvironmentSettings in net/BuildSettings.h).

#include <string>
#include <string_view>

namespace idlerig {

struct GlobalConstant {
    static constexpr int APP_VERSION = 2;                   // protocol version, compared with app_version
    static constexpr std::string_view platform = "android"; // sign-in platform and market path
    static std::string rateAppUrl(std::string_view packageId) {
        return "market://details?id=" + std::string(packageId);
    }
};

} // namespace idlerig
