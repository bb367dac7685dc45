#pragma once
// The saved state of one mining line. The same record lives in the player save and is the game
// server's miner record, so the field names are the file and wire keys. Shared by reference
// (std::shared_ptr): a generator updates the record it holds in place and the save reads it.

#include "mining/MinerType.h"
#include "numbers/LargeNumber.h"

#include <cstdint>
#include <optional>
#include <string>

namespace idlerig {

struct MinerSaveInfo {
    std::string miner_type;        // MinerType name, e.g. "Bitcoin_Cash"
    bool is_active = false;        // the line is owned
    std::int32_t rig_count = 0;    // rigs
    std::int32_t level = 0;        // upgrade level
    bool is_auto = false;          // the line has its bot
    std::int64_t started_at = 0;   // server seconds when the running period started; 0 = not running
    std::int32_t position = 0;     // index of the line, set on upload
    std::int64_t lastSaveTime = 0; // server seconds of the save holding this record
    LargeNumber prestige;          // investors applied to the line (not written to the save file)

    // The line named by miner_type; the display form with spaces ("Bitcoin Cash") is accepted.
    // None when the text names no line.
    std::optional<MinerType> GetMinerType() const;
};

} // namespace idlerig
