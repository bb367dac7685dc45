#pragma once
// Whole-file writes that never leave a torn file: the content goes to "<file>.tmp" in the same
// folder, is flushed to disk (fsync), renamed over the file, and the folder is synced, so after a
// crash at any point the file holds either its old or its new content. Thread-safe for distinct files.
// ReadAtMost reads a file only when it is a regular file no longer than a cap, so a huge or
// special file (a directory, a pipe, a device) never fills the memory or blocks the reader.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace idlerig {

class AtomicFile {
public:
    // Returns an error text on failure (the old file is then untouched), none on success.
    static std::optional<std::string> Write(const std::filesystem::path& file, std::string_view content);
    // The whole file, or none if it is missing or unreadable.
    static std::optional<std::string> Read(const std::filesystem::path& file);

    enum class ReadStatus { Read, Missing, NotAFile, TooLarge, Failed };
    struct ReadResult {
        ReadStatus status = ReadStatus::Failed;
        std::string content; // the file's bytes when Read
        std::string error;   // otherwise: what went wrong, naming the file
        explicit operator bool() const { return status == ReadStatus::Read; }
    };
    // The whole file when it is a regular file of at most maxBytes; its size is checked before
    // reading, and a file that grows meanwhile is still not read past the cap.
    static ReadResult ReadAtMost(const std::filesystem::path& file, std::uintmax_t maxBytes);
    // Moves a file that cannot be used out of the way, to "<file>.<suffix>", "<file>.<suffix>-2",
    // "-3" ... (KeptCopies::Keep: the newest copy is never replaced, and only the oldest and the
    // newest few are kept). Returns the new path, or the error text in `error`.
    static std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& file,
                                                          std::string_view suffix, std::string& error);
};

} // namespace idlerig
