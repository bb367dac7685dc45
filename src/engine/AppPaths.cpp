/*
 * Chooses the folder for the game's data and finds the one with its resources. The data folder is
 * remembered under a mutex, from its first use or from SetDataFolder, while the resource folder is
 * searched for again on each call. Environment variables come first in both searches, and an empty
 * one counts as unset.
 */
#include "engine/AppPaths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <unistd.h>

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
    // An empty path means not chosen yet, so setting an empty folder brings the default back at
    // the next call.
    if (gFolder.empty())
        gFolder = DefaultDataFolder();
    // A failure to create the folder is dropped and the path is returned all the same;
    // WriteProblem gives the reason.
    std::error_code error;
    std::filesystem::create_directories(gFolder, error);
    return gFolder;
}

std::optional<std::string> AppPaths::WriteProblem(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return error.message();
    // mkstemp replaces the six X's in place, so probe then holds the real path for unlink.
    std::string probe = (folder / ".write-check-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return std::strerror(errno);
    // A full disk lets the file be made but not written.
    const bool written = ::write(fd, "x", 1) == 1;
    // Kept at once, since close and unlink may overwrite errno.
    const int writeError = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!written)
        return std::strerror(writeError);
    return std::nullopt;
}

std::vector<std::filesystem::path> AppPaths::ResourceCandidates() {
    if (const char* dir = std::getenv("IDLERIG_RESOURCE_DIR"); dir && *dir)
        return {dir};
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    std::vector<std::filesystem::path> candidates;
    auto folder = program.parent_path();
    // A program at /opt/game/bin/app gives share/idlerig under /opt/game/bin, /opt/game, /opt and
    // /. The root is its own parent, so without the break a shallower program would list it
    // repeatedly.
    for (int up = 0; up < 4 && !folder.empty(); ++up) {
        candidates.push_back(folder / "share" / "idlerig");
        if (folder == folder.root_path())
            break;
        folder = folder.parent_path();
    }
    return candidates;
}

std::filesystem::path AppPaths::ResourceFolder() {
    for (const auto& candidate : ResourceCandidates()) {
        std::error_code error;
        if (std::filesystem::is_directory(candidate / "config", error) ||
            std::filesystem::is_directory(candidate / "assets", error))
            return candidate;
    }
    return {};
}

std::filesystem::path AppPaths::Resource(const std::filesystem::path& relative) {
    auto folder = ResourceFolder();
    // With no resource folder found, the result points into the first place searched, so the
    // returned path need not exist.
    if (folder.empty()) {
        const auto candidates = ResourceCandidates();
        folder = candidates.empty() ? std::filesystem::path("share/idlerig") : candidates.front();
    }
    return folder / relative;
}

void AppPaths::SetDataFolder(std::filesystem::path folder) {
    std::lock_guard lock(gMutex);
    gFolder = std::move(folder);
}

} // namespace idlerig
