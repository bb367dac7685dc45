#include "engine/AppPaths.h"

#include <cstdlib>
#include <mutex>

namespace idlerig {

namespace {
std::mutex gMutex;
std::filesystem::path gFolder;
} // namespace

std::filesystem::path AppPaths::DefaultDataFolder() {
    if (const char* dir = std::getenv("IDLERIG_DATA_DIR"); dir && *dir)
        return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "idlerig";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "idlerig";
    return std::filesystem::temp_directory_path() / "idlerig";
}

std::filesystem::path AppPaths::DataFolder() {
    std::lock_guard lock(gMutex);
    if (gFolder.empty())
        gFolder = DefaultDataFolder();
    std::error_code error;
    std::filesystem::create_directories(gFolder, error);
    return gFolder;
}

void AppPaths::SetDataFolder(std::filesystem::path folder) {
    std::lock_guard lock(gMutex);
    gFolder = std::move(folder);
}

} // namespace idlerig
