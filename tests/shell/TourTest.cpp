// The tour of every screen on one shape, against a development server it starts itself.

#include "shell/Tour.h"
#include "TestPaths.h"

#include "engine/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

namespace idlerig {
namespace {

// Binary mode keeps the PNG bytes unchanged. A file that can't be opened gives an empty string,
// which the size check on each picture then reports.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(TourTest, EveryScreenOfTheScriptIsSavedOnceWithItsNameAndListedOnTheContactSheet) {
#ifndef IDLERIG_HAS_DEVSERVER
    // GTEST_SKIP returns from the test body, so in such a build no folder is made and no tour
    // runs.
    GTEST_SKIP() << "built without the development server";
#endif
    Log::SetStderrEnabled(false);
    std::random_device random;
    const auto folder =
        std::filesystem::temp_directory_path() / ("idlerig_tour_test_" + std::to_string(random()));
    TourOptions options;
    options.folder = folder;
    // The shape's name is also the folder of its pictures and the prefix of their entries in
    // index.html, so the checks below repeat 16x9.
    options.shapes = {{"16x9", 540, 960}};
    options.devserverProgram = DevServerProgram();
    options.playSeconds = 300;
    std::ostringstream out, err;
    // An assertion that stops the test, since everything below reads what the tour wrote.
    ASSERT_EQ(RunTour(options, out, err), 0) << out.str() << err.str();

    // Each picture by its name without the number; the numbers run 01, 02, ... in order.
    std::map<std::string, std::filesystem::path> shots;
    // The key drops two digits and a separator: for 05-menu.png the stem is 05-menu and substr(3)
    // leaves menu. A stem shorter than three characters would throw.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "16x9"))
        shots[entry.path().stem().string().substr(3)] = entry.path();
    for (const char* name : {"loading",
                             "main-new-player",
                             "main-two-lines",
                             "main-bots",
                             "menu",
                             "bots",
                             "upgrades",
                             "investors",
                             "exchange",
                             "support",
                             "shop",
                             "not-enough-gems",
                             "leaderboards",
                             "investors-reset-confirmation",
                             "welcome-back",
                             "house-ad",
                             "contest-available",
                             "contest-screen",
                             "contest-joined",
                             "contest-leaderboard-weekly",
                             "contest-leaderboard-total",
                             "contest-finished",
                             "no-internet"})
        EXPECT_TRUE(shots.count(name)) << "no picture of " << name << "\n" << out.str();
    int tutorialSteps = 0;
    // The bool counts as 0 or 1, so this adds up the names that begin with tutorial-.
    for (const auto& [name, file] : shots)
        tutorialSteps += name.starts_with("tutorial-");
    EXPECT_GE(tutorialSteps, 4);

    // Every picture is a different screen (none is an empty or repeated frame), and the sheet and
    // the page list them all.
    std::map<std::string, std::string> seen;
    const std::string html = ReadBytes(folder / "index.html");
    for (const auto& [name, file] : shots) {
        const std::string bytes = ReadBytes(file);
        EXPECT_GT(bytes.size(), 1000u) << name;
        // The eight bytes are the PNG signature, so a file of another format fails even when it is
        // large enough.
        EXPECT_EQ(bytes.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << name;
        // The whole content is the key. A picture equal to an earlier one isn't inserted, and
        // emplace returns the earlier entry, whose name goes into the message.
        auto [other, added] = seen.emplace(bytes, name);
        EXPECT_TRUE(added) << name << " is the same picture as " << other->second;
        EXPECT_NE(html.find("16x9/" + file.filename().string()), std::string::npos) << name;
    }
    EXPECT_GT(std::filesystem::file_size(folder / "index.png"), 10000u);
    std::filesystem::remove_all(folder);
}

// A shape is either a known name, as 3x4 with its width of 900, or WIDTHxHEIGHT in pixels.
TEST(TourTest, ShapesAreNamedOrSizedAndAnythingElseIsRefused) {
    const auto shapes = ParseTourShapes({"3x4", "720x1280"});
    ASSERT_TRUE(shapes);
    ASSERT_EQ(shapes->size(), 2u);
    EXPECT_EQ((*shapes)[0].width, 900);
    EXPECT_EQ((*shapes)[1].height, 1280);
    // In turn: empty, an unknown name, no height, a third number, too narrow, too high and a
    // negative width.
    for (const char* bad : {"", "tablet", "720x", "720x1280x3", "50x1280", "720x99999", "-720x1280"})
        EXPECT_FALSE(ParseTourShapes({bad})) << bad;
}

} // namespace
} // namespace idlerig
