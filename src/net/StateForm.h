#pragma once
// The form that uploads a save record: the eleven scalar fields, then seven fields per miner in
// list order, all as state[...] keys. Numbers are decimal text (floats always with a decimal
// point, e.g. "0.2", "1.0"), booleans "true" or "false". The record's file_updated_time, its
// owned boosters and the miners' lastSaveTime are not sent.

#include "net/Form.h"
#include "persistence/PlayerSaveInfo.h"

#include <string>

namespace idlerig {

Form MakeStateForm(const PlayerSaveInfo& saveInfo);

// The shortest fixed-point text that reads back as `value`, always with a decimal point.
std::string FloatFieldText(float value);

} // namespace idlerig
