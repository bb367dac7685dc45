/*
 * Reads the main scene's designer settings from a JSON file into one ScreenSettings value. Load
 * opens the file, parses it whole, then fills the upgrade tiers, the contest reward pictures and
 * the shop lists in turn, turning art names into sprites on the way. The result is built in a
 * local object and returned at the end, so an exception at any step leaves the caller with no
 * half-filled settings. DefaultAssetPath gives the path of the bundled settings file.
 */
#include "screens/common/ScreenSettings.h"

#include "engine/AppPaths.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace idlerig {

ScreenSettings ScreenSettings::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("screen settings not found: " + file.string());
    ScreenSettings settings;
    try {
        const auto json = nlohmann::json::parse(in);
        for (const auto& e : json.at("projectSettings").at("upgradeEntities")) {
            UpgradeLevelEntity entity;
            const auto name = e.at("name").get<std::string>();
            // The file holds the tier as text. A name that matches no enum value stops the load;
            // otherwise the row would keep the entity's default tier, Phone.
            const auto tier = EnumTryParse<UpgradeLevelNames>(name, false);
            if (!tier)
                throw std::runtime_error("unknown upgrade tier " + name);
            entity.name = *tier;
            entity.upgradeSprite = Sprites::Art(e.at("upgradeSprite").get<std::string>());
            entity.clip = e.at("clip").get<std::string>();
            settings.projectSettings.upgradeEntities.push_back(std::move(entity));
        }
        // The braces fill RewardModel by position (icon, placeMin, placeMax), so reordering its
        // fields would swap the two places without a compile error.
        for (const auto& e : json.at("rewardSettings"))
            settings.rewardSettings.push_back({Sprites::Art(e.at("icon").get<std::string>()),
                                               e.at("placeMin").get<std::int32_t>(),
                                               e.at("placeMax").get<std::int32_t>()});
        const auto& shop = json.at("shopData");
        for (const auto& e : shop.at("warps")) {
            auto warp = std::make_shared<WarpTimeEffect>();
            warp->id = e.at("id").get<std::int32_t>();
            // The key is derived from the id rather than read: id 3 gives key "3".
            warp->key = std::to_string(warp->id);
            warp->skipTime = e.at("skipTime").get<std::int64_t>();
            warp->cost = e.at("cost").get<std::int32_t>();
            warp->name = e.at("name").get<std::string>();
            settings.shopData.warps.push_back(std::move(warp));
        }
        for (const auto& e : shop.at("boosters")) {
            auto booster = std::make_shared<FiniteBooster>();
            booster->id = e.at("id").get<std::int32_t>();
            booster->coof = e.at("coof").get<float>();
            booster->duration = e.at("duration").get<std::int64_t>();
            booster->cost = e.at("cost").get<std::int32_t>();
            booster->boosterType = e.at("boosterType").get<std::string>();
            settings.shopData.boosters.push_back(std::move(booster));
        }
        // Filled by position as well: sku and price are neighbouring strings, so their order here
        // must match PremiumProduct.
        for (const auto& e : shop.at("products"))
            settings.shopData.products.push_back(
                {e.at("sku").get<std::string>(), e.at("price").get<std::string>(),
                 e.at("reward").get<std::int32_t>(), e.at("imageType").get<std::string>(),
                 Sprites::Art(e.at("icon").get<std::string>())});
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors, missing keys and values of the wrong type all arrive as the library's
        // exception; rethrowing them as std::runtime_error adds the path and leaves callers one
        // type to catch.
        throw std::runtime_error("screen settings " + file.string() + ": " + e.what());
    }
    return settings;
}

std::filesystem::path ScreenSettings::DefaultAssetPath() {
    return AppPaths::Resource("assets/screens/settings.json");
}

} // namespace idlerig
