/*
 * Reads and replaces whole files through POSIX calls, reporting failures as exceptions that carry
 * the errno value. A write runs in a fixed order: fill the temporary file, flush it, close it,
 * rename it, then flush the folder. The temporary name depends on the path alone, so overlapping
 * writes of one path would share that file.
 */
#include "persistence/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace idlerig {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
    throw std::system_error(error, std::generic_category(), what + " " + path.string());
}

// Closes the descriptor on every path out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

void AtomicFile::Write(const std::filesystem::path& path, std::string_view text) {
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        // O_TRUNC discards what a killed earlier write may have left. The file sits beside its
        // target because rename cannot cross file systems.
        Descriptor file{::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
        if (file.fd < 0) Fail("cannot create", temp, errno);
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(file.fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // Saved first, because unlink may overwrite errno.
                const int error = errno;
                ::unlink(temp.c_str());
                Fail("cannot write", temp, error);
            }
            // write may take less than it was offered, so the loop goes on from there.
            done += static_cast<std::size_t>(n);
        }
        // Must come before the rename, or a power loss could leave the new name on data that had
        // not reached the disk.
        if (::fsync(file.fd) != 0) {
            const int error = errno;
            ::unlink(temp.c_str());
            Fail("cannot flush", temp, error);
        }
        const int fd = file.fd;
        // Ownership is given up before closing, so the destructor does not close the same
        // descriptor again.
        file.fd = -1;
        if (::close(fd) != 0) {
            const int error = errno;
            ::unlink(temp.c_str());
            Fail("cannot close", temp, error);
        }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        Fail("cannot replace", path, error);
    }
    // Make the rename itself durable.
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    // Best effort: the new content is already in place, so a failure here is not reported.
    if (dir.fd >= 0) ::fsync(dir.fd);
}

std::optional<std::string> AtomicFile::Read(const std::filesystem::path& path) {
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        // A missing file is a normal answer, distinct from an empty file, which gives an empty
        // string.
        if (errno == ENOENT) return std::nullopt;
        Fail("cannot open", path, errno);
    }
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("cannot read", path, errno);
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

}  // namespace idlerig
