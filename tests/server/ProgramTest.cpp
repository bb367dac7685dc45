// The idlerig-devserver program itself: its admin commands refuse a database that is not there,
// and an installed copy (cmake --install) finds its configuration and assets under its own prefix.

#include "ServerProgram.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>

namespace {

using idlerig::devserver::test::Program;
namespace fs = std::filesystem;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        folder = fs::temp_directory_path() / ("idlerig-devserver-program-" + std::to_string(random()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

TEST_F(ProgramTest, AdminCommandsRefuseADatabaseThatIsNotThere) {
    const fs::path missing = folder / "typo.sqlite3";
    Program admin({idlerig::DevServerProgram(), "--db", missing.string(), "admin", "users"},
                  {"IDLERIG_DATA_DIR=" + folder.string()});
    EXPECT_NE(admin.Wait(), 0);
    EXPECT_NE(admin.Output().find("no database at " + missing.string()), std::string::npos) << admin.Output();
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(fs::exists(folder / "devserver.sqlite3"));
}

TEST_F(ProgramTest, APortOutsideTheRangeIsRefusedNotWrappedAround) {
    for (const char* port : {"99999", "65536", "-1"}) {
        Program server({idlerig::DevServerProgram(), "--port", port},
                       {"IDLERIG_DATA_DIR=" + folder.string()});
        EXPECT_TRUE(server.WaitForOutput("a port is 1 to 65535", 10)) << server.Output();
        server.Signal(SIGTERM);
        EXPECT_NE(server.Wait(), 0) << port;
        EXPECT_EQ(server.Output().find("listening on"), std::string::npos) << server.Output();
    }
}

TEST_F(ProgramTest, AnInstalledCopyServesWithItsOwnConfigurationAndAssets) {
    const fs::path prefix = folder / "prefix";
    Program install({idlerig::CMakeProgram(), "--install", idlerig::BuildDir(), "--component", "devserver",
                     "--prefix", prefix.string()});
    ASSERT_EQ(install.Wait(), 0) << install.Output();

    // Started with no options but a port: configuration, assets and the data folder's database.
    const fs::path data = folder / "data";
    {
        Program server({(prefix / "bin" / "idlerig-devserver").string(), "--port", "0"},
                       {"IDLERIG_DATA_DIR=" + data.string()});
        ASSERT_TRUE(server.WaitForOutput("listening on")) << server.Output();
        EXPECT_NE(server.Output().find("configuration " + (prefix / "share").string()), std::string::npos)
            << server.Output();
        server.Signal(SIGTERM);
        EXPECT_EQ(server.Wait(), 0) << server.Output();
    }
    ASSERT_TRUE(fs::exists(data / "devserver.sqlite3"));

    Program admin({(prefix / "bin" / "idlerig-devserver").string(), "admin", "users"},
                  {"IDLERIG_DATA_DIR=" + data.string()});
    EXPECT_EQ(admin.Wait(), 0) << admin.Output();
    EXPECT_NE(admin.Output().find("device_uuid"), std::string::npos) << admin.Output();
}

} // namespace
