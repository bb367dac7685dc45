#pragma once
// Identification of this build, generated when the net library is built (see BuildInfo.cmake):
// the project version, the short git revision ("unknown" outside a git checkout)
// and the UTC time that information was made (yyyy-MM-dd HH:mm:ss).

namespace idlerig::build_info {

extern const char* const Version;
extern const char* const CommitShortHash;
extern const char* const BuildTime;

} // namespace idlerig::build_info
