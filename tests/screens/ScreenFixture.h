#pragma once
// The whole game with its real screens, headless, for screen tests: a development server of its
// own on an ephemeral loopback port, the game on a manual clock with fast simulators, and the
// player's means: Tap("MinerNEM/BuyNewRigsButton") through the hit test, Step(seconds) of game
// time, the text of a view, whether a screen is shown. The data folder is kept across
// RestartGame(), as a phone keeps it between runs of the app.

#include "../net/LivePeers.h"
#include "OutageTransport.h"

#include "economy/PlayerData.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "game/FastForward.h"
#include "game/GameApp.h"
#include "game/GameController.h"
#include "mining/MinerGenerator.h"
#include "screens/common/ViewPath.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/WindowedScreens.h"
#include "screens/playground/PlaygroundScreenPresenter.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace idlerig::testing {

class ScreenTest : public ::testing::Test {
protected:
    static constexpr double Frame = 1.0 / 30;

    void SetUp() override {
        Log::SetStderrEnabled(false);
        server = std::make_unique<DevServerProcess>();
        std::random_device random;
        dataFolder = std::filesystem::temp_directory_path() / ("idlerig_screens_" + std::to_string(random()));
        std::filesystem::create_directories(dataFolder);
    }
    void TearDown() override {
        if (app && app->InMainScene() && screens->MainScene()) {
            EXPECT_EQ(StackProblems(), "") << "the navigation stack after the test";
        }
        app.reset();
        screens.reset();
        loop.reset();
        std::filesystem::remove_all(dataFolder);
    }

    // Starts the app (again) on this device against `baseAddress` (default: the test's server).
    void Launch(Vec2 window = {562, 1218}, std::optional<std::string> baseAddress = std::nullopt) {
        app.reset();
        screens.reset();
        loop = std::make_unique<MainLoop>(std::make_shared<ManualClock>());
        WindowedScreens::Settings screenSettings;
        screenSettings.windowPixels = window;
        screens = std::make_shared<WindowedScreens>(screenSettings);
        GameAppSettings settings;
        settings.dataFolder = dataFolder;
        settings.baseAddress = baseAddress.value_or(server->BaseAddress());
        settings.fastSimulators = true;
        settings.connectTimeoutSeconds = 1;
        settings.totalTimeoutSeconds = 5;
        settings.screens = screens;
        if (withOutageTransport) {
            CurlHttpTransport::Settings curl;
            curl.connectTimeoutSeconds = settings.connectTimeoutSeconds;
            curl.totalTimeoutSeconds = settings.totalTimeoutSeconds;
            outage = std::make_shared<OutageTransport>(*loop, curl);
            settings.transport = outage;
        }
        app = std::make_unique<GameApp>(*loop, settings);
        app->Start();
    }
    bool CardsShown() const {
        return app->InMainScene() && screens->MainScene() && Playground().MinerStatesConfigured();
    }
    // Starts the app (again) on this device and waits for its main scene with its cards.
    void StartGame(Vec2 window = {562, 1218}) {
        Launch(window);
        ASSERT_TRUE(PumpUntil([this] { return CardsShown(); })) << "the main scene was not reached";
        Step(0.2); // the cards' first frames
    }
    // A returning player's house ad comes up once its banner's picture has loaded: waits for the
    // start's requests and puts it (and anything else open) away, so it cannot come up later over
    // what the test taps or draws.
    void PutAwayTheHouseAd() {
        ASSERT_TRUE(
            PumpUntil([this] { return app->RequestsInFlight() == 0 && !Playground().HouseAdPending(); }));
        Main().Navigation().BackToMainScreen();
        Step(Frame);
    }
    // Quits (the quit save reaches the file and the server) and starts again.
    void RestartGame(Vec2 window = {562, 1218}) {
        loop->NotifyQuit();
        PumpFor(1.0);
        StartGame(window);
    }

