#pragma once
// The app's private data folder: preferences, device id, save files, the image cache and the log
// live there. A setting: SetDataFolder (tests use their own temporary folder), else the environment
// variable IDLERIG_DATA_DIR, else $XDG_DATA_HOME/idlerig, else ~/.local/share/idlerig.
// The resource folder holds the game's own files (config/idlerig.json, assets/): the environment
// variable IDLERIG_RESOURCE_DIR, else "share/idlerig" in the running program's folder or one of the
// three above it, so it is found beside a built program (the build tree stages it) and under an
// installation prefix (<prefix>/bin/idlerig with <prefix>/share/idlerig), wherever that is copied.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace idlerig {

class AppPaths {
public:
    static std::filesystem::path DataFolder(); // made on first use
    static void SetDataFolder(std::filesystem::path folder);
    static std::filesystem::path DefaultDataFolder(); // where it is when not set
    // Why no file can be made in the folder (it cannot be made, is read-only, is full ...); none
    // when a file can be made there. Leaves nothing behind.
    static std::optional<std::string> WriteProblem(const std::filesystem::path& folder);

    // The resource folder; empty when none is found (ResourceCandidates says where it looked).
    static std::filesystem::path ResourceFolder();
    static std::vector<std::filesystem::path> ResourceCandidates();
    // A file of the resource folder, e.g. Resource("assets/mining/settings.json"). Without a resource
    // folder: the place it would have in the first candidate, so a load error names a real path.
    static std::filesystem::path Resource(const std::filesystem::path& relative);
};

} // namespace idlerig
