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
#include "shell/WindowPlacement.h"
#include "shell/WindowedGame.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Display.h"
#include "ui/ScrollView.h"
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
#include <set>
#include <thread>

extern char** environ;

namespace idlerig {
namespace {

using testing::DevServerProcess;

// A virtual X display of its own with one screen of `screen` ("WIDTHxHEIGHTxDEPTH"), ended with
// the object; empty when Xvfb cannot start.
// Frames of the window until `done` holds, at most `seconds` of real time.
bool WindowFramesUntil(GameWindow& window, const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        window.Frame();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::string& screen = "800x1400x24") {
        std::random_device random;
        for (int attempt = 0; attempt < 5 && _pid < 0; ++attempt) {
            const int number = 90 + static_cast<int>(random() % 400);
            const std::string socket = fmt::format("/tmp/.X11-unix/X{}", number);
            if (std::filesystem::exists(socket))
                continue;
            const std::string name = fmt::format(":{}", number);
            std::vector<std::string> args{"/usr/bin/Xvfb", name, "-screen", "0", screen, "-nolisten", "tcp"};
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
        return WindowFramesUntil(*window, done, seconds);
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

TEST(WindowPlacement, ThePhoneShapeIsScaledDownToTheUsableAreaNeverUpAndCentred) {
    struct Case {
        WindowRect usable;
        WindowRect place;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {711, 0, 498, 1080}},       // a laptop's full HD screen
        {{0, 0, 1366, 768}, {506, 0, 354, 768}},         // a small laptop
        {{0, 27, 1920, 1026}, {723, 27, 473, 1026}},     // a desktop panel at the top
        {{0, 0, 2560, 1600}, {999, 191, 562, 1218}},     // room enough: the size asked for
        {{1920, 0, 1080, 1920}, {2179, 351, 562, 1218}}, // a second display, turned upright
        {{0, 0, 300, 2000}, {0, 675, 300, 650}},         // narrow: the width decides
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitWindow(562, 1218, c.usable), c.place) << c.usable.width << "x" << c.usable.height;
        EXPECT_TRUE(c.usable.Contains(c.place));
    }
    const std::vector<WindowRect> areas{{0, 0, 1366, 768}, {1366, 0, 1920, 1080}};
    const WindowRect kept{1500, 40, 600, 900};
    EXPECT_EQ(ChooseWindowPlace(562, 1218, areas, kept), kept); // where the player left it
    const WindowRect offScreen{2900, 40, 600, 900};             // on a display no longer there
    EXPECT_EQ(ChooseWindowPlace(562, 1218, areas, offScreen), FitWindow(562, 1218, areas[0]));
    EXPECT_EQ(ChooseWindowPlace(562, 1218, {}, kept), std::nullopt);
}

// The game's window on laptop screens, under a virtual X display of that size: it opens inside
// the screen, every control of the main screen (and the tutorial's hint) lies inside it, and the
// size and place the player gives the window are where it opens on the next run.
class WindowFitTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/usr/bin/Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed (scripts/packages.txt lists xvfb)";
        const auto [width, height] = GetParam();
        xvfb = std::make_unique<VirtualDisplay>(fmt::format("{}x{}x24", width, height));
        ASSERT_TRUE(xvfb->Running()) << "Xvfb did not start";
        setenv("DISPLAY", xvfb->Name().c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable(); // as in GameWindowTest
#endif
        server = std::make_unique<DevServerProcess>();
        std::random_device random;
        data = std::filesystem::temp_directory_path() / fmt::format("idlerig_window_fit_{}", random());
    }
    void TearDown() override {
        window.reset();
        server.reset();
        xvfb.reset();
        std::filesystem::remove_all(data);
    }
    void Open() {
        WindowedGameOptions options;
        options.softwareRenderer = true;
        options.app.dataFolder = data;
        options.app.baseAddress = server->BaseAddress();
        options.app.fastSimulators = true;
        window = std::make_unique<GameWindow>(options);
    }
    bool FramesUntil(const std::function<bool()>& done, double seconds = 20) {
        return WindowFramesUntil(*window, done, seconds);
    }
    WindowRect Place() const {
        WindowRect place;
        SDL_GetWindowPosition(window->Window().SdlWindow(), &place.x, &place.y);
        SDL_GetWindowSize(window->Window().SdlWindow(), &place.width, &place.height);
        return place;
    }

