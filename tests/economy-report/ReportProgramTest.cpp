// The report's program writes its chart where it is told, else in the game's data folder, and
// says where on stdout; never into the folder it was started from.

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <random>
#include <string>

namespace idlerig {
namespace {

namespace fs = std::filesystem;

// Runs the program in `folder` with the data folder `data`; its stdout.
std::string Report(const fs::path& folder, const fs::path& data, const std::string& arguments) {
    const std::string command =
        fmt::format("cd '{}' && IDLERIG_DATA_DIR='{}' '{}' --days 0.02 {} 2>&1", folder.string(),
                    data.string(), EconomyReportProgram(), arguments);
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (auto n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        EXPECT_EQ(::pclose(pipe), 0) << out;
    }
    return out;
}

TEST(ReportProgramTest, TheChartGoesWhereItIsToldElseIntoTheDataFolderAndStdoutSaysWhere) {
    std::random_device random;
    const fs::path top = fs::temp_directory_path() / fmt::format("idlerig_report_{}", random());
    const fs::path started = top / "started", data = top / "data";
    fs::create_directories(started);

    auto out = Report(started, data, "");
    EXPECT_TRUE(fs::is_empty(started)) << "the chart was written where the program was started";
    EXPECT_TRUE(fs::exists(data / "economy-report.svg"));
    EXPECT_NE(out.find("chart: " + (data / "economy-report.svg").string()), std::string::npos) << out;

    const fs::path told = top / "charts" / "pacing.svg";
    out = Report(started, data, "--svg '" + told.string() + "'");
    EXPECT_TRUE(fs::exists(told));
    EXPECT_NE(out.find("chart: " + told.string()), std::string::npos) << out;
    EXPECT_TRUE(fs::is_empty(started));
    fs::remove_all(top);
}

} // namespace
} // namespace idlerig
