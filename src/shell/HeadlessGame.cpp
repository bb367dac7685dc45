/*
 * Plays the game without a visible window and reports the run as text. One loop steps the app,
 * answers its popups, adds up game time and prints table rows; a closing stage then saves, waits
 * for outside work and prints totals. Live state and the saved record are both turned into the
 * same row type, so both print in identical columns. The popup handlers only note what happened in
 * locals, and the loop acts on it after the frame. Two kinds of time must not be mixed: `played`
 * counts game seconds in the main scene, while retries, deadlines and the summary use the
 * monotonic wall clock.
 */
#include "shell/HeadlessGame.h"

#include "economy/PlayerData.h"
#include "engine/AppPaths.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/QuitSignals.h"
#include "game/FastForward.h"
#include "mining/MinerGenerator.h"
#include "net/ApiInterface.h"
#include "persistence/LocalSaveController.h"
#include "persistence/SaveManager.h"
#include "screens/common/Look.h"
#include "screens/common/ViewPath.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/WindowedScreens.h"
#include "shell/AutoPlayer.h"
#include "ui/Display.h"
#include "ui/NavigationSystem.h"
#include "ui/UiScene.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace idlerig {
namespace {

using WallClock = std::chrono::steady_clock;

double SecondsSince(WallClock::time_point start) {
    return std::chrono::duration<double>(WallClock::now() - start).count();
}

// Column heads of the rig counts: the currencies' ticker symbols (XBT for Bitcoin, so that no two
// columns are headed "BTC").
std::string_view Ticker(MinerType type) {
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
        return "XBT";
    }
    // Reached only by a value with no case above. Leaving out a default label lets the compiler's
    // switch warning name a miner type added later.
    return "?";
}

// An amount in at most ten characters: 0.0002, 512.250, 12.500K, 3.141Qa, 1.000e45.
std::string Amount(const LargeNumber& value) {
    // Indexed by magnitude, which counts powers of one thousand: 3.141 at magnitude 5 prints as
    // 3.141Qa.
    static constexpr std::array<const char*, 12> kSuffixes{"",   "K",  "M",  "B",  "T",  "Qa",
                                                           "Qi", "Sx", "Sp", "Oc", "No", "Dc"};
    if (value.coefficient == 0.0)
        return "0";
    // Negative magnitudes must leave here, because the cast to an unsigned index below would turn
    // them into huge numbers.
    if (value.magnitude < 0)
        return fmt::format("{:.3g}", value.Standard());
    // Magnitudes 0 to 11 have a suffix. From 12 on the exponent form takes over, so 1 at magnitude
    // 15 prints as 1.000e45.
    if (value.magnitude < static_cast<std::int32_t>(kSuffixes.size()))
        return fmt::format("{:.3f}{}", value.coefficient,
                           kSuffixes[static_cast<std::size_t>(value.magnitude)]);
    // Widened before the multiplication, since three times a large 32-bit magnitude may not fit in
    // 32 bits.
    return fmt::format("{:.3f}e{}", value.coefficient, 3 * static_cast<std::int64_t>(value.magnitude));
}

// One table line, filled by LiveRow or SavedRow and printed by PrintRow. `rigs` holds one count
// per generator in the order of app.Generators(), the same order in which PrintHeader writes the
// heads; another order would put counts under the wrong ticker.
struct Row {
    std::string time;
    LargeNumber btc, usd, investors;
    std::int32_t gems = 0;
    std::vector<std::int32_t> rigs;
};

// What each column is, then the column heads; no line is wider than 100 characters.
void PrintHeader(std::ostream& out, const GameApp& app) {
    out << "played: game time in the main scene; BTC, USD: the balances; gems; investors owned;\n";
    std::string legend = "then the rigs owned on each line:";
    for (const auto& generator : app.Generators()) {
        const auto entry =
            fmt::format(" {} {},", Ticker(generator->GetMinerType()), generator->GetMinerName());
        // Each entry brings its own leading space and trailing comma. One that would push the line
        // past 100 characters starts a new line, indented by three spaces.
        if (legend.size() + entry.size() > 100) {
            out << legend << '\n';
            legend = "   ";
        }
        legend += entry;
    }
    // The last entry's comma has nothing to separate.
    legend.pop_back();
    out << legend << '\n';
    // These widths are repeated in PrintRow and have to be changed in both places, or the heads
    // and the values drift apart.
    std::string line =
        fmt::format("{:>7} {:>10} {:>10} {:>5} {:>10}", "played", "BTC", "USD", "gems", "investors");
    for (const auto& generator : app.Generators())
        line += fmt::format("{:>5}", Ticker(generator->GetMinerType()));
    out << line << '\n';
}

