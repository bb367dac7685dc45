// The idlerig-devserver program itself: its admin commands refuse a database that is not there, it
// refuses a port it cannot listen on, its log stays plain lines whatever a request holds, and an
// installed copy (cmake --install) finds its configuration and assets under its own prefix.

#include "ServerFixture.h"
#include "ServerProgram.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include <sys/stat.h>

namespace {

using idlerig::devserver::test::Program;
namespace fs = std::filesystem;

// Runs the built program as a child process and judges it by its exit code, its output and the
// files it leaves. Each test has a fresh temporary folder, and IDLERIG_DATA_DIR points the
// program's data into it, which keeps the tests away from any real data folder. One test gives an
// admin command a wrong database path; the other installs a copy, lets it serve, and then runs an
// admin command on the database it made.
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

// The port a started server logs on its "listening on http://127.0.0.1:PORT" line, or 0.
int ListeningPort(const std::string& output) {
    const std::string marker = "listening on http://127.0.0.1:";
    const auto at = output.find(marker);
    return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + marker.size());
}

TEST_F(ProgramTest, ControlCharactersOfARequestReachTheLogEscaped) {
    Program server({idlerig::DevServerProgram(), "--port", "0", "--log-level", "debug"},
                   {"IDLERIG_DATA_DIR=" + folder.string()});
    ASSERT_TRUE(server.WaitForOutput("listening on")) << server.Output();
    httplib::Client client("127.0.0.1", ListeningPort(server.Output()));
    client.set_url_encode(false);
    // A forged line after a newline, a terminal colour, a C1 escape (U+009B) and a backslash.
    const auto reply = client.Get("/x%0a[info]%20forged%1b[31m%c2%9bred%5c");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
    ASSERT_TRUE(server.WaitForOutput("red\\x5c 404")) << server.Output();
    const std::string& log = server.Output();
    EXPECT_NE(log.find("GET /x\\x0a[info] forged\\x1b[31m\\xc2\\x9bred\\x5c 404"), std::string::npos) << log;
    EXPECT_EQ(log.find("\n[info] forged"), std::string::npos) << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
    EXPECT_EQ(log.find("\xc2\x9b"), std::string::npos) << log;
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0) << server.Output();
}

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 01000;
}

// Started on a machine where the game never ran: the server makes the data folder (its user's
// alone), its database and the store's key pair, says where, and the game's store simulator then
// takes that key, so its receipts are accepted without a restart.
TEST_F(ProgramTest, OnAFreshDataFolderItMakesThePrivateFilesAndTheStoreKeyTheGameSignsWith) {
    using namespace idlerig::devserver::test;
    const fs::path data = folder / "data";
    {
        // A server with its database elsewhere (a test's, say) leaves the game's data folder alone.
        Program elsewhere(
            {idlerig::DevServerProgram(), "--port", "0", "--db", (folder / "other.sqlite3").string()},
            {"IDLERIG_DATA_DIR=" + data.string()});
        ASSERT_TRUE(elsewhere.WaitForOutput("listening on")) << elsewhere.Output();
        EXPECT_NE(elsewhere.Output().find("every store receipt is refused"), std::string::npos);
        elsewhere.Signal(SIGTERM);
        EXPECT_EQ(elsewhere.Wait(), 0) << elsewhere.Output();
        EXPECT_FALSE(fs::exists(data));
    }
    const mode_t previous = ::umask(022);
    Program server({idlerig::DevServerProgram(), "--port", "0"}, {"IDLERIG_DATA_DIR=" + data.string()});
    ::umask(previous);
    ASSERT_TRUE(server.WaitForOutput("listening on")) << server.Output();
    EXPECT_NE(server.Output().find("made the store key pair: " + (data / "store_key.pem").string()),
              std::string::npos)
        << server.Output();
    EXPECT_EQ(server.Output().find("receipt is refused"), std::string::npos) << server.Output();
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_EQ(ModeOf(data / "devserver.sqlite3"), 0600u);
    EXPECT_EQ(ModeOf(data / "store_key.pem"), 0600u);

    const auto gameKey = idlerig::SimulatedStoreKey::LoadOrCreate(
        idlerig::SimulatedStoreKey::PrivateFileIn(data), idlerig::SimulatedStoreKey::PublicFileIn(data));
    const auto credentials = idlerig::devserver::ServerConfig::Load(SourceConfigFile()).clients.front();
    httplib::Client client("127.0.0.1", ListeningPort(server.Output()));
    const auto signIn = client.Post("/api/v2/users/sign_in",
                                    EncodeForm({{"device_uuid", "fresh-machine"},
                                                {"client_id", credentials.clientId},
                                                {"client_secret", credentials.clientSecret},
                                                {"platform", "android"}}),
                                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(signIn);
    ASSERT_EQ(signIn->status, 200) << signIn->body;
    const std::string token = json::parse(signIn->body)["access_token"];
    const int gems = json::parse(signIn->body)["user"]["points"];
    const auto bought =
        client.Post("/api/v2/market/android/buy_product", {{"Authorization", "Bearer " + token}},
                    EncodeForm({{"sku", "idlerig.gems.20"},
                                {"receipt", StorePayload(gameKey.get(), "idlerig.gems.20", "ORDER-1")}}),
                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(bought);
    EXPECT_EQ(bought->status, 200) << bought->body;
    EXPECT_EQ(json::parse(bought->body)["user"]["points"], gems + 20) << bought->body;
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0) << server.Output();
}

// "Max open files  SOFT  HARD  files" of a running process.
std::pair<std::string, std::string> OpenFileLimits(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Max open files", 0) != 0)
            continue;
        std::istringstream fields(line.substr(14));
        std::string soft, hard;
        fields >> soft >> hard;
        return {soft, hard};
    }
    return {};
}

// Started with a low soft limit on file descriptors (a shell's default of 1024, say), the server
// raises it to the hard limit: every connection is one.
TEST_F(ProgramTest, ItRaisesItsFileDescriptorLimitToTheHardLimit) {
    Program server({"/bin/sh", "-c", "ulimit -Sn 256 && exec \"$0\" --port 0", idlerig::DevServerProgram()},
                   {"IDLERIG_DATA_DIR=" + folder.string()});
    ASSERT_TRUE(server.WaitForOutput("listening on")) << server.Output();
    const auto [soft, hard] = OpenFileLimits(server.Pid());
    ASSERT_FALSE(hard.empty());
    EXPECT_EQ(soft, hard);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0) << server.Output();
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