    // Frames of game time until `done` holds; the network answers in real time meanwhile.
    bool PumpUntil(const std::function<bool()>& done, double realSeconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            loop->StepFrame(Frame);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Game time, with a short real pause per frame for the server's answers.
    void PumpFor(double gameSeconds) {
        for (int i = 0; i < static_cast<int>(gameSeconds / Frame + 0.5); ++i) {
            loop->StepFrame(Frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Game time only (no waiting for the network).
    void Step(double seconds) { loop->StepFrames(static_cast<int>(seconds / Frame + 0.5), Frame); }
    // The frames driven back to back as the fast-forwarded headless game drives them (no game time
    // while the game waits for a reply), `eachFrame` after every frame, until `gameSeconds` of play
    // or `realSeconds` have passed; returns the game seconds played.
    double FastForwardFor(double gameSeconds, const std::function<void()>& eachFrame = {},
                          double realSeconds = 60) {
        FastForward fastForward(*app, Frame);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        double played = 0;
        while (played < gameSeconds - Frame / 2 && std::chrono::steady_clock::now() < deadline) {
            if (fastForward.Step())
                played += Frame;
            if (eachFrame)
                eachFrame();
        }
        return played;
    }

    UiScene& Ui() const { return *screens->CurrentScene(); }
    MainSceneBuilder& Main() const { return *screens->MainScene(); }
    PlaygroundScreenPresenter& Playground() const {
        return *static_cast<PlaygroundScreenPresenter*>(screens->MainScene()->parts.playground);
    }
    PlayerData& Player() const { return app->Player(); }
    MinerGenerator& Line(std::size_t i) const { return *app->Generators().at(i); }

    View* Find(const std::string& path) const { return ViewPath::Find(Ui(), path); }
    // A player's tap on the view, then one frame; fails the test when something else takes it.
    void Tap(const std::string& path) {
        View* view = Find(path);
        ASSERT_NE(view, nullptr) << "no view " << path;
        EXPECT_TRUE(ViewPath::Tap(Ui(), *view)) << "the tap on " << path << " went to " << HitPath(*view);
        Step(Frame);
    }
    // The path of the view a tap at the middle of `view` reaches.
    std::string HitPath(const View& view) const {
        std::string path;
        for (const View* hit = Ui().Raycast(view.WorldBounds().Center()); hit; hit = hit->Parent())
            path = hit->Name() + (path.empty() ? "" : "/" + path);
        return path.empty() ? "no view" : path;
    }
    std::string TextOf(const std::string& path) const {
        View* view = Find(path);
        auto* text = view ? view->GetComponent<Text>() : nullptr;
        return text ? text->GetText() : "<no text " + path + ">";
    }
    bool IsShown(const std::string& screen) const {
        View* view = Find(screen);
        auto* presenter = view ? view->GetComponent<ScreenPresenter>() : nullptr;
        return presenter && presenter->IsShown();
    }
    bool IsActive(const std::string& path) const {
        View* view = Find(path);
        return view && view->ActiveInHierarchy();
    }

    // The analytics events of that name sent so far (the development sink's file), their params.
    std::vector<nlohmann::json> Events(const std::string& name) const {
        std::vector<nlohmann::json> found;
        std::ifstream in(dataFolder / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto event = nlohmann::json::parse(line, nullptr, false);
            if (!event.is_discarded() && event.value("event", "") == name)
                found.push_back(event.value("params", nlohmann::json::object()));
        }
        return found;
    }
    // Money for a test: BTC mined and exchanged at the stored rate.
    void GiveUsd(const LargeNumber& btc) {
        Player().AddMinedAmount(btc);
        Player().ExchangeCurrentBitcoins();
        Step(Frame);
    }
    // Whether the button at `path` takes taps now.
    bool IsUsable(const std::string& path) const;
    // The navigation stack against the screens on show (once running transitions have ended):
    // empty when the stack holds exactly the screens with any opacity, each once; else what differs.
    std::string StackProblems();

    bool withOutageTransport = false;        // set before the launch: the game's requests go through `outage`
    std::shared_ptr<OutageTransport> outage; // counts them, and can take the server away
    std::unique_ptr<DevServerProcess> server;
    std::filesystem::path dataFolder;
    std::unique_ptr<MainLoop> loop;
    std::shared_ptr<WindowedScreens> screens;
    std::unique_ptr<GameApp> app;
};

inline bool ScreenTest::IsUsable(const std::string& path) const {
    View* view = Find(path);
    auto* button = view ? view->GetComponent<Button>() : nullptr;
    return button && view->ActiveInHierarchy() && button->IsInteractable();
}

inline std::string ScreenTest::StackProblems() {
    NavigationSystem& navigation = Main().Navigation();
    for (int frame = 0; frame < 30 && navigation.CheckAnimationPlaying(); ++frame)
        Step(Frame);
    std::vector<ScreenPresenter*> shown;
    std::function<void(View&)> walk = [&](View& view) {
        if (!view.ActiveInHierarchy())
            return;
        if (auto* screen = view.GetComponent<ScreenPresenter>())
            if (auto* group = screen->GetCanvasGroup(); group && (group->alpha > 0 || group->blocksRaycasts))
                shown.push_back(screen);
        for (std::size_t i = 0; i < view.ChildCount(); ++i)
            walk(view.Child(i));
    };
    walk(Ui().Root());
    auto names = [](const std::vector<ScreenPresenter*>& screens) {
        std::string text;
        for (auto* screen : screens)
            text += (text.empty() ? "" : ", ") + screen->GetView().Name();
        return "[" + text + "]";
    };
    const auto& stack = navigation.navigationStack;
    std::string problems;
    for (auto* screen : stack)
        if (std::count(stack.begin(), stack.end(), screen) > 1 ||
            std::find(shown.begin(), shown.end(), screen) == shown.end()) {
            problems = "a stale or repeated entry";
            break;
        }
    for (auto* screen : shown)
        if (std::find(stack.begin(), stack.end(), screen) == stack.end())
            problems = "a screen on show off the stack";
    return problems.empty() ? "" : problems + ": stack " + names(stack) + ", on show " + names(shown);
}

} // namespace idlerig::testing
