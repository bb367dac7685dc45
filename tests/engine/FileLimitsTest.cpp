// Files the game reads are read only when they are regular files of a sensible size: a huge file
// (a sparse 2 GiB one here, which costs no disk), a folder or a pipe in their place is refused
// before anything is read, and the reader never blocks on them.

#include "engine/AtomicFile.h"
#include "engine/DeviceInfo.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <sys/stat.h>

namespace idlerig {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, closed at the end of its statement, so the text is on disk before
// resize_file extends the file with zeros. The 33 bytes of text at the start mean that a reader
// taking just the beginning would still find something that looks like an id.
void MakeSparse(const fs::path& file, std::uintmax_t size) {
    std::ofstream(file) << "0123456789abcdef0123456789abcdef\n";
    fs::resize_file(file, size);
}

TEST(AtomicFile, ReadAtMostReadsOnlyRegularFilesWithinItsCap) {
    test::TempFolder folder;
    const auto& dir = folder.Path();
    std::ofstream(dir / "small") << "12345";
    std::ofstream(dir / "empty");
    MakeSparse(dir / "huge", 2ull << 30);
    fs::create_directory(dir / "folder");
    // No process writes to this pipe, so a plain blocking open for reading would hang the test
    // rather than fail it.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    using S = AtomicFile::ReadStatus;
    struct Case {
        const char* name;
        std::uintmax_t cap;
        S status;
        std::string content;
    };
    // The cap is inclusive: 5 bytes pass a cap of 5 and are too large for 4. An empty file is Read
    // even with cap 0, so empty content alone does not mean failure; the status does.
    const Case cases[] = {
        {"small", 5, S::Read, "12345"},    {"small", 4, S::TooLarge, ""},     {"empty", 0, S::Read, ""},
        {"huge", 4096, S::TooLarge, ""},   {"folder", 4096, S::NotAFile, ""}, {"pipe", 4096, S::NotAFile, ""},
        {"missing", 4096, S::Missing, ""},
    };
    for (const auto& c : cases) {
        const auto read = AtomicFile::ReadAtMost(dir / c.name, c.cap);
        EXPECT_EQ(read.status, c.status) << c.name << " " << read.error;
        EXPECT_EQ(read.content, c.content) << c.name;
        EXPECT_EQ(static_cast<bool>(read), c.status == S::Read) << c.name;
        if (c.status != S::Read) {
            EXPECT_NE(read.error.find(c.name), std::string::npos) << read.error;
        }
    }
}

TEST(DeviceInfo, AHugeIdFileIsKeptAsideUnreadAndAFolderOrPipeInItsPlaceStopsTheGame) {
    test::TempFolder folder;
    MakeSparse(folder.Path() / "device_id", 2ull << 30);
    {
        test::LogCapture log;
        DeviceInfo device({}, folder.Path());
        EXPECT_EQ(device.DeviceUniqueIdentifier().size(), 32u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "longer than 4096 bytes"));
    }
    // The full 2 GiB size shows that the old file was moved aside whole, while the new device_id
    // has just 33 bytes.
    EXPECT_EQ(fs::file_size(folder.Path() / "device_id.unreadable"), 2ull << 30);
    EXPECT_EQ(fs::file_size(folder.Path() / "device_id"), 33u);

    for (bool pipe : {false, true}) {
        test::TempFolder other;
        const auto file = other.Path() / "device_id";
        if (pipe)
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        else
            fs::create_directory(file);
        // Built outside the try block: a folder or pipe must not make the constructor throw, only
        // the request for the id.
        DeviceInfo device({}, other.Path());
        try {
            device.DeviceUniqueIdentifier();
            // The other message checks sit in the catch block, so without this line a call that
            // returned normally would skip them unnoticed.
            ADD_FAILURE() << "a device_id that is no file gave an id";
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(file.string() + (pipe ? " is not a file" : " is a folder")),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find("stops"), std::string::npos) << text;
        }
        // Unlike the huge file above, a folder or pipe is not moved aside.
        EXPECT_FALSE(fs::exists(other.Path() / "device_id.unreadable"));
    }
}

} // namespace
} // namespace idlerig
