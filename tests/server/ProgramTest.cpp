// The idlerig-devserver program itself: its admin commands refuse a database that is not there,
// and an installed copy (cmake --install) finds its configuration and assets under its own prefix.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A child process with its stdout and stderr read through one pipe.
class Program {
public:
    explicit Program(std::vector<std::string> args, std::vector<std::string> env = {}) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            throw std::runtime_error("pipe failed");
        _pid = fork();
        if (_pid == 0) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            dup2(pipeEnds[1], STDERR_FILENO);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            for (const auto& entry : env)
                putenv(const_cast<char*>(entry.c_str()));
            std::vector<char*> argv;
            for (auto& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        _out = pipeEnds[0];
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() {
        if (_pid > 0 && !_status) {
            kill(_pid, SIGKILL);
            Wait();
        }
        close(_out);
    }

    // Reads output until it contains `text` or the process ends or `seconds` pass.
    bool WaitForOutput(const std::string& text, double seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (_output.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count())))
                return _output.find(text) != std::string::npos;
        }
        return true;
    }

    void Signal(int signal) { kill(_pid, signal); }

    int Wait() {
        while (ReadSome(-1)) {
        }
        if (!_status) {
            int status = 0;
            waitpid(_pid, &status, 0);
            _status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return *_status;
    }

    const std::string& Output() const { return _output; }

private:
    bool ReadSome(int timeoutMs) {
        pollfd fd{_out, POLLIN, 0};
        if (poll(&fd, 1, timeoutMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = read(_out, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        _output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t _pid = -1;
    int _out = -1;
    std::string _output;
    std::optional<int> _status;
};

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
    Program admin({IDLERIG_DEVSERVER_PATH, "--db", missing.string(), "admin", "users"},
                  {"IDLERIG_DATA_DIR=" + folder.string()});
    EXPECT_NE(admin.Wait(), 0);
    EXPECT_NE(admin.Output().find("no database at " + missing.string()), std::string::npos) << admin.Output();
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(fs::exists(folder / "devserver.sqlite3"));
}

TEST_F(ProgramTest, AnInstalledCopyServesWithItsOwnConfigurationAndAssets) {
    const fs::path prefix = folder / "prefix";
    Program install({IDLERIG_CMAKE_COMMAND, "--install", IDLERIG_BUILD_DIR, "--component", "devserver",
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
