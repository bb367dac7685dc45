/*
 * Converts lines and milestones to their key names and back, using two tables matched by position
 * with the enumerations.
 */
#include "mining/MinerType.h"

#include <algorithm>

namespace idlerig {

namespace {

// A type's number is its index here, so the order must follow MinerType: 8 gives "Bitcoin_Cash".
constexpr std::array<std::string_view, 10> kMinerTypeNames{
    "Junkcoin", "NEM", "Komodo", "Neo", "Litecoin", "Monero", "Dash", "Ethereum", "Bitcoin_Cash", "Bitcoin",
};

// Parallel to AllMinerCountMilestones, since a value such as 100 cannot serve as an index: Hundred
// is at position 2 in both.
constexpr std::array<std::string_view, 5> kMilestoneNames{
    "TwentyFive", "Fifty", "Hundred", "TwoHundred", "FourHundred",
};

} // namespace

std::string_view MinerTypeName(MinerType type) {
    // A negative value becomes a huge index, so one comparison covers both ends and yields an
    // empty name.
    auto index = static_cast<std::size_t>(type);
    return index < kMinerTypeNames.size() ? kMinerTypeNames[index] : std::string_view{};
}

std::string MinerTypeDisplayName(MinerType type) {
    std::string name(MinerTypeName(type));
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

std::optional<MinerType> ParseMinerType(std::string_view name) {
    for (std::size_t i = 0; i < kMinerTypeNames.size(); ++i)
        if (kMinerTypeNames[i] == name)
            return static_cast<MinerType>(i);
    return std::nullopt;
}

std::string_view MilestoneName(MinerCountMilestones milestone) {
    for (std::size_t i = 0; i < AllMinerCountMilestones.size(); ++i)
        if (AllMinerCountMilestones[i] == milestone)
            return kMilestoneNames[i];
    return {};
}

std::optional<MinerCountMilestones> ParseMilestone(std::string_view name) {
    for (std::size_t i = 0; i < kMilestoneNames.size(); ++i)
        if (kMilestoneNames[i] == name)
            return AllMinerCountMilestones[i];
    return std::nullopt;
}

} // namespace idlerig
