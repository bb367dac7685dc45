#pragma once
// Server-clock seconds (Unix, UTC) as the texts the game server and the price feed expect.

#include <cstdint>
#include <string>

namespace idlerig {

std::string UtcDateText(std::int64_t unixSeconds);     // "2023-11-14"
std::string UtcDateTimeText(std::int64_t unixSeconds); // "2023-11-14 22:13:20" (24-hour clock)

} // namespace idlerig
