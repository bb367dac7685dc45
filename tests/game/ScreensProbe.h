#pragma once
// The real screens a test game is built with, and what the tests read of them and do with them as
// a player would (while the main scene is loaded).

#include "screens/common/ViewPath.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/StandInParts.h"
#include "screens/main/WindowedScreens.h"
#include "screens/playground/PlaygroundScreenPresenter.h"
#include "ui/InfoPopupPresenter.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/UiScene.h"

#include <algorithm>
#include <memory>

namespace idlerig::testing {

struct ScreensProbe {
    // With `recordParts`, the parts the game controller drives (panels, menu, bots screen) are one
    // recording double, whatever screens are built: what the controller asked of them is kept.
    explicit ScreensProbe(bool recordParts = false) {
        WindowedScreens::Settings settings;
        if (recordParts)
            settings.afterInstall = [this](MainSceneBuilder& builder) {
                auto parts = std::make_shared<StandInParts>(builder.Player());
                builder.Ui().Own(parts);
                recorder = parts.get();
                builder.parts.header = parts.get();
                builder.parts.topSidePanel = parts.get();
                builder.parts.bottomSidePanel = parts.get();
                builder.parts.clickBooster = parts.get();
                builder.parts.bottomPanel = parts.get();
                builder.parts.menuScreen = parts.get();
                builder.parts.botsScreen = parts.get();
            };
        screens = std::make_shared<WindowedScreens>(settings);
    }
    ScreensProbe(const ScreensProbe&) = delete;
    ScreensProbe& operator=(const ScreensProbe&) = delete;

    std::shared_ptr<WindowedScreens> screens;
    StandInParts* recorder = nullptr; // with recordParts, while the main scene is loaded

    MainSceneBuilder& Main() const { return *screens->MainScene(); }
    PlaygroundScreenPresenter& Playground() const {
        return *static_cast<PlaygroundScreenPresenter*>(Main().parts.playground);
    }
    bool MinerStatesConfigured() const {
        return screens->MainScene() && Playground().MinerStatesConfigured();
    }
    // What the controller asked of the parts (with recordParts).
    StandInParts& Recorded() const { return *recorder; }
    bool NoInternetShowing() const { return Main().Navigation().noInternetPopupShows; }
    // The no-internet popup's button, as a player presses it (it retries a second later).
    void PressReconnect() const { ViewPath::Tap(*screens->CurrentScene(), "InfoPopup/CtaButton"); }
    bool RewardShown() const { return Main().Navigation().IsStackContainsReward(); }
    bool WelcomeBackShown() const {
        const auto& stack = Main().Navigation().navigationStack;
        return std::find(stack.begin(), stack.end(), Main().Navigation().welcomeBackPopup) != stack.end();
    }
};

} // namespace idlerig::testing
