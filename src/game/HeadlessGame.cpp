/*
 * Drives the game from a plain loop and reports it as text. RunHeadlessGame starts the app, steps
 * frames until the game time is used up, and prints a row whenever one is due. It then signals the
 * quit and keeps running frames for a while so that the last save can finish, before printing the
 * final row and the totals. The moment the main scene is first seen gives both a printed figure
 * and the exit code.
 */
#include "game/HeadlessGame.h"

#include "economy/PlayerData.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "game/AutoPlayer.h"
#include "mining/MinerGenerator.h"
#include "persistence/LocalSaveController.h"

#include <fmt/format.h>

#include <chrono>
#include <ostream>
#include <thread>

namespace idlerig {

// The currencies' ticker symbols, as column heads of the rig counts.
static std::string_view Ticker(MinerType type) {
    switch (type) {
    case MinerType::Junkcoin:
        return "JKC";
    case MinerType::NEM:
        return "XEM";
    case MinerType::Komodo:
        return "KMD";
    case MinerType::Neo:
        return "NEO";
    case MinerType::Litecoin:
        return "LTC";
    case MinerType::Monero:
        return "XMR";
    case MinerType::Dash:
        return "DASH";
    case MinerType::Ethereum:
        return "ETH";
    case MinerType::Bitcoin_Cash:
        return "BCH";
    case MinerType::Bitcoin:
        return "BTC";
    }
    // Reached only by a type with no case above; its column still gets a head.
    return "?";
}

// The widths and the order must match PrintRow, or the heads no longer stand over their columns.
// Both walk Generators() in the same order.
static void PrintHeader(std::ostream& out, const GameApp& app) {
    std::string line =
        fmt::format("{:>8} {:>20} {:>20} {:>6} {:>16} ", "time", "BTC", "USD", "gems", "investors");
    for (auto& generator : app.Generators())
        line += fmt::format("{:>6}", Ticker(generator->GetMinerType()));
    out << line << '\n';
}

static void PrintRow(std::ostream& out, GameApp& app, double time) {
    auto& player = app.Player();
    // The time takes 7 places plus the "s", which makes up the header's 8.
    std::string line =
        fmt::format("{:>7.0f}s {:>20} {:>20} {:>6} {:>16} ", time, player.BtcAmount().Value().ToString(),
                    player.UsdAmount().Value().ToString(), player.PremiumCredits().Value(),
                    player.PrestigeAmount().Value().ToString());
    for (auto& generator : app.Generators())
        line += fmt::format("{:>6}", generator->GetMinerCount().Value());
    // Flushed with each row, so progress shows during a real-time run even when the output is
    // buffered.
    out << line << std::endl;
}

int RunHeadlessGame(const HeadlessGameOptions& options, std::ostream& out) {
    // Declared before the app, which keeps a reference to it, so the loop is destroyed last.
    MainLoop loop;
    GameApp app(loop, options.app);
    std::unique_ptr<AutoPlayer> player;
    if (options.autoplay)
        player = std::make_unique<AutoPlayer>(app);

    const auto wallStart = std::chrono::steady_clock::now();
    std::optional<double> mainSceneWallSeconds;
    app.Start();
    PrintHeader(out, app);

    double nextPrint = 0;
    std::uint64_t frames = 0;
    while (loop.Time() < options.seconds) {
        if (options.fastForward) {
            // Each step adds a fixed length of game time: at 1/30 s, 60 s of game take about 1800
            // frames, however fast they run.
            loop.StepFrame(options.frameSeconds);
        } else {
            loop.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        ++frames;
        // Taken once, at the first frame that ends in the main scene; later reloads do not change
        // it.
        if (!mainSceneWallSeconds && app.InMainScene())
            mainSceneWallSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        // The first row comes with the first frame, as nextPrint starts at 0. Adding the interval
        // to the due time, not to the current time, keeps rows near 10, 20, 30 without drift.
        if (loop.Time() >= nextPrint) {
            PrintRow(out, app, loop.Time());
            nextPrint += options.printEverySeconds;
        }
    }
    loop.NotifyQuit();
    // Let the quit save reach the file and the server before the app ends.
    auto& localSave = *app.Container().Resolve<LocalSaveController>();
    const auto quitDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // While file tasks are pending, the left side of the test is true and the count stays
    // untouched. The 30 frames, about 0.3 s with the 10 ms sleeps, are therefore spent only when
    // no file work waits, and the 5 s deadline bounds both.
    int settleFrames = 30;
    while (std::chrono::steady_clock::now() < quitDeadline &&
           (localSave.PendingFileTasks() > 0 || settleFrames-- > 0)) {
        loop.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    PrintRow(out, app, loop.Time());

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    out << fmt::format("game time {:.0f} s in {:.2f} s wall, {} frames ({:.0f} frames/s)", loop.Time(), wall,
                       frames, frames / (wall > 0 ? wall : 1))
        << '\n';
    if (mainSceneWallSeconds)
        out << fmt::format("main scene reached after {:.3f} s wall", *mainSceneWallSeconds) << '\n';
    else
        out << "the main scene was not reached\n";
    if (player)
        out << fmt::format("autoplay: {} purchases, {} resets for investors", player->Purchases(),
                           player->Resets())
            << '\n';
    // Only the main loop above sets the value, so a scene reached during the closing frames still
    // returns 1.
    return mainSceneWallSeconds ? 0 : 1;
}

} // namespace idlerig
