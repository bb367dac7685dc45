/*
 * Writes, reads and sets aside whole files with plain system calls, handing failures back as
 * values with a text that names the path. Write fills a sibling file and renames it over the
 * target, while ReadAtMost opens first and then judges the open descriptor. No state is held
 * between calls, but two writes to one file would share the same temporary name, so they must not
 * overlap.
 */
#include "engine/AtomicFile.h"

#include "engine/KeptCopies.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace idlerig {

namespace {
// Reads errno, so call it straight after the failing call: a close or unlink in between could
// replace the cause.
std::string ErrnoText(const char* what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}
} // namespace

std::optional<std::string> AtomicFile::Write(const std::filesystem::path& file, std::string_view content) {
    std::error_code ec;
    auto folder = file.parent_path();
    // A bare file name has no parent to make. The error code is left unread because a folder that
    // could not be made shows up as a failed open just below.
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    auto temp = file;
    temp += ".tmp";
    // O_TRUNC clears what an interrupted run left behind. The rename carries the 0600 mode over,
    // so the final file is readable and writable by its owner only.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return ErrnoText("cannot create", temp);
    const char* data = content.data();
    std::size_t left = content.size();
    // One write may take fewer bytes than offered: of 10 bytes it may take 6, and the next round
    // offers the last 4. Empty content skips the loop and gives an empty file.
    while (left > 0) {
        auto n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            auto error = ErrnoText("cannot write", temp);
            ::close(fd);
            ::unlink(temp.c_str());
            return error;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // The flush must come before the rename, or a crash could leave the new name pointing at
    // content that was not yet on disk.
    if (::fsync(fd) != 0) {
        auto error = ErrnoText("cannot flush", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return error;
    }
    ::close(fd);
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        auto error = ErrnoText("cannot replace", file);
        ::unlink(temp.c_str());
        return error;
    }
    // Make the rename itself durable.
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> AtomicFile::KeepAside(const std::filesystem::path& file,
                                                           std::string_view suffix, std::string& error) {
    return KeptCopies::Keep(file, suffix, error);
}

std::optional<std::string> AtomicFile::Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(text).str();
}

} // namespace idlerig

namespace idlerig {

AtomicFile::ReadResult AtomicFile::ReadAtMost(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    ReadResult result;
    // Non-blocking, so that opening a pipe does not wait for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // Only a file that does not exist counts as Missing; a refused permission is Failed, so
        // callers do not mistake it for a first run.
        result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        result.error = ErrnoText("cannot open", file);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.error = ErrnoText("cannot read", file);
    } else if (!S_ISREG(info.st_mode)) {
        result.status = ReadStatus::NotAFile;
        result.error =
            file.string() + (S_ISDIR(info.st_mode) ? " is a folder, not a file" : " is not a file");
    } else if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        result.status = ReadStatus::TooLarge;
        result.error = file.string() + " is longer than " + std::to_string(maxBytes) + " bytes";
    } else {
        // The spare byte lets the end be seen without growing the buffer: a 33-byte file gets 34
        // bytes, the first read fills 33 and the next returns 0.
        std::string content(static_cast<std::size_t>(info.st_size) + 1, '\0');
        std::size_t used = 0;
        while (true) {
            if (used == content.size()) {
                // A full buffer means the file grew. With a cap of 4096, 34 bytes grow to 4097,
                // not 4164; the one byte past the cap is what proves the file too long.
                if (used > maxBytes)
                    break;
                content.resize(std::min<std::uintmax_t>(maxBytes + 1, content.size() * 2 + 4096));
            }
            const auto n = ::read(fd, content.data() + used, content.size() - used);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result.error = ErrnoText("cannot read", file);
                ::close(fd);
                return result;
            }
            if (n == 0)
                break;
            used += static_cast<std::size_t>(n);
        }
        if (used > maxBytes) {
            result.status = ReadStatus::TooLarge;
            result.error = file.string() + " is longer than " + std::to_string(maxBytes) + " bytes";
        } else {
            content.resize(used);
            result.status = ReadStatus::Read;
            result.content = std::move(content);
        }
    }
    ::close(fd);
    return result;
}

} // namespace idlerig
