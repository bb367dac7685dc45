#pragma once
// The designer settings the main scene's views read (assets/screens/settings.json):
// ProjectSettings (the device picture and rig animation of each upgrade tier), the reward
// pictures by contest place (RewardModel) and the shop's own lists (ShopDataSO, registered but
// not read: the shop shows the server's market). Loaded once per main-scene load; a missing or
// malformed file throws std::runtime_error naming it.

#include "mining/FiniteBooster.h"
#include "mining/WarpTimeEffect.h"
#include "numbers/Utils.h"
#include "ui/Sprite.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace idlerig {

struct UpgradeLevelEntity {
    UpgradeLevelNames name = UpgradeLevelNames::Phone;
    Sprite upgradeSprite; // the tier's device
    std::string clip;     // the rig picture's animator state for this tier
};

struct ProjectSettings {
    std::vector<UpgradeLevelEntity> upgradeEntities;
};

struct RewardModel {
    Sprite icon;
    std::int32_t placeMin = 0;
    std::int32_t placeMax = 0;
};

struct PremiumProduct {
    std::string sku;
    std::string price;
    std::int32_t reward = 0; // gems
    std::string imageType;
    Sprite icon;
};

struct ShopDataSO {
    std::vector<std::shared_ptr<WarpTimeEffect>> warps;
    std::vector<std::shared_ptr<FiniteBooster>> boosters;
    std::vector<PremiumProduct> products;
};

struct ScreenSettings {
    ProjectSettings projectSettings;
    std::vector<RewardModel> rewardSettings;
    ShopDataSO shopData;

    static ScreenSettings Load(const std::filesystem::path& file);
    static std::filesystem::path DefaultAssetPath(); // assets/screens/settings.json of the resources
};

} // namespace idlerig
