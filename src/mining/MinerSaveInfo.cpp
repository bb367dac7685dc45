/*
 * Maps a record's line name to its MinerType, turning spaces into underscores first.
 */
#include "mining/MinerSaveInfo.h"

#include <algorithm>

namespace idlerig {

std::optional<MinerType> MinerSaveInfo::GetMinerType() const {
    std::string name = miner_type;
    std::replace(name.begin(), name.end(), ' ', '_');
    return ParseMinerType(name);
}

} // namespace idlerig
