// What the test overlay says about this build: when it was configured, its version and commit.
// The values live in one generated source file, so only that file changes between builds.
#pragma once

namespace idlerig {

extern const char* const kBuildTime; // "YYYY-MM-DD HH:MM UTC", when the build was configured
extern const char* const kBuildVersion;
extern const char* const kBuildCommit; // short hash, empty outside a git checkout

} // namespace idlerig
