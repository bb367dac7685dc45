#pragma once
// The ten currency lines in game order, and the rig-count milestones that halve a line's period.
// Names are the save-file and server keys ("Bitcoin_Cash", "TwentyFive"); the display name of a
// line has spaces in place of underscores.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace idlerig {

enum class MinerType : std::int32_t {
    Junkcoin = 0,
    NEM = 1,
    Komodo = 2,
    Neo = 3,
    Litecoin = 4,
    Monero = 5,
    Dash = 6,
    Ethereum = 7,
    Bitcoin_Cash = 8,
    Bitcoin = 9,
};

inline constexpr std::array<MinerType, 10> AllMinerTypes{
    MinerType::Junkcoin, MinerType::NEM,  MinerType::Komodo,   MinerType::Neo,          MinerType::Litecoin,
    MinerType::Monero,   MinerType::Dash, MinerType::Ethereum, MinerType::Bitcoin_Cash, MinerType::Bitcoin,
};

std::string_view MinerTypeName(MinerType type);   // "Bitcoin_Cash"
std::string MinerTypeDisplayName(MinerType type); // "Bitcoin Cash"
// Matches an exact enumeration name ("Bitcoin_Cash"); none for any other text.
std::optional<MinerType> ParseMinerType(std::string_view name);

// Rig counts at which a line's period halves, ascending.
enum class MinerCountMilestones : std::int32_t {
    TwentyFive = 25,
    Fifty = 50,
    Hundred = 100,
    TwoHundred = 200,
    FourHundred = 400,
};

inline constexpr std::array<MinerCountMilestones, 5> AllMinerCountMilestones{
    MinerCountMilestones::TwentyFive, MinerCountMilestones::Fifty,       MinerCountMilestones::Hundred,
    MinerCountMilestones::TwoHundred, MinerCountMilestones::FourHundred,
};

std::string_view MilestoneName(MinerCountMilestones milestone); // "TwentyFive"
// Matches an exact milestone name; none for any other text.
std::optional<MinerCountMilestones> ParseMilestone(std::string_view name);

} // namespace idlerig