    std::unique_ptr<VirtualDisplay> xvfb;
    std::unique_ptr<DevServerProcess> server;
    std::filesystem::path data;
    std::unique_ptr<GameWindow> window;
};

bool Shown(const View& view) {
    if (!view.ActiveInHierarchy())
        return false;
    for (const View* v = &view; v; v = v->Parent())
        if (auto* group = v->GetComponent<CanvasGroup>(); group && group->alpha <= 0)
            return false;
    return true;
}

// The controls on show, by name: buttons outside scrolled lists, the lists themselves, the hint.
void CollectControls(const View& view, std::vector<const View*>& out) {
    if (!Shown(view))
        return;
    if (view.GetComponent<ScrollView>() || view.GetComponent<Button>() || view.Name() == "TutorBubble") {
        out.push_back(&view);
        if (view.GetComponent<ScrollView>())
            return; // its rows scroll into its viewport
    }
    for (std::size_t i = 0; i < view.ChildCount(); ++i)
        CollectControls(view.Child(i), out);
}

TEST_P(WindowFitTest, TheWindowAndEveryControlOfTheMainScreenLieInsideTheScreen) {
    const auto [screenWidth, screenHeight] = GetParam();
    Open();
    ASSERT_FALSE(window->Window().IsHeadless());
    ASSERT_TRUE(FramesUntil([this] {
        auto* main = window->Screens().MainScene();
        return window->App().InMainScene() && main &&
               static_cast<PlaygroundScreenPresenter*>(main->parts.playground)->MinerStatesConfigured();
    }));
    FramesUntil([] { return false; }, 1.0); // the first tutorial step shows its hint
    const WindowRect screen{0, 0, screenWidth, screenHeight};
    const WindowRect place = Place();
    EXPECT_TRUE(screen.Contains(place))
        << place.x << "," << place.y << " " << place.width << "x" << place.height;
    EXPECT_EQ(place.height, std::min(1218, screenHeight)) << "the phone shape, as tall as fits";

    UiScene& ui = *window->CurrentScene();
    EXPECT_EQ(ui.WindowSize().x, place.width);
    EXPECT_EQ(ui.WindowSize().y, place.height);
    std::vector<const View*> controls;
    CollectControls(ui.Root(), controls);
    std::set<std::string> names;
    for (const View* control : controls) {
        // On the screen: the window's place plus the view's pixels (whose y grows upwards).
        const Rect r = control->WorldBounds();
        const float left = place.x + r.x, top = place.y + (place.height - (r.y + r.h));
        names.insert(control->Name());
        EXPECT_TRUE(left >= -0.5f && top >= -0.5f && left + r.w <= screenWidth + 0.5f &&
                    top + r.h <= screenHeight + 0.5f && r.x >= -0.5f && r.y >= -0.5f &&
                    r.x + r.w <= place.width + 0.5f && r.y + r.h <= place.height + 0.5f)
            << control->Name() << " at " << left << "," << top << " " << r.w << "x" << r.h
            << " on a screen of " << screenWidth << "x" << screenHeight;
    }
    std::string shown;
    for (const auto& name : names)
        shown += name + " ";
    for (const char* name : {"MenuButton", "TutorBubble"})
        EXPECT_TRUE(names.contains(name)) << name << " is not on show; these are: " << shown;
    EXPECT_GE(names.size(), 5u) << shown;

    // The player's own size and place are kept for the next run.
    const WindowRect chosen{40, 30, 420, 700};
    SDL_SetWindowSize(window->Window().SdlWindow(), chosen.width, chosen.height);
    SDL_SetWindowPosition(window->Window().SdlWindow(), chosen.x, chosen.y);
    ASSERT_TRUE(FramesUntil([&] { return Place() == chosen; }, 5));
    window.reset();
    Open();
    EXPECT_EQ(Place(), chosen);
}

INSTANTIATE_TEST_SUITE_P(Laptops, WindowFitTest,
                         ::testing::Values(std::pair{1920, 1080}, std::pair{1366, 768}),
                         [](const auto& info) {
                             return fmt::format("{}x{}", info.param.first, info.param.second);
                         });

} // namespace
} // namespace idlerig
