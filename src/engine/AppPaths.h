#pragma once
// The app's private data folder: preferences, device id, save files, the image cache and the log
// live there. A setting: SetDataFolder (tests use their own temporary folder), else the environment
// variable IDLERIG_DATA_DIR, else $XDG_DATA_HOME/idlerig, else ~/.local/share/idlerig.

#include <filesystem>

namespace idlerig {

class AppPaths {
public:
    static std::filesystem::path DataFolder(); // made on first use
    static void SetDataFolder(std::filesystem::path folder);
    static std::filesystem::path DefaultDataFolder(); // where it is when not set
};

} // namespace idlerig
