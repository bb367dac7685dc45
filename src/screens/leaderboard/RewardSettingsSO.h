#pragma once
// The pictures of the contest places (from the screens' settings): the first model whose band
// holds a place gives that place's picture. Shared by the leaderboard's rows and the reward popup.

#include "screens/common/ScreenSettings.h"

#include <cstdint>
#include <vector>

namespace idlerig {

struct RewardSettingsSO {
    std::vector<RewardModel> rewardModels;

    // The first model with placeMin <= place <= placeMax; null when none holds it.
    const RewardModel* ModelForPlace(std::int32_t place) const {
        for (const auto& model : rewardModels)
            if (model.placeMin <= place && place <= model.placeMax)
                return &model;
        return nullptr;
    }
};

} // namespace idlerig
