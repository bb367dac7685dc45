// The game's program stopped by SIGTERM (a service manager, `kill`) while it plays headless: it
// saves and ends within a second or two, as at its normal end, with the saved game as its table's
// last row.

#include "TestPaths.h"
#include "net/LivePeers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace idlerig {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

pid_t StartGame(const std::vector<std::string>& arguments, const std::filesystem::path& output) {
    std::vector<std::string> args{idlerig::GameProgram()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The exit status, or -1 when the process is still running after `seconds`.
int WaitFor(pid_t pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

TEST(QuitSignalTest, SigtermWhilePlayingSavesAndEndsTheRun) {
    testing::DevServerProcess server;
    std::random_device random;
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("idlerig_quit_{}", random());
    std::filesystem::create_directories(folder);
    const std::vector<std::string> common{"--headless",         "--autoplay", "--server",
                                          server.BaseAddress(), "--data",     folder.string()};
    // A first run plays past the tutorial (the game saves from then on).
    auto first = common;
    first.insert(first.end(), {"--fast-forward", "--seconds", "900"});
    const pid_t warmup = StartGame(first, folder / "first.txt");
    ASSERT_GT(warmup, 0);
    ASSERT_EQ(WaitFor(warmup, 60), 0) << ReadAll(folder / "first.txt");

    // The second plays in real time for up to ten minutes; a signal ends it once it plays.
    auto second = common;
    second.insert(second.end(), {"--seconds", "600"});
    const pid_t game = StartGame(second, folder / "second.txt");
    ASSERT_GT(game, 0);
    for (int i = 0; i < 500 && ReadAll(folder / "second.txt").find(" played ") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(::kill(game, SIGTERM), 0);
    const auto signalled = std::chrono::steady_clock::now();
    const int status = WaitFor(game, 10);
    if (status < 0)
        ::kill(game, SIGKILL);
    ASSERT_EQ(status, 0) << ReadAll(folder / "second.txt");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count(), 3.0);
    const std::string out = ReadAll(folder / "second.txt");
    EXPECT_NE(out.find("\n  saved "), std::string::npos) << out;
    EXPECT_NE(out.find("game time"), std::string::npos) << out;
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace idlerig
