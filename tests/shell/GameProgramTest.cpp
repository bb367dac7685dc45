// The game's program as a player starts it from a terminal, where it must say what is wrong in a
// line a person understands and end with a failing exit code: a bad number of seconds, no
// display for the window, a data folder it cannot write to.

#include "TestPaths.h"
#include "net/LivePeers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace idlerig {
namespace {

namespace fs = std::filesystem;

class Folder {
public:
    Folder() {
        std::random_device random;
        _path = fs::temp_directory_path() / fmt::format("idlerig_program_{}", random());
        fs::create_directories(_path);
    }
    ~Folder() {
        std::error_code error;
        fs::permissions(_path, fs::perms::owner_all, error);
        fs::remove_all(_path, error);
    }
    const fs::path& Path() const { return _path; }

private:
    fs::path _path;
};

struct Run {
    int exitCode = -1; // -1: still running after the time allowed (then killed)
    std::string out, err;
};

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the game's program with `arguments` and the environment changes `env` ("NAME=value", or
// "NAME" to remove it), as user nobody when `unprivileged` (root writes into any folder).
Run RunGame(const std::vector<std::string>& arguments, const std::vector<std::string>& env, double seconds,
            bool unprivileged = false) {
    Folder outputs;
    const auto outFile = outputs.Path() / "out", errFile = outputs.Path() / "err";
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<std::string> args{GameProgram()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const auto& change : env) {
            const auto equals = change.find('=');
            if (equals == std::string::npos)
                ::unsetenv(change.c_str());
            else
                ::setenv(change.substr(0, equals).c_str(), change.substr(equals + 1).c_str(), 1);
        }
        if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
    Run run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.out = ReadAll(outFile);
    run.err = ReadAll(errFile);
    return run;
}

TEST(GameProgramTest, ASpanOfSecondsThatIsNoPositiveNumberIsRefusedInWords) {
    Folder data;
    for (const char* seconds : {"-5", "0", "abc", "inf"}) {
        const auto run = RunGame({"--headless", "--seconds", seconds, "--data", data.Path().string(),
                                  "--server", "http://127.0.0.1:9"},
                                 {}, 20);
        EXPECT_NE(run.exitCode, 0) << seconds;
        EXPECT_NE(run.exitCode, -1) << seconds;
        EXPECT_NE(run.err.find("--seconds: must be a positive number of seconds"), std::string::npos)
            << seconds << ": " << run.err;
        EXPECT_LT(run.err.size(), 200u) << run.err;
    }
}

TEST(GameProgramTest, WithoutADisplayTheWindowSaysSoAndWhatToRunInstead) {
    Folder data;
    const auto run = RunGame({"--data", data.Path().string(), "--server", "http://127.0.0.1:9"},
                             {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, 20);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("there is no display"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("idlerig --headless --autoplay"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(data.Path() / "device_id")) << "it started a game it cannot show";
}

// A data folder the game cannot write to: it says so at once, plays, and since its last save
// reaches no file (so the next run cannot find this player), it ends with a failing exit code.
TEST(GameProgramTest, AReadOnlyDataFolderIsSaidAtTheStartAndALostSaveFailsTheRun) {
    testing::DevServerProcess server;
    Folder data;
    ASSERT_EQ(::chmod(data.Path().c_str(), 0555), 0);
    const auto run = RunGame({"--headless", "--autoplay", "--fast-forward", "--seconds", "900", "--data",
                              data.Path().string(), "--server", server.BaseAddress()},
                             {}, 90, true);
    ASSERT_NE(run.exitCode, 126) << "cannot run as user nobody";
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find(fmt::format("idlerig: cannot write to {}: progress will not be kept",
                                       data.Path().string())),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.rfind("idlerig: cannot write to", 0), 0u) << "said at the start: " << run.err;
    EXPECT_NE(run.err.find("the last save could not be written"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("\n  saved "), std::string::npos) << run.out;
}

} // namespace
} // namespace idlerig
