// The headless game as its command runs it, against the development server on loopback.

#include "shell/HeadlessGame.h"
#include "engine/AppConfig.h"
#include "net/LivePeers.h"
#include "persistence/LocalSaveController.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace idlerig {
namespace {

using testing::DevServerProcess;

std::filesystem::path NewFolder() {
    std::random_device random;
    auto folder = std::filesystem::temp_directory_path() / ("idlerig_headless_" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    return folder;
}

// The development server with a steady BTC price, so that two runs minutes apart exchange at the
// same rate.
nlohmann::json SteadyPrice() {
    return {
        {"price_feed", {{"anchor_price", 50000.0}, {"long_run_price", 50000.0}, {"daily_volatility", 0.0}}}};
}

struct Session {
    int exitCode = 0;
    std::vector<std::string> lines; // stdout
    std::string err;
};

Session Play(const std::string& server, const std::filesystem::path& data, double seconds) {
    HeadlessGameOptions options;
    options.seconds = seconds;
    options.fastForward = true;
    options.autoplay = true;
    options.app.dataFolder = data;
    options.app.baseAddress = server;
    options.app.fastSimulators = true;
    std::ostringstream out, err;
    Session run;
    run.exitCode = RunHeadlessGame(options, out, err);
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        run.lines.push_back(line);
    run.err = err.str();
    return run;
}

// The saved game of the data folder with its time stamps taken out; `stamp` gets its save time.
nlohmann::json SavedGame(const std::filesystem::path& data, std::int64_t& stamp) {
    std::ifstream in(data / "default_saves");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    const auto config = AppConfig::Load(AppConfig::FindPath());
    auto saved = nlohmann::json::parse(
        LocalSaveController::DecodeSaveText(text, LocalSaveController::PassPhrase(config))->ToJson());
    stamp = saved["file_updated_time"].get<std::int64_t>();
    saved.erase("file_updated_time");
    for (auto& miner : saved["miners"]) {
        miner.erase("started_at");
        miner.erase("lastSaveTime");
    }
    return saved;
}

// The table's rows: from the column heads to the row of the saved game.
std::vector<std::string> Table(const Session& run) {
    std::vector<std::string> rows;
    bool inTable = false;
    for (const auto& line : run.lines) {
        inTable = inTable || line.find(" played ") != std::string::npos;
        if (inTable)
            rows.push_back(line);
        if (line.find("saved") != std::string::npos)
            break;
    }
    return rows;
}

// The last ten numbers of a row: the rigs of each line.
std::vector<int> Rigs(const std::string& row) {
    std::vector<int> numbers;
    std::istringstream words(row);
    for (std::string word; words >> word;)
        numbers.push_back(std::atoi(word.c_str()));
    return {numbers.end() - 10, numbers.end()};
}

// The same fast-forwarded session against a fresh server gives the same table and the same save,
// run after run (the way physics engines test determinism); the last row is the saved game, and a
// later run starts its table with that game.
TEST(HeadlessGameTest, AFastForwardedSessionGivesTheSameGameEveryRun) {
    std::vector<Session> runs;
    std::vector<nlohmann::json> saves;
    std::vector<std::filesystem::path> folders;
    for (int i = 0; i < 2; ++i) {
        DevServerProcess server(SteadyPrice());
        folders.push_back(NewFolder());
        runs.push_back(Play(server.BaseAddress(), folders.back(), 900));
        ASSERT_EQ(runs.back().exitCode, 0) << runs.back().err;
        std::int64_t stamp = 0;
        saves.push_back(SavedGame(folders.back(), stamp));
        // 900 s played in about a second: the save is stamped with the real time, not 900 s ahead.
        EXPECT_LE(stamp, static_cast<std::int64_t>(std::time(nullptr)) + 2);
        if (i == 1) {
            // The same device starts again: the first row is the loaded game, not zeros.
            const Session again = Play(server.BaseAddress(), folders.back(), 10);
            ASSERT_EQ(again.exitCode, 0) << again.err;
            const auto table = Table(again);
            ASSERT_GE(table.size(), 2u);
            EXPECT_EQ(Rigs(table[1]), Rigs(Table(runs.back()).back()));
        }
    }
    const auto table = Table(runs[0]);
    ASSERT_EQ(table.size(), 10u); // heads, a row every 120 s from 0 to 840 s, the saved game
    EXPECT_EQ(table, Table(runs[1]));
    EXPECT_EQ(saves[0].dump(), saves[1].dump())
        << "state hashes " << std::hash<std::string>{}(saves[0].dump()) << " and "
        << std::hash<std::string>{}(saves[1].dump());
    std::vector<int> savedRigs;
    for (const auto& miner : saves[0]["miners"])
        savedRigs.push_back(miner["rig_count"].get<int>());
    EXPECT_EQ(Rigs(table.back()), savedRigs);
    EXPECT_GT(savedRigs[0], 1); // the built-in player did play
    for (const auto& line : runs[0].lines)
        EXPECT_LE(line.size(), 100u) << line;
    for (const auto& folder : folders)
        std::filesystem::remove_all(folder);
}

// A port where nothing listens: connections are refused at once.
int RefusingPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

TEST(HeadlessGameTest, WithoutAServerOneLineNamesItsAddressAndWhatToDo) {
    const auto folder = NewFolder();
    const std::string address = "http://127.0.0.1:" + std::to_string(RefusingPort());
    const Session run = Play(address, folder, 60);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Table(run).empty()) << "no table of zeros";
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(address), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--server"), std::string::npos) << run.err;
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace idlerig