void PrintRow(std::ostream& out, const Row& row) {
    std::string line = fmt::format("{:>7} {:>10} {:>10} {:>5} {:>10}", row.time, Amount(row.btc),
                                   Amount(row.usd), row.gems, Amount(row.investors));
    for (auto rigs : row.rigs)
        line += fmt::format("{:>5}", rigs);
    // Flushed on each row, so that progress shows at once even when the output is a pipe or a
    // file.
    out << line << std::endl;
}

// The initialisers follow the field order of Row: the prestige amount lands in `investors` and the
// premium credits in `gems`. `played` is only the label of the row; the balances are those of the
// moment of the call.
Row LiveRow(GameApp& app, double played) {
    auto& player = app.Player();
    Row row{fmt::format("{:.0f}s", played),  player.BtcAmount().Value(),      player.UsdAmount().Value(),
            player.PrestigeAmount().Value(), player.PremiumCredits().Value(), {}};
    for (const auto& generator : app.Generators())
        row.rigs.push_back(generator->GetMinerCount().Value());
    return row;
}

// The game as the save wrote it; the rigs by line, in line order.
Row SavedRow(GameApp& app, const PlayerSaveInfo& saved) {
    // Balances and investors come from the saved record, but the gems are read from the live
    // player.
    Row row{"saved",
            LargeNumber(saved.btc_coof, saved.btc_magnitude),
            LargeNumber(saved.usd_coof, saved.usd_magnitude),
            LargeNumber(saved.investors_coof, saved.investors_magnitude),
            app.Player().PremiumCredits().Value(),
            {}};
    for (const auto& generator : app.Generators()) {
        // Saved miners are matched by type and not by position. A line without a saved miner shows
        // 0, and null entries are skipped.
        std::int32_t rigs = 0;
        for (const auto& miner : saved.miners)
            if (miner && miner->GetMinerType() == generator->GetMinerType())
                rigs = miner->rig_count;
        row.rigs.push_back(rigs);
    }
    return row;
}

} // namespace

// For 600 s, a step of 30 would give 20 rows and a step of 60 gives 10, so a row comes every 60 s.
double DefaultPrintInterval(double seconds) {
    static constexpr std::array<double, 17> kSteps{1,   2,   5,    10,   15,   30,    60,    120,  300,
                                                   600, 900, 1800, 3600, 7200, 21600, 43200, 86400};
    for (double step : kSteps)
        if (seconds / step <= 12)
            return step;
    // Runs longer than twelve days pass every step and still get one row a day, so these may print
    // more than twelve.
    return kSteps.back();
}

