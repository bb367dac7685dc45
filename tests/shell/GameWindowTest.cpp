// The game in its real window, under a virtual X display (Xvfb): a player's clicks are synthetic
// SDL mouse events at the window's pixels, handled by the window's own event loop.

#include "net/LivePeers.h"

#include "economy/PlayerData.h"
#include "engine/MainLoop.h"
#include "game/GameApp.h"
#include "mining/MinerGenerator.h"
#include "screens/common/ViewPath.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/WindowedScreens.h"
#include "screens/playground/PlaygroundScreenPresenter.h"
#include "shell/WindowedGame.h"
#include "ui/Display.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <SDL.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

extern char** environ;

namespace idlerig {
namespace {

using testing::DevServerProcess;

// A virtual X display of its own, ended with the object; empty when Xvfb cannot start.
class VirtualDisplay {
public:
    VirtualDisplay() {
        std::random_device random;
        for (int attempt = 0; attempt < 5 && _pid < 0; ++attempt) {
            const int number = 90 + static_cast<int>(random() % 400);
            const std::string socket = fmt::format("/tmp/.X11-unix/X{}", number);
            if (std::filesystem::exists(socket))
                continue;
            const std::string name = fmt::format(":{}", number);
            std::vector<std::string> args{"/usr/bin/Xvfb", name,        "-screen", "0",
                                          "800x1400x24",   "-nolisten", "tcp"};
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            pid_t pid = -1;
            if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
                return;
            for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!std::filesystem::exists(socket)) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
                continue;
            }
            _pid = pid;
            _name = name;
        }
    }
    ~VirtualDisplay() {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    bool Running() const { return _pid > 0; }
    const std::string& Name() const { return _name; }

private:
    pid_t _pid = -1;
    std::string _name;
};

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/usr/bin/Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed (scripts/packages.txt lists xvfb)";
        xvfb = std::make_unique<VirtualDisplay>();
        ASSERT_TRUE(xvfb->Running()) << "Xvfb did not start";
        setenv("DISPLAY", xvfb->Name().c_str(), 1);
        unsetenv("SDL_VIDEODRIVER"); // a real window on the virtual display
#if defined(__SANITIZE_ADDRESS__)
        // SDL loads the X client libraries itself and unloads them when the window goes, so what
        // they keep for the process cannot be told from ours at exit; the same game code is
        // leak-checked by the headless tests.
        __lsan_disable();
#endif
        server = std::make_unique<DevServerProcess>();
        std::random_device random;
        data = std::filesystem::temp_directory_path() / fmt::format("idlerig_window_{}", random());
        WindowedGameOptions options;
        options.softwareRenderer = true;
        options.app.dataFolder = data;
        options.app.baseAddress = server->BaseAddress();
        options.app.fastSimulators = true;
        window = std::make_unique<GameWindow>(options);
    }
    void TearDown() override {
        window.reset();
        server.reset();
        xvfb.reset();
        std::filesystem::remove_all(data);
    }

    bool FramesUntil(const std::function<bool()>& done, double seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            window->Frame();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // A left click at the centre of the view, as SDL mouse events in the window's pixels (y down).
    void Click(const std::string& path) {
        UiScene& ui = *window->CurrentScene();
        View* view = ViewPath::Find(ui, path);
        ASSERT_NE(view, nullptr) << path;
        ViewPath::ScrollIntoView(*view);
        const Vec2 at = view->WorldBounds().Center();
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<Sint32>(at.x);
            e.button.y = static_cast<Sint32>(ui.WindowSize().y - at.y);
            SDL_PushEvent(&e);
            window->Frame();
        }
    }
    PlayerData& Player() {
        return window->App().Player();
    }
    MinerGenerator& Line(std::size_t i) {
        return *window->App().Generators().at(i);
    }

    std::unique_ptr<VirtualDisplay> xvfb;
    std::unique_ptr<DevServerProcess> server;
    std::filesystem::path data;
    std::unique_ptr<GameWindow> window;
};

TEST_F(GameWindowTest, ClickingACardAndItsBuyButtonInTheWindowMovesTheBalances) {
    ASSERT_FALSE(window->Window().IsHeadless()) << "no window: the virtual display was not used";
    ASSERT_TRUE(FramesUntil([this] {
        auto* main = window->Screens().MainScene();
        return window->App().InMainScene() && main &&
               static_cast<PlaygroundScreenPresenter*>(main->parts.playground)->MinerStatesConfigured();
    }));
    FramesUntil([] { return false; }, 0.3); // the cards' first frames

    // The rig: one cycle of mining, paid into the BTC balance when it ends (a new player's first
    // tutorial step: three of them).
    const LargeNumber btc = Player().BtcAmount().Value();
    Click("MinerJunkcoin/ActivateMinerButton");
    EXPECT_TRUE(Line(0).IsActivated());
    ASSERT_TRUE(FramesUntil([&] { return Player().BtcAmount().Value() > btc; }, 5));
    for (int tap = 0; tap < 2; ++tap) {
        ASSERT_TRUE(FramesUntil([&] { return !Line(0).IsActivated(); }, 5));
        FramesUntil([] { return false; }, 0.2);
        Click("MinerJunkcoin/ActivateMinerButton");
    }
    ASSERT_TRUE(FramesUntil([&] { return !Line(0).IsActivated(); }, 5));
    FramesUntil([] { return false; }, 0.5);

    // The header's exchange, then the buy button: one more rig for USD.
    Click("HeaderRoot/ExchangeButton");
    ASSERT_TRUE(FramesUntil([&] { return Player().BtcAmount().Value() == LargeNumber(); }, 5));
    FramesUntil([] { return false; }, 0.5);
    const LargeNumber usd = Player().UsdAmount().Value();
    Click("MinerJunkcoin/BuyNewRigsButton");
    EXPECT_EQ(Line(0).GetMinerCount().Value(), 2);
    EXPECT_TRUE(Player().UsdAmount().Value() < usd);
}

} // namespace
} // namespace idlerig
