#pragma once
// Stand-ins for the main scene's screens in the headless game: they record what the controller
// asked for, write it to the log, and finish every tutorial step at once (a headless player has
// nothing to point at). Main thread only.

#include "game/GameScreens.h"

#include <memory>
#include <string>
#include <vector>

namespace idlerig {

class HeadlessScreens final : public IBottomPanel,
                              public IMenuScreen,
                              public IBotsScreen,
                              public ITopSidePanel,
                              public IBottomSidePanel,
                              public IClickBooster,
                              public IGameNavigation {
public:
    void EnableSideButtons(bool enable) override { sideButtonsEnabled = enable; }
    void ShowMenuTutor(DoneCallback onDone) override { Step("menu", onDone); }
    void EnableHardTutorButtons(bool enable) override { hardTutorButtonsEnabled = enable; }
    void ShowBotsTutor(DoneCallback onDone) override { Step("bots", onDone); }
    void ShowBuyBotTutor(DoneCallback onDone) override { Step("buy bot", onDone); }
    void SetShown(bool shown) override { topSidePanelShown = shown; }
    void EnableModifier(bool enable) override { modifierEnabled = enable; }
    void ShowHideBooster(bool show) override { boosterShown = show; }

    void ShowNoInternetPopup(const std::string& title, const std::string& text, const std::string& button,
                             DoneCallback onButton) override;
    bool IsNoInternetPopupShowing() const override { return noInternetShowing; }
    void ForceCloseNoInternetPopup() override;
    bool IsStackContainsReward() const override { return rewardShowing; }
    void ShowRewardPopup(std::shared_ptr<RewardResponse> reward) override;

    // Presses the no-internet popup's button (a player asking to reconnect).
    void PressReconnect();
    // Closes the reward popup, as a player does after reading it.
    void CloseRewardPopup() { rewardShowing = false; }

    bool sideButtonsEnabled = true, hardTutorButtonsEnabled = true, topSidePanelShown = true;
    bool modifierEnabled = true, boosterShown = true;
    bool noInternetShowing = false, rewardShowing = false;
    int noInternetShownCount = 0;
    std::vector<std::string> tutorialSteps;
    std::vector<std::shared_ptr<RewardResponse>> rewardsShown;

private:
    void Step(const std::string& name, const DoneCallback& onDone);
    DoneCallback _reconnect;
};

} // namespace idlerig

#include "game/LoadingScreenPresenter.h"

namespace idlerig {

// The loading scene's popups in the headless game: logged and remembered; TryAgain presses the
// no-internet popup's button.
class HeadlessLoadingView final : public ILoadingScreenView {
public:
    void SetProgress(float fill) override { progress = fill; }
    void ShowNoInternetPopup(std::function<void()> tryAgain) override;
    void HideNoInternetPopup() override { noInternetShowing = false; }
    void ShowForceUpdatePopup(const std::string& appUrl) override;
    void ShowNoAccessPopup() override;
    void TryAgain();

    float progress = 0;
    bool noInternetShowing = false;
    int noInternetShownCount = 0;
    std::string forceUpdateUrl;
    bool noAccessShown = false;

private:
    std::function<void()> _tryAgain;
};

} // namespace idlerig
