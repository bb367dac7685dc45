/*
 * Checks the gem balance before it spends, so a refused payment changes nothing.
 */
#include "screens/shop/ShopGems.h"

#include "economy/PlayerData.h"
#include "net/GlobalConstant.h"
#include "ui/NavigationSystem.h"

#include <string>

namespace idlerig::ShopGems {

bool Pay(PlayerData& playerData, NavigationSystem& navigationSystem, std::int32_t points) {
    // The comparison is strict, so an exact balance is enough: with 50 gems a price of 50 passes,
    // while 49 gems bring the popup.
    if (playerData.PremiumCredits().Value() < points) {
        navigationSystem.ShowInfoPopup({}, std::string(GlobalConstant::NotEnoughGemsTitle),
                                       std::string(GlobalConstant::NotEnoughGemsSubtitle),
                                       std::string(GlobalConstant::ok));
        return false;
    }
    playerData.SpentPremium(points);
    return true;
}

} // namespace idlerig::ShopGems
