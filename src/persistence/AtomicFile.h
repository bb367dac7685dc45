#pragma once

// Whole-file reads and crash-safe whole-file writes, for the background file tasks and the save
// tool. A write goes to "<path>.tmp", is flushed to the disk and renamed over the old file, so a
// kill or power loss leaves either the old or the new content, never a torn file. Blocking; call
// it off the main thread. Callers keep two writes of one path from overlapping.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace idlerig {

class AtomicFile {
public:
    // Replaces the file at path with text. Throws std::system_error naming the path on failure;
    // the old file is then left as it was.
    static void Write(const std::filesystem::path& path, std::string_view text);

    // The whole content, or none when the file does not exist. Throws std::system_error when the
    // file exists but cannot be read.
    static std::optional<std::string> Read(const std::filesystem::path& path);
};

}  // namespace idlerig
