// idlerig-devserver on a PostgreSQL address that holds a password: the server and its admin commands
// work, and the password shows neither in what they print nor in the process list.

#include "ServerFixture.h"
#include "ServerProgram.h"

#include "TestPaths.h"
#include "server/DatabaseAddress.h"

#include <csignal>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace idlerig::devserver::test {
namespace {

namespace fs = std::filesystem;

class PostgresProgramTest : public ServerFixture {};

// The test database's address with a password written in, as the user part or as a parameter (a
// key's pass phrase too: without SSL on the test cluster it is unused).
std::vector<std::string> WithPassword(const std::string& address, const std::string& password) {
    std::string inUserPart = address;
    inUserPart.replace(0, std::string("postgresql://").size(), "postgresql://idlerig:" + password + "@");
    return {inUserPart, address + "&password=" + password, address + "&sslpassword=" + password};
}

std::string CommandLineOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(PostgresProgramTest, APasswordInTheAddressIsShownNowhere) {
    const std::string password = "Hunter2-Secret";
    const std::string config = SourceConfigFile().string();
    for (const auto& address : WithPassword(DatabaseAddress(), password)) {
        SCOPED_TRACE(MaskedAddress(address));
        {
            Program server({idlerig::DevServerProgram(), "--config", config, "--db", address, "--port", "0"},
                           {"IDLERIG_DATA_DIR=" + folder.string()});
            ASSERT_TRUE(server.WaitForOutput(" (configuration")) << server.Output();
            EXPECT_NE(server.Output().find("database " + MaskedAddress(address)), std::string::npos)
                << server.Output();
            EXPECT_EQ(CommandLineOf(server.Pid()).find(password), std::string::npos);
            server.Signal(SIGTERM);
            EXPECT_EQ(server.Wait(), 0) << server.Output();
            EXPECT_EQ(server.Output().find(password), std::string::npos) << server.Output();
        }
        Program users({idlerig::DevServerProgram(), "--config", config, "--db", address, "admin", "users"});
        EXPECT_EQ(users.Wait(), 0) << users.Output();
        EXPECT_NE(users.Output().find("device_uuid"), std::string::npos) << users.Output();

        // A refused connection names the database, still without the password.
        std::string missing = address;
        missing.replace(missing.find("idlerig_test_"), 13, "no_such_");
        Program refused({idlerig::DevServerProgram(), "--config", config, "--db", missing, "admin", "users"});
        EXPECT_EQ(refused.Wait(), 1) << refused.Output();
        EXPECT_NE(refused.Output().find("does not exist"), std::string::npos) << refused.Output();
        EXPECT_EQ(refused.Output().find(password), std::string::npos) << refused.Output();
    }
    // libpq refuses a keyword in capitals; the message that names the address still hides its value.
    Program capitals({idlerig::DevServerProgram(), "--config", config, "--db",
                      DatabaseAddress() + "&PASSWORD=" + password, "admin", "users"});
    EXPECT_EQ(capitals.Wait(), 1) << capitals.Output();
    EXPECT_NE(capitals.Output().find("PASSWORD"), std::string::npos) << capitals.Output();
    EXPECT_EQ(capitals.Output().find(password), std::string::npos) << capitals.Output();
}

// The test cluster trusts every login on its socket: the socket and its folder are its owner's alone.
TEST_F(PostgresProgramTest, TheTestClustersSocketIsItsOwnersAlone) {
    const std::string& address = DatabaseAddress();
    const auto start = address.find("host=") + 5;
    const fs::path socketFolder = address.substr(start, address.find('&', start) - start);
    for (const fs::path& path : {socketFolder, socketFolder.parent_path(), socketFolder / ".s.PGSQL.5432"}) {
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0) << path;
        EXPECT_EQ(status.st_mode & 077, 0u) << path;
    }
}

} // namespace
} // namespace idlerig::devserver::test