// The locals are declared in the order of their dependence: loop, screens, app, then the player
// and the subscriptions that refer to them. They are destroyed in reverse, so nothing outlives
// what it points to. The returns inside the loop skip the closing stage and its summary.
int RunHeadlessGame(const HeadlessGameOptions& options, std::ostream& out, std::ostream& err) {
    MainLoop loop;
    WindowedScreens::Settings screenSettings;
    screenSettings.windowPixels = {static_cast<float>(options.width), static_cast<float>(options.height)};
    auto screens = std::make_shared<WindowedScreens>(screenSettings);
    // A copy, so that the two fields set below can override whatever the caller put in its own
    // settings.
    GameAppSettings settings = options.app;
    settings.fastForward = options.fastForward;
    settings.screens = screens;
    GameApp app(loop, settings);
    const auto dataFolder = AppPaths::DataFolder();
    // Only a warning: the run goes on, and the exit code depends on the write error of the last
    // save.
    if (auto problem = AppPaths::WriteProblem(dataFolder))
        err << fmt::format("idlerig: cannot write to {}: progress will not be kept ({})\n",
                           dataFolder.string(), *problem);
    FastForward fastForward(app, options.frameSeconds);
    // Installed before the app starts, so that start-up already sees this clock. In a real-time
    // run the function is ignored.
    if (options.fastForward && options.serverClockSeconds)
        app.Player().KeepServerClockToRealTime(options.serverClockSeconds);
    std::unique_ptr<AutoPlayer> player;
    if (options.autoplay)
        player = std::make_unique<AutoPlayer>(app, *screens, options.habits);

    // Screenshots: the same view tree drawn off-screen now and then.
    std::unique_ptr<Display> display;
    std::vector<std::string> shots;
    std::vector<double> shotTimes;
    if (options.screenshotFolder && options.screenshots > 0) {
        display = Display::Open({options.width, options.height, "idlerig", true, false});
        // A display that does not open costs only the pictures: takeShot then returns early and
        // the run goes on.
        if (!display)
            err << "idlerig: no screenshots: the off-screen display cannot be opened\n";
        // Four shots over 60 s fall at 0, 20, 40 and 60. A single shot is placed at 0, which also
        // keeps the divisor from being zero.
        for (int i = 0; i < options.screenshots; ++i)
            shotTimes.push_back(options.screenshots == 1 ? 0.0
                                                         : options.seconds * i / (options.screenshots - 1));
        std::filesystem::create_directories(*options.screenshotFolder);
    }
    auto takeShot = [&](double playedSeconds) {
        UiScene* ui = screens->CurrentScene();
        if (!display || !ui)
            return;
        display->GetRenderer().Clear(Look::Background);
        ui->Draw(display->GetRenderer());
        // Padding to five digits keeps the files in time order when sorted by name: 20 s gives
        // main_00020s.png.
        const auto file = (std::filesystem::path(*options.screenshotFolder) /
                           fmt::format("main_{:05.0f}s.png", playedSeconds))
                              .string();
        if (display->SaveScreenshot(file))
            shots.push_back(file);
    };
    std::size_t nextShot = 0;
    const double printEvery =
        options.printEverySeconds > 0 ? options.printEverySeconds : DefaultPrintInterval(options.seconds);
    const std::string server = app.Api().Environment().base_address;

    // The start-up's popups, as a player would meet them: the no-internet popup is retried after a
    // second, a few times; a forced update or a refused account end the run.
    int failedStartups = 0;
    std::function<void()> retry;
    WallClock::time_point retryAt;
    std::optional<std::string> fatal;
    CompositeSubscription popups;
    popups += app.Player().needShowNoInternetPopup.Subscribe([&](const std::function<void()>& action) {
        // Calling an empty std::function would throw, and with nothing to retry this does not
        // count as a failed start-up.
        if (!action)
            return;
        ++failedStartups;
        // Kept for the loop, which calls it between frames once the wait is over.
        retry = action;
        retryAt = WallClock::now() + std::chrono::seconds(1);
    });
    popups += app.Player().needForceUpdatePopup.Subscribe([&](const std::string& url) {
        fatal = fmt::format("idlerig: the game server at {} asks for a newer version of the game ({})",
                            server, url);
    });
    // The value is not looked at: any notification here ends the run after the current frame.
    popups += app.Player().needNoAccessPopup.Subscribe([&](const bool&) {
        fatal = fmt::format("idlerig: the game server at {} refuses this player (no access)", server);
    });

    const auto wallStart = WallClock::now();
    std::optional<double> mainSceneWallSeconds;
    double played = 0;
    double nextPrint = 0;
    bool connectionPopupShown = false;
    // Starts at the clock's epoch, so the first RECONNECT is pressed without a wait.
    WallClock::time_point reconnectAt;
    std::uint64_t frames = 0;
    QuitSignals signals(loop); // Ctrl-C or kill: saved and ended as at the normal end
    app.Start();
    while (played < options.seconds && !signals.Requested()) {
        if (options.fastForward) {
            fastForward.Step();
        } else {
            loop.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        ++frames;
        if (fatal) {
            err << *fatal << '\n';
            return 1;
        }
        // The second of waiting is real time even when fast-forwarding, since the server answers
        // in real time.
        if (retry && WallClock::now() >= retryAt) {
            // With the default of three attempts, the first two failures are retried and the third
            // ends the run.
            if (failedStartups >= options.startupAttempts) {
                err << fmt::format(
                    "idlerig: cannot reach the game server at {} ({}). Start it (scripts/run starts "
                    "one on 127.0.0.1:3000) or name another with --server URL.\n",
                    server, app.Player().LastStartupError());
                return 1;
            }
            Log::Info("Headless: pressing the no-internet popup's retry");
            // Moved out and cleared before the call, because the action may fail at once and store
            // a new retry, which clearing afterwards would lose.
            auto action = std::move(retry);
            retry = nullptr;
            action();
        }
        // Outside the main scene no game time is counted and no row, popup press or picture is
        // due.
        if (!app.InMainScene())
            continue;
        // Reaching the main scene resets the count, so the limit applies to failures in a row.
        failedStartups = 0;
        if (!mainSceneWallSeconds) {
            mainSceneWallSeconds = SecondsSince(wallStart);
            PrintHeader(out, app);
        }
        played += loop.DeltaTime();
        // At most one row a frame. It is labelled with the scheduled time, so a 60 s run shows 0s,
        // 5s, 10s and not the frame times that happened to cross them.
        if (played >= nextPrint) {
            PrintRow(out, LiveRow(app, nextPrint));
            nextPrint += printEvery;
        }
        // The no-internet popup of the main scene: pressed as a player would, every two seconds.
        if (auto* main = screens->MainScene()) {
            // Every other popup with a message (not enough gems, a failed request) is printed too.
            if (!main->Navigation().onInfoPopupShown) {
                main->Navigation().onInfoPopupShown = [&err](const std::string& title,
                                                             const std::string& subtitle) {
                    err << fmt::format("idlerig: popup: {} ({})\n", title, subtitle);
                };
            }
            const bool showing = main->Navigation().noInternetPopupShows;
            // Comparing with the state of the previous frame prints the message once for each
            // appearance, however often the button is pressed meanwhile.
            if (showing && !connectionPopupShown)
                err << fmt::format("idlerig: popup: No Internet Connection (the game server at {} does not "
                                   "answer); pressing RECONNECT\n",
                                   server);
            if (showing && WallClock::now() >= reconnectAt) {
                reconnectAt = WallClock::now() + std::chrono::seconds(2);
                ViewPath::Tap(*screens->CurrentScene(), "InfoPopup/CtaButton");
            }
            connectionPopupShown = showing;
        }
        if (nextShot < shotTimes.size() && played >= shotTimes[nextShot]) {
            takeShot(played);
            ++nextShot;
        }
    }
    // Quit: the quit save reaches the file and the server; no game time runs meanwhile, so nothing
    // is mined after it.
    if (!signals.Requested())
        loop.NotifyQuit();
    // Five seconds of real time at most, so a server that does not answer cannot hold up the exit
    // for longer.
    const auto quitDeadline = WallClock::now() + std::chrono::seconds(5);
    while (app.HasOutsideWorkPending() && WallClock::now() < quitDeadline) {
        loop.StepFrame(0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A run cut short by a signal still gets one closing picture; the other planned ones are
    // dropped.
    if (nextShot < shotTimes.size())
        takeShot(played);
    // Empty when the game has not saved yet. That case is told apart below from a record that
    // exists but did not reach the file.
    const auto saved = app.Container().Resolve<SaveManager>()->LastSavedRecord();
    const auto& writeError = app.Container().Resolve<LocalSaveController>()->LastWriteError();
    if (saved && !writeError)
        PrintRow(out, SavedRow(app, *saved));
    else if (!saved)
        out << "nothing was saved (the game saves once its tutorial is finished)\n";
    else
        err << fmt::format("idlerig: the last save could not be written to {} ({}): this run's progress is "
                           "not kept\n",
                           dataFolder.string(), *writeError);

    const double wall = SecondsSince(wallStart);
    out << fmt::format("game time {:.0f} s played in {:.2f} s wall, {} frames ({:.0f} frames/s)", played,
                       wall, frames, frames / (wall > 0 ? wall : 1))
        << '\n';
    // A value of 0.000 means the main scene was not reached, as when a signal arrives during
    // start-up.
    out << fmt::format("main scene reached after {:.3f} s wall", mainSceneWallSeconds.value_or(0)) << '\n';
    if (player) {
        const auto& c = player->Counts();
        out << fmt::format("autoplay: {} taps, {} purchases, {} resets for investors, {} exchanges by hand",
                           c.taps, c.purchases, c.resets, c.manualExchanges)
            << '\n';
        out << fmt::format("autoplay: ads watched for {} boosters, {} time skips, {} welcome-back offers; "
                           "{} tap boosters",
                           c.adBoosters, c.timeSkips, c.welcomeBackAds, c.clickBoosters)
            << '\n';
        out << fmt::format("autoplay: {} shop boosters bought with gems, {} kept items used, {} contest "
                           "visits, {} rewards claimed",
                           c.shopBoosters, c.keptItemsUsed, c.contestVisits, c.rewardsClaimed)
            << '\n';
    }
    if (!shots.empty())
        out << fmt::format("screenshots of the main screen ({}) in {}", shots.size(),
                           *options.screenshotFolder)
            << '\n';
    // Only a record that could not be written gives 1 here; a run that had nothing to save yet
    // ends with 0.
    return saved && writeError ? 1 : 0;
}

} // namespace idlerig
