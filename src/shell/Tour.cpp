/*
 * Walks the game through its screens in several window shapes and leaves numbered pictures, a
 * contact sheet and an HTML page. Each shape gets its own work folder and, unless a server address
 * is given, its own development server; a fixed script then drives the game by taps on named
 * views. A step that is not reached goes on a list and the script moves on, though a main scene
 * that does not appear ends that shape. Game time is stepped by hand while the server answers in
 * real time, which is why waits mix frames, short sleeps and wall-clock deadlines.
 */
#include "shell/Tour.h"

#include "economy/PlayerData.h"
#include "engine/Clock.h"
#include "engine/HttpTransport.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "game/FastForward.h"
#include "game/GameApp.h"
#include "mining/MinerGenerator.h"
#include "persistence/PlayerPrefsHelper.h"
#include "screens/common/Look.h"
#include "screens/common/Tutorial.h"
#include "screens/common/ViewPath.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/WindowedScreens.h"
#include "screens/playground/PlaygroundScreenPresenter.h"
#include "screens/welcomeback/WelcomeBackPopup.h"
#include "services/SimulatedAdsService.h"
#include "shell/AutoPlayer.h"
#include "ui/Button.h"
#include "ui/Display.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <cairo.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <thread>

// POSIX leaves the declaration of this variable to the program. Spawn hands it on, so children
// inherit the environment unchanged.
extern char** environ;

namespace idlerig {
namespace {

using WallClock = std::chrono::steady_clock;

// A file that cannot be opened gives an empty string, so a log that does not exist yet reads like
// one without text.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `arguments` with stdout and stderr into `output`; the child's pid, or -1.
int Spawn(const std::vector<std::string>& arguments, const std::filesystem::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file becomes descriptor 1 and is then duplicated to 2. In this order both streams share
    // one file offset and do not write over each other. An earlier file of that name is emptied.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The pointers lead into `arguments`, which outlives the call. The list has to end with a null
    // pointer.
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // argv[0] is taken as the path itself, with no search of PATH, so callers pass the program's
    // location. Failure comes back as the return value and not through errno.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// idlerig-devserver beside this program (installed) or in the build tree (app/idlerig/../../server).
std::filesystem::path FindDevServer() {
    std::error_code error;
    // The link names the running executable whatever the current folder is. Where it cannot be
    // read, the empty path tells the caller that no server was found.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const auto folder = self.parent_path();
    // The neighbour is tried first. For a program at build/app/idlerig/idlerig the second
    // candidate is build/server/idlerig-devserver.
    for (const auto& candidate :
         {folder / "idlerig-devserver", folder.parent_path().parent_path() / "server" / "idlerig-devserver"})
        if (std::filesystem::exists(candidate))
            return candidate;
    return {};
}

// A development server of the tour's own: its database in a temporary folder, on a free loopback
// port (it names the port in its log once it accepts requests). Stopped with its object.
class TourServer {
public:
    TourServer(std::filesystem::path program, std::filesystem::path folder)
        : _program(std::move(program)), _folder(std::move(folder)) {}
    ~TourServer() { Stop(); }
    // Copies would both signal and wait for the same process.
    TourServer(const TourServer&) = delete;
    TourServer& operator=(const TourServer&) = delete;

    // False with the reason in `problem` when it does not come up within 20 s.
    bool Start(std::string& problem) {
        auto arguments = Common();
        // Port 0 lets the system pick a free port, so the real number has to be read from the log
        // below.
        arguments.insert(arguments.end(), {"--host", "127.0.0.1", "--port", "0", "--log-level", "info"});
        const auto log = _folder / "server.log";
        _pid = Spawn(arguments, log);
        if (_pid < 0) {
            problem = "cannot start " + _program.string();
            return false;
        }
        const std::string listening = "listening on http://127.0.0.1:";
        const auto deadline = WallClock::now() + std::chrono::seconds(20);
        while (WallClock::now() < deadline) {
            const auto text = ReadFile(log);
            if (auto at = text.find(listening); at != std::string::npos) {
                const auto digits = at + listening.size();
                const auto end = text.find_first_not_of("0123456789", digits);
                // The digits count only once something follows them. A log read in the middle of a
                // write could end after "412" of port 41233 and would give the wrong port.
                if (end != std::string::npos && end > digits) {
                    _port = std::stoi(text.substr(digits, end - digits));
                    return true;
                }
            }
            int status = 0;
            // Polls without blocking. A server that has already exited is reaped here, and _pid is
            // cleared so that Stop does not signal a number the system may have given to another
            // process.
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                problem = "the development server stopped: " + text;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // After a timeout the child is still running; Stop, called by the destructor at the
        // latest, ends it.
        problem = "the development server did not start: " + ReadFile(log);
        return false;
    }
    void Stop() {
        // Covers a server that never started and a second call, since the script may stop the
        // server before the destructor does. It also keeps 0 and -1 away from kill, which would
        // take them as a whole group of processes.
        if (_pid <= 0)
            return;
        ::kill(_pid, SIGTERM);
        // The blocking wait reaps the child and makes sure it has ended before its folder can be
        // removed.
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = -1;
    }
    // Meaningful only after Start has returned true; until then the port is 0.
    std::string BaseAddress() const { return "http://127.0.0.1:" + std::to_string(_port); }
    // "idlerig-devserver admin <arguments>" on the same database; false when it fails.
    bool Admin(const std::vector<std::string>& arguments) const {
        // Waits for the command to end, so its effect on the database is complete when this
        // returns.
        auto all = Common();
        all.push_back("admin");
        all.insert(all.end(), arguments.begin(), arguments.end());
        const int pid = Spawn(all, _folder / "admin.out");
        int status = 0;
        // The order matters: `status` means something only after waitpid has returned this child,
        // and the exit code only when the child ended by itself and not by a signal.
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            Log::Warning("Tour: admin {} failed: {}", arguments.front(), ReadFile(_folder / "admin.out"));
            return false;
        }
        return true;
    }

private:
    std::vector<std::string> Common() const {
        return {_program.string(), "--db", (_folder / "tour.sqlite3").string()};
    }

    std::filesystem::path _program, _folder;
    int _pid = -1;
    int _port = 0;
};

// The game's transport with the server clock's replies moved ahead on demand: an absence of an
// hour without waiting for it (the server keeps its own clock for everything else).
class ClockShiftTransport final : public IHttpTransport {
public:
    explicit ClockShiftTransport(MainLoop& loop) : _inner(loop, Settings()) {}
    // Calls add up, and a reply still on its way is shifted by the new total too.
    void Advance(std::int64_t seconds) { *_offset += seconds; }

    HttpRequestHandle Send(HttpRequest request, HttpCallback callback) override {
        // Only the reply to this one request is changed; the others pass through with their own
        // callback.
        if (!request.url.ends_with("/users/server_time"))
            return _inner.Send(std::move(request), std::move(callback));
        // The offset is read when the reply arrives and not when the request is sent.
        return _inner.Send(std::move(request), [offset = _offset, callback](const HttpResult& result) {
            // The last argument turns parse exceptions off. A body that is not JSON gives a
            // discarded value, and the reply is then passed on as it came.
            auto time = nlohmann::json::parse(result.body, nullptr, false);
            if (*offset == 0 || !result.IsSuccessStatus() || time.is_discarded() || !time.contains("time") ||
                !time["time"].is_number_integer())
                return callback(result);
            HttpResult shifted = result;
            // With an offset of 3630 a time of 1000 becomes 4630. Other fields of the reply are
            // kept.
            time["time"] = time["time"].get<std::int64_t>() + *offset;
            shifted.body = time.dump();
            callback(shifted);
        });
    }

private:
    // Static, because the constructor calls it while the members are still being initialised.
    static CurlHttpTransport::Settings Settings() {
        CurlHttpTransport::Settings settings;
        settings.connectTimeoutSeconds = 1; // a loopback server answers at once or not at all
        settings.totalTimeoutSeconds = 5;
        settings.maxBodyBytes = 4 * 1024 * 1024;
        return settings;
    }

    CurlHttpTransport _inner;
    // Shared with the reply callbacks, so the number stays alive for as long as one of them may
    // still read it.
    std::shared_ptr<std::int64_t> _offset = std::make_shared<std::int64_t>(0);
};

constexpr double Frame = 1.0 / 30;

// One shape's game: the app on a manual clock, its screens, an off-screen display of the shape's
// size, and the player's means (taps by view name, game time, waits on conditions).
class TourGame {
public:
    TourGame(const TourOptions& options, const TourShape& shape, std::filesystem::path data,
             std::filesystem::path pictures, std::ostream& err)
        : _options(options), _shape(shape), _data(std::move(data)), _pictures(std::move(pictures)),
          _err(err) {}
    ~TourGame() { Close(); }

    // May be called again after Quit, as a player starts the game anew: the data folder stays the
    // same, while loop, screens, app and display are replaced. The list of pictures lives on, so
    // their numbering continues.
    void Launch(const std::string& address) {
        Close();
        auto clock = std::make_shared<ManualClock>();
        _loop = std::make_unique<MainLoop>(clock);
        _transport = std::make_shared<ClockShiftTransport>(*_loop);
        // A new transport begins with no shift. Without the total so far, the server's time would
        // jump back at each relaunch.
        _transport->Advance(_clockOffset);
        WindowedScreens::Settings screenSettings;
        screenSettings.windowPixels = {static_cast<float>(_shape.width), static_cast<float>(_shape.height)};
        _screens = std::make_shared<WindowedScreens>(screenSettings);
        GameAppSettings settings;
        settings.configFile = _options.configFile;
        settings.dataFolder = _data;
        settings.baseAddress = address;
        settings.fastSimulators = true;
        settings.fastForward = true; // the manual clock runs ahead of the server's
        settings.connectTimeoutSeconds = 1;
        settings.totalTimeoutSeconds = 5;
        settings.transport = _transport;
        settings.screens = _screens;
        _app = std::make_unique<GameApp>(*_loop, settings);
        _display = Display::Open({_shape.width, _shape.height, "idlerig tour", true, false});
        _app->Start();
    }
    // The app stays alive afterwards; Close or the next Launch releases it. Game time keeps
    // running in the frames pumped here, for at most five real seconds.
    void Quit() {
        if (!_loop)
            return;
        _loop->NotifyQuit();
        PumpUntil([this] { return !_app->HasOutsideWorkPending(); }, 5);
    }
    // Users are released before what they use: the player before the app and screens, the app
    // before its transport and loop. Resetting an empty pointer does nothing, so repeated calls
    // are fine.
    void Close() {
        _player.reset();
        _display.reset();
        _app.reset();
        _screens.reset();
        _transport.reset();
        _loop.reset();
    }

    // Valid only between Launch and Close. Unlike Ui and Main it does not check.
    GameApp& App() const { return *_app; }
    UiScene* Ui() const { return _screens ? _screens->CurrentScene() : nullptr; }
    MainSceneBuilder* Main() const { return _screens ? _screens->MainScene() : nullptr; }
    bool CardsShown() const {
        // Being in the main scene is not enough: the miner cards must be configured too, or a
        // picture could show an unfinished playground. The cast relies on parts.playground holding
        // this presenter type.
        auto* main = Main();
        return _app->InMainScene() && main &&
               static_cast<PlaygroundScreenPresenter*>(main->parts.playground)->MinerStatesConfigured();
    }
    void AdvanceServerClock(std::int64_t seconds) {
        // The total is kept here as well as in the transport, because the script moves the clock
        // between Quit and Launch and the current transport is then dropped.
        _clockOffset += seconds;
        if (_transport)
            _transport->Advance(seconds);
    }

    // Frames of game time until `done` holds; the network answers in real time meanwhile.
    bool PumpUntil(const std::function<bool()>& done, double realSeconds = 20) {
        // The limit is in real seconds. With a sleep of at least a millisecond per frame, five of
        // them hold at most 5000 frames, or about 166 game seconds.
        const auto deadline = WallClock::now() + std::chrono::duration<double>(realSeconds);
        while (WallClock::now() < deadline) {
            if (done())
                return true;
            _loop->StepFrame(Frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, since the last frame may have met the condition just as the time ran
        // out.
        return done();
    }
    // Rounded to whole frames: 0.6 s gives 18. The added half keeps a quotient such as 2.9999 from
    // being cut to 2. No real time is granted between frames, so this suits animations and not
    // replies.
    void Step(double seconds) { _loop->StepFrames(static_cast<int>(seconds / Frame + 0.5), Frame); }
    // Game time with a moment of real time per frame for the replies.
    void PumpFor(double gameSeconds) {
        for (int i = 0; i < static_cast<int>(gameSeconds / Frame + 0.5); ++i) {
            _loop->StepFrame(Frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Null also when no scene exists, which the callers rely on before they dereference Ui().
    View* Find(const std::string& path) const { return Ui() ? ViewPath::Find(*Ui(), path) : nullptr; }
    bool IsShown(const std::string& screen) const {
        // A missing view and a view without a presenter both read as not shown, so this can be
        // polled while a screen is still being built.
        View* view = Find(screen);
        auto* presenter = view ? view->GetComponent<ScreenPresenter>() : nullptr;
        return presenter && presenter->IsShown();
    }
    bool IsActive(const std::string& path) const {
        View* view = Find(path);
        return view && view->ActiveInHierarchy();
    }
    // A player's tap, then a moment for the screens to answer; false when the view is missing or
    // something else took the tap.
    bool Tap(const std::string& path, double settle = 0.8) {
        View* view = Find(path);
        if (!view || !ViewPath::Tap(*Ui(), *view)) {
            Log::Warning("Tour: the tap on {} did not reach it", path);
            return false;
        }
        PumpFor(settle);
        return true;
    }
    // Taps `path` and waits for `screen` to show.
    bool Open(const std::string& path, const std::string& screen) {
        // The tap settles for one frame only, since the wait does the rest. Once the screen shows,
        // 1.2 game seconds let it come to rest before a picture; the comma expression then yields
        // true.
        return Tap(path, Frame) && PumpUntil([&] { return IsShown(screen); }, 5) && (PumpFor(1.2), true);
    }
    // Back to the playground with nothing on it.
    void BackToMain() {
        if (auto* main = Main())
            main->Navigation().BackToMainScreen();
        PumpFor(1.0);
    }

    // Replaces a player that is already there. A new one starts with fresh counts and no memory of
    // earlier turns.
    void StartPlayer() { _player = std::make_unique<AutoPlayer>(*_app, *_screens); }
    void StopPlayer() { _player.reset(); }

    // The frame as it would be presented, as "NN-name.png".
    void Shot(const std::string& name) {
        if (!_display || !Ui())
            return;
        _display->GetRenderer().Clear(Look::Background);
        Ui()->Draw(_display->GetRenderer());
        // Numbered by the pictures written so far, so a failed one leaves no gap: after nine files
        // the next is 10-menu.png.
        const auto file = _pictures / fmt::format("{:02}-{}.png", files.size() + 1, name);
        if (_display->SaveScreenshot(file.string())) {
            files.push_back(file);
            Log::Info("Tour: {}", file.string());
        } else {
            _err << "idlerig: tour: cannot write " << file.string() << '\n';
        }
    }

    // Only pictures that were really written, in the order taken. RunTour reads the list after the
    // game has been closed.
    std::vector<std::filesystem::path> files;

private:
    // A reference, as is the error stream, so the caller's objects have to outlive this one.
    const TourOptions& _options;
    TourShape _shape;
    std::filesystem::path _data, _pictures;
    std::ostream& _err;
    std::int64_t _clockOffset = 0;
    std::unique_ptr<MainLoop> _loop;
    std::shared_ptr<ClockShiftTransport> _transport;
    std::shared_ptr<WindowedScreens> _screens;
    std::unique_ptr<GameApp> _app;
    std::unique_ptr<Display> _display;
    std::unique_ptr<AutoPlayer> _player;
};

std::size_t OwnedLines(const GameApp& app) {
    return static_cast<std::size_t>(std::count_if(app.Generators().begin(), app.Generators().end(),
                                                  [](const auto& g) { return g->IsOwned().Value(); }));
}
bool AnyBot(const GameApp& app) {
    return std::any_of(app.Generators().begin(), app.Generators().end(),
                       [](const auto& g) { return g->IsAutoMiner(); });
}

// The script of one shape. `missed` gets what could not be reached.
void PlayShape(TourGame& game, TourServer* server, const TourOptions& options, const std::string& address,
               std::vector<std::string>& missed) {
    // Passes its argument on, so it can stand in the condition around the pictures that depend on
    // the step. A single entry in `missed` makes the whole tour return 1.
    auto need = [&](bool reached, const std::string& what) {
        if (!reached) {
            missed.push_back(what);
            Log::Warning("Tour: missed {}", what);
        }
        return reached;
    };

    // The start: the loading screen, then the playground as a new player meets it.
    game.Launch(address);
    // Three frames are enough to draw the loading screen but should not finish the start-up. If
    // the main scene is already there, the picture is noted as missed.
    game.Step(Frame * 3);
    if (need(!game.App().InMainScene(), "loading"))
        game.Shot("loading");
    if (!need(game.PumpUntil([&] { return game.CardsShown(); }), "main scene"))
        return;
    game.PumpFor(0.5);
    game.Shot("main-new-player");

    // The built-in player plays; each new tutorial step and each stage of the playground is taken
    // when it first shows with nothing else on top.
    const View* lastStep = nullptr;
    int steps = 0;
    // One flag for each stage, so that its picture is taken once.
    bool twoLines = false, bots = false, severalLines = false;
    double played = 0;
    game.StartPlayer();
    // Bounds the play in real time, for a tutorial that does not finish. Within it, the loop goes
    // on past playSeconds until the tutorial is done.
    const auto bound = WallClock::now() + std::chrono::seconds(120);
    FastForward fastForward(game.App(), Frame); // no game time runs while a reply is awaited
    while (WallClock::now() < bound &&
           (played < options.playSeconds || !PlayerPrefsHelper::IsTutorFinished())) {
        // Only steps that ran game time count towards playSeconds.
        if (fastForward.Step())
            played += Frame;
        auto* main = game.Main();
        if (!main || !game.CardsShown())
            continue;
        const auto& controls = main->Tutor().HighlightedControls();
        // The first highlighted control stands for the step. The remembered pointer is only
        // compared, so it does not matter whether that view still exists.
        if (!controls.empty() && controls.front() != lastStep) {
            // The step's own hint, before the player's next turn taps it.
            game.StopPlayer();
            // The player is stopped so that it cannot tap the hint away during these 18 frames.
            // The tutorial itself may move on meanwhile, which is why the controls are read again
            // below.
            game.Step(0.6);
            if (!main->Tutor().HighlightedControls().empty()) {
                lastStep = main->Tutor().HighlightedControls().front();
                game.Shot(fmt::format("tutorial-{}-{}", ++steps, lastStep ? lastStep->Name() : "step"));
            }
            game.StartPlayer();
            continue;
        }
        // Quiet means no highlighted control, nothing on top of the navigation and no open ad, so
        // the stage pictures show the bare playground.
        const bool quiet =
            controls.empty() && !main->Navigation().Top() &&
            !(game.App().AdsSimulator().ShownAd() && game.App().AdsSimulator().ShownAd()->IsOpen());
        if (!quiet)
            continue;
        const std::size_t lines = OwnedLines(game.App());
        // One picture a frame at most. When two stages are reached together, the later one in this
        // chain waits for the next quiet frame.
        if (!twoLines && lines >= 2) {
            twoLines = true;
            game.Shot("main-two-lines");
        } else if (!bots && AnyBot(game.App())) {
            bots = true;
            game.Shot("main-bots");
        } else if (!severalLines && lines >= 4) {
            severalLines = true;
            game.Shot("main-several-lines");
        }
    }
    game.StopPlayer();
    // Four owned lines are a bonus of a longer play, so their absence is not reported here.
    need(steps > 0, "tutorial");
    need(PlayerPrefsHelper::IsTutorFinished(), "tutorial finished");
    need(twoLines, "main with two lines");
    need(bots, "main with bots");
    game.BackToMain();
    game.Shot("main-after-play");

    // The menu and its screens.
    const struct {
        // `tap` is a path in the view tree and `screen` the view that has to show; `name` serves
        // both as the picture's name and as the entry in the list of missed steps.
        const char* tap;
        const char* screen;
        const char* name;
    } menuScreens[] = {
        {"MenuScreen/BotsButton", "BotsScreen", "bots"},
        {"MenuScreen/UpgradesButton", "UpgradeScreen", "upgrades"},
        {"MenuScreen/WhaleInvestorsButton", "InvestorsScreen", "investors"},
        {"MenuScreen/ExchangeButton", "ExchangePopup", "exchange"},
        {"MenuScreen/SupportButton", "SupportPopup", "support"},
    };
    if (need(game.Open("MenuButton", "MenuScreen"), "menu"))
        game.Shot("menu");
    for (const auto& entry : menuScreens) {
        // Starting each entry from the playground keeps a screen that failed to open from blocking
        // the next one.
        game.BackToMain();
        if (!need(game.Open("MenuButton", "MenuScreen") && game.Open(entry.tap, entry.screen), entry.name))
            continue;
        game.Shot(entry.name);
    }
    game.BackToMain();
    if (need(game.Open("ShopButton", "ShopScreen"), "shop")) {
        game.Shot("shop");
        // A booster dearer than the gems of a player who has bought none.
        game.Tap("ShopScreen/BoostShopButton11/ActiveButton", Frame);
        if (need(game.PumpUntil([&] { return game.IsShown("InfoPopup"); }, 5), "not enough gems")) {
            game.PumpFor(1.0);
            game.Shot("not-enough-gems");
            game.Tap("InfoPopup/CtaButton");
        }
    }
    game.BackToMain();
    if (need(game.Open("MenuButton", "MenuScreen") &&
                 game.Open("MenuScreen/LeaderboardsButton", "LeaderboardScreen"),
             "leaderboards")) {
        game.PumpFor(1.0); // the ranking's reply
        game.Shot("leaderboards");
    }
    game.BackToMain();

    // A contest starts while the player is away for an hour; on the return: the welcome-back popup,
    // then the house ad.
    if (server) {
        // The result is not checked: a command that fails is logged by Admin, and the script goes
        // on.
        server->Admin({"contest-start", "--duration", "86400"});
        for (const char* name : {"Satoshi", "Vitalik", "Gavin", "Ada", "Grace"})
            server->Admin({"seed-player", "--name", name, "--score", "12.5", "--magnitude", "1"});
    }
    game.Quit();
    // Half a minute over an hour, moved while the game is not being played, so that the next start
    // sees the time as an absence.
    game.AdvanceServerClock(3630);
    game.Launch(address);
    if (need(game.PumpUntil([&] { return game.CardsShown() && game.IsShown("WelcomeBackPopup"); }),
             "welcome back")) {
        // Half a second beyond the popup's own count, so that the picture shows the final amount.
        game.Step(WelcomeBackPopup::CountSeconds + 0.5);
        game.Shot("welcome-back");
        game.Tap("WelcomeBackPopup/ContinueButton", 1.0);
    }
    if (need(game.PumpUntil([&] { return game.IsShown("CustomAdPopup"); }, 10), "house ad")) {
        game.PumpFor(1.0);
        game.Shot("house-ad");
        game.Tap("CustomAdPopup/CloseButton", 1.0);
    }
    game.BackToMain();

    // `server` is null when the tour runs against a named server, which cannot be administered
    // from here. The contest is then skipped and not counted as missed.
    if (server) {
        if (need(game.PumpUntil([&] { return game.IsActive("ContestButton"); }, 10), "contest available")) {
            game.Shot("contest-available");
            if (need(game.Open("ContestButton", "ContestScreen"), "contest screen")) {
                game.PumpFor(1.0);
                game.Shot("contest-screen");
                // Joining loads the main scene again. The count taken before the tap tells the new
                // scene from the old one, whose cards may still be showing.
                const auto loads = game.App().MainSceneLoads();
                game.Tap("ContestScreen/JoinButton", Frame);
                if (need(game.PumpUntil(
                             [&] { return game.App().MainSceneLoads() > loads && game.CardsShown(); }),
                         "contest joined")) {
                    game.PumpFor(1.0);
                    game.BackToMain();
                    game.Shot("contest-joined");
                    // This step and the ranking inside it are not wrapped in `need`: when they do
                    // not open, their pictures are left out without a report.
                    if (game.Open("ContestButton", "ContestScreen")) {
                        game.Shot("contest-screen-joined");
                        if (game.Open("ContestScreen/LeaderBoardButton", "LeaderboardScreen")) {
                            game.PumpFor(1.0);
                            game.Shot("contest-leaderboard-weekly");
                            if (need(game.Tap("LeaderboardScreen/TotalButton", 1.5), "contest total ranking"))
                                game.Shot("contest-leaderboard-total");
                        }
                    }
                }
            }
        }
        // The contest ends; the next start shows its result.
        game.BackToMain();
        server->Admin({"contest-finish"});
        game.Quit();
        game.Launch(address);
        if (need(game.PumpUntil([&] { return game.CardsShown() && game.IsShown("RewardPopup"); }),
                 "contest finished")) {
            game.PumpFor(1.5);
            game.Shot("contest-finished");
            game.Tap("RewardPopup/ClaimButton", 2.0);
        }
        // The result is ignored, since the ad may or may not come up; this only gives it time to
        // appear before the playground is cleared.
        game.PumpUntil([&] { return game.IsShown("CustomAdPopup"); }, 3);
        game.BackToMain();
        game.Shot("main-after-contest");
        // The contest's gems in the shop.
        if (need(game.Open("ShopButton", "ShopScreen"), "shop with gems"))
            game.Shot("shop-with-gems");
        game.BackToMain();
    }

    // The investors once a run has mined enough for a reset to bring some (more than the first
    // minutes of play mine), and the reset's confirmation, cancelled.
    game.App().Player().AddMinedAmount(LargeNumber(1, 5));
    if (need(game.Open("MenuButton", "MenuScreen") &&
                 game.Open("MenuScreen/WhaleInvestorsButton", "InvestorsScreen"),
             "investors with a reset")) {
        game.Shot("investors-reset-pays");
        if (need(game.Tap("InvestorsScreen/RestartButton", Frame) &&
                     game.PumpUntil([&] { return game.IsShown("InfoPopup"); }, 5),
                 "reset confirmation")) {
            game.PumpFor(1.0);
            game.Shot("investors-reset-confirmation");
            game.Tap("InfoPopup/CancelButton");
        }
    }
    game.BackToMain();

    if (server) {
        // The server goes away: the next request meets the no-internet popup.
        server->Stop();
        // Not checked here: if the menu or the tap fails, the wait below runs out and reports the
        // step.
        game.Open("MenuButton", "MenuScreen");
        game.Tap("MenuScreen/LeaderboardsButton", Frame);
        if (need(
                game.PumpUntil([&] { return game.Main() && game.Main()->Navigation().noInternetPopupShows; }),
                "no internet")) {
            game.PumpFor(1.0);
            game.Shot("no-internet");
        }
    }
    // With the tour's own server stopped, outside work may stay unanswered, so this can take the
    // full five seconds Quit allows.
    game.Quit();
    game.Close();
}

// The name cut to `width` pixels of the current font, ending in ".." when cut.
std::string FittedLabel(cairo_t* cr, std::string text, int width) {
    // Measured by the advance and not by the ink, so spaces at the end count as well.
    auto fits = [&](const std::string& candidate) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, candidate.c_str(), &extents);
        return extents.x_advance <= width;
    };
    if (fits(text))
        return text;
    // The dots are measured together with the text, so the result fits as a whole. If even the
    // dots alone are too wide, the loop ends on the empty text and ".." is returned.
    while (!text.empty() && !fits(text + ".."))
        text.pop_back();
    return text + "..";
}

// Works in one pass, so the ampersand of an inserted entity is not escaped again. Single quotes
// are left as they are; attribute values therefore have to stand in double quotes, as on the page
// below.
std::string HtmlEscape(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

// The names double as folder names, headings and words that ParseTourShapes accepts.
std::vector<TourShape> DefaultTourShapes() {
    return {{"19_5x9", 562, 1218}, {"16x9", 540, 960}, {"3x4", 900, 1200}};
}

// One name that cannot be understood rejects the whole list.
std::optional<std::vector<TourShape>> ParseTourShapes(const std::vector<std::string>& names) {
    std::vector<TourShape> shapes;
    const auto known = DefaultTourShapes();
    for (const auto& name : names) {
        // Known names go first: "16x9" would otherwise be read as 16 by 9 pixels and refused as
        // too small.
        auto found =
            std::find_if(known.begin(), known.end(), [&](const TourShape& s) { return s.name == name; });
        if (found != known.end()) {
            shapes.push_back(*found);
            continue;
        }
        int width = 0, height = 0;
        // Filled only when something follows the height. "800x600" yields two values and passes,
        // while "800x600a" yields three and is refused.
        char rest = 0;
        if (std::sscanf(name.c_str(), "%dx%d%c", &width, &height, &rest) != 2 || width < 100 ||
            width > 8000 || height < 100 || height > 8000)
            return std::nullopt;
        shapes.push_back({name, width, height});
    }
    return shapes;
}

// The image is sized in advance with the same cellHeight and rows that later place the cells, so a
// change to either applies to both. A picture that cannot be read leaves its cell empty and makes
// the result false, but the sheet and the page are still written.
bool WriteContactSheet(const std::filesystem::path& folder, const std::vector<TourShots>& shots,
                       std::ostream& err) {
    constexpr int Columns = 8, ThumbWidth = 160, Gap = 12, Label = 18, Band = 34;
    // A cell: the thumbnail at the shape's proportions, its name under it.
    auto cellHeight = [&](const TourShape& shape) {
        // For 562 x 1218 the thumbnail is 160 * 1218 / 562 = 346 high, and the cell 346 + 18 + 12
        // = 376. The lower bound of 1 keeps a zero width out of the divisor.
        return ThumbWidth * shape.height / std::max(shape.width, 1) + Label + Gap;
    };
    auto rows = [&](const TourShots& shape) {
        // Rounds up: 30 pictures need (30 + 7) / 8 = 4 rows.
        return static_cast<int>((shape.files.size() + Columns - 1) / Columns);
    };
    int height = Gap;
    for (const auto& shape : shots)
        height += Band + cellHeight(shape.shape) * rows(shape);
    // A gap stands before the first column and after each one: 12 + 8 * 172 = 1388 pixels.
    const int width = Gap + Columns * (ThumbWidth + Gap);

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    bool ok = true;
    int top = Gap;
    for (const auto& shape : shots) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_font_size(cr, 18);
        // Cairo places text by its baseline, so this lies 22 pixels down in the 34-pixel band.
        cairo_move_to(cr, Gap, top + 22);
        cairo_show_text(
            cr, fmt::format("{} ({} x {})", shape.shape.name, shape.shape.width, shape.shape.height).c_str());
        top += Band;
        for (std::size_t i = 0; i < shape.files.size(); ++i) {
            // The eleventh picture, i = 10, goes to column 2 of row 1, so x is 12 + 2 * 172 = 356.
            const int x = Gap + static_cast<int>(i % Columns) * (ThumbWidth + Gap);
            const int y = top + static_cast<int>(i / Columns) * cellHeight(shape.shape);
            cairo_surface_t* picture = cairo_image_surface_create_from_png(shape.files[i].c_str());
            // Cairo reports a failed load through the status of the returned surface and not by a
            // null pointer, so the surface is destroyed below in both cases.
            if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
                err << "idlerig: tour: cannot read " << shape.files[i].string() << '\n';
                ok = false;
            } else {
                const double scale = static_cast<double>(ThumbWidth) / cairo_image_surface_get_width(picture);
                // Saved and restored around the picture, so that its scale does not reach the
                // label or the next cells.
                cairo_save(cr);
                // Moved before scaling, so that x and y are pixels of the sheet and not of the
                // picture.
                cairo_translate(cr, x, y);
                cairo_scale(cr, scale, scale);
                // Set after the transformation, because a source is fixed to the user space in
                // force at this moment. The filter below belongs to this source and so has to
                // follow it.
                cairo_set_source_surface(cr, picture, 0, 0);
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
                cairo_paint(cr);
                cairo_restore(cr);
            }
            cairo_surface_destroy(picture);
            cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
            cairo_set_font_size(cr, 11);
            cairo_move_to(cr, x, y + cellHeight(shape.shape) - Gap - 5);
            cairo_show_text(cr, FittedLabel(cr, shape.files[i].stem().string(), ThumbWidth).c_str());
        }
        top += cellHeight(shape.shape) * rows(shape);
    }
    // The surface holds its own reference, so it can still be written after its context is gone.
    cairo_destroy(cr);
    const auto sheetFile = folder / "index.png";
    if (cairo_surface_write_to_png(sheet, sheetFile.c_str()) != CAIRO_STATUS_SUCCESS) {
        err << "idlerig: tour: cannot write " << sheetFile.string() << '\n';
        ok = false;
    }
    cairo_surface_destroy(sheet);

    std::ofstream html(folder / "index.html");
    html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>idlerig: a tour of every "
            "screen</title>\n<style>body{background:#1e1e24;color:#eee;font-family:sans-serif}"
            "figure{display:inline-block;margin:8px;vertical-align:top}img{width:180px;display:block}"
            "</style></head><body>\n<h1>idlerig: a tour of every screen</h1>\n<p><a href=\"index.png\">"
            "contact sheet</a></p>\n";
    for (const auto& shape : shots) {
        html << fmt::format("<h2>{} ({} &times; {})</h2>\n", HtmlEscape(shape.shape.name), shape.shape.width,
                            shape.shape.height);
        for (const auto& file : shape.files) {
            // Links relative to the page keep working when the whole folder is moved.
            const auto relative = std::filesystem::relative(file, folder).generic_string();
            html << fmt::format("<figure><a href=\"{0}\"><img src=\"{0}\" alt=\"{1}\"></a><figcaption>{1}"
                                "</figcaption></figure>\n",
                                HtmlEscape(relative), HtmlEscape(file.stem().string()));
        }
    }
    html << "</body></html>\n";
    // A failure sticks to the stream, so a page that could not be opened shows here as well.
    if (!html) {
        err << "idlerig: tour: cannot write " << (folder / "index.html").string() << '\n';
        ok = false;
    }
    return ok;
}

// Plays the shapes one after another and returns 0 only when no step was missed and the contact
// sheet was written. Missed steps leave the other shapes to run, while a server that does not
// start ends the tour at once, without a sheet.
int RunTour(const TourOptions& options, std::ostream& out, std::ostream& err) {
    std::error_code error;
    std::filesystem::create_directories(options.folder, error);
    if (error) {
        err << fmt::format("idlerig: tour: cannot make {} ({})\n", options.folder.string(), error.message());
        return 1;
    }
    const auto program = options.devserverProgram.empty() ? FindDevServer() : options.devserverProgram;
    // The program matters only without a named server, so an empty path is accepted when one is
    // given.
    if (!options.server && program.empty()) {
        err << "idlerig: tour: no idlerig-devserver beside this program; name a running server with --server "
               "URL\n";
        return 1;
    }
    std::random_device random;
    // Process id and random number keep tours that run at the same time out of each other's
    // folders.
    const auto work =
        std::filesystem::temp_directory_path() / fmt::format("idlerig_tour_{}_{}", ::getpid(), random());

    std::vector<TourShots> shots;
    bool complete = true;
    for (const auto& shape : options.shapes) {
        const auto pictures = options.folder / shape.name;
        std::filesystem::remove_all(pictures, error); // pictures of an earlier tour would mix in
        std::filesystem::create_directories(pictures);
        const auto shapeWork = work / shape.name;
        std::filesystem::create_directories(shapeWork / "data");
        std::unique_ptr<TourServer> server;
        std::string address = options.server.value_or("");
        if (!options.server) {
            // The database lies in this shape's own work folder, so each shape begins with a new
            // player and no contest.
            server = std::make_unique<TourServer>(program, shapeWork);
            std::string problem;
            if (!server->Start(problem)) {
                err << "idlerig: tour: " << problem << '\n';
                std::filesystem::remove_all(work, error);
                return 1;
            }
            address = server->BaseAddress();
        }
        out << fmt::format("{} ({} x {}) against {} ...", shape.name, shape.width, shape.height, address)
            << std::endl;
        std::vector<std::string> missed;
        // Declared after the server and so destroyed before it: when the script returns early, the
        // app is gone before its server stops.
        TourGame game(options, shape, shapeWork / "data", pictures, err);
        PlayShape(game, server.get(), options, address, missed);
        // Added even when steps were missed, so the pictures that were taken still appear on the
        // sheet.
        shots.push_back({shape, game.files});
        out << fmt::format("{}: {} pictures in {}", shape.name, game.files.size(), pictures.string()) << '\n';
        for (const auto& what : missed)
            err << fmt::format("idlerig: tour: {}: not reached: {}\n", shape.name, what);
        complete = complete && missed.empty();
    }
    // Removes saves, databases and logs. The pictures lie in options.folder and stay for the
    // contact sheet.
    std::filesystem::remove_all(work, error);
    const bool sheet = WriteContactSheet(options.folder, shots, err);
    out << "contact sheet: " << (options.folder / "index.png").string() << " and "
        << (options.folder / "index.html").string() << '\n';
    return complete && sheet ? 0 : 1;
}

} // namespace idlerig
