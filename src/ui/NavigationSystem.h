#pragma once
// The main scene's screen stack. It knows every screen and popup (scene settings, set by the
// installer), opens them, keeps the open ones on a last-in-first-out stack and closes them.
// The playground is never on the stack: it shows when the stack is empty. The stack holds exactly
// the screens on show, each once: a screen shown again while open moves to the top (one entry);
// a screen that closes leaves the stack wherever its entry is, so no entry outlives its screen;
// closing with an empty stack logs an error and still hides the screen.
// Main thread only; holds plain pointers to views and components of its scene.

#include "numbers/LargeNumber.h"

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace idlerig {

class CanvasGroup;
class InfoPopupPresenter;
class ScreenPresenter;

class NavigationSystem {
public:
    // Scene settings: the screens.
    ScreenPresenter* welcomeBackPopup = nullptr;
    ScreenPresenter* menuScreen = nullptr;
    ScreenPresenter* upgradeScreen = nullptr;
    ScreenPresenter* botsScreen = nullptr;
    ScreenPresenter* whaleInvestors = nullptr;
    ScreenPresenter* exchangePopup = nullptr;
    ScreenPresenter* supportPopup = nullptr;
    ScreenPresenter* shopScreen = nullptr;
    ScreenPresenter* contestScreen = nullptr;
    ScreenPresenter* leaderboardScreen = nullptr;
    ScreenPresenter* rewardPopupScreen = nullptr;
    ScreenPresenter* customAdScreen = nullptr;
    CanvasGroup* overlayController = nullptr;
    InfoPopupPresenter* infoPopupPresenter = nullptr;

    std::vector<ScreenPresenter*> navigationStack; // back() is the top
    bool noInternetPopupShows = false;
    // Told the texts of every information popup shown (the headless game prints them).
    std::function<void(const std::string& title, const std::string& subtitle)> onInfoPopupShown;

    void Show(ScreenPresenter* screenPresenter, const std::any& extraData, bool setAsLastSibling);
    void Close(ScreenPresenter* screenPresenter);
    void ForceCloseCurrentScreen();
    void BackToMainScreen();
    void ForceCloseNoInternetPopup();
    void EnableOverlay(bool enable);
    bool CheckAnimationPlaying() const;
    bool IsInStackAdBanner() const;
    bool IsInStack(const ScreenPresenter* screen) const; // openers ignore a second tap while it is
    bool IsStackContainsReward() const;
    ScreenPresenter* Top() const { return navigationStack.empty() ? nullptr : navigationStack.back(); }

    // Named openers. The extra data types belong to their screens (welcome-back data, a reward reply).
    void ShowWelcomeBackPopup(std::any data);
    void ShowMenuScreen();
    void ShowUpgradeScreen();
    void ShowBotsScreen();
    void ShowInvestorsScreen();
    void ShowExchangePopup();
    void ShowRewardPopup(std::any lastReward);
    void ShowSupportPopup();
    void ShowShopScreen();
    void ShowContestScreen();
    void ShowLeaderboard(bool isWeekly);
    void ShowCustomAdPopup();

    // Information-popup openers: configure the shared popup, then push it.
    void ShowBoostInvite(std::function<void()> action);
    void ShowBoostReward(std::function<void()> action, std::int32_t boosterId, std::int32_t coof);
    void ShowBoostShopReward(std::function<void()> action, std::int32_t timeRemainSec, std::int32_t coof);
    void ShowTimeWarpInvite(std::function<void()> action, const std::string& period);
    void ShowTimeWarpReward(std::function<void()> action, const LargeNumber& reward, bool isShop,
                            bool isWelcomeBack);
    void ShowGemsReward(std::int32_t reward);
    void ShowInfoPopup(std::function<void()> onClick, const std::string& title, const std::string& subtitle,
                       const std::string& ctaText);
    void ShowNoInternetPopup(std::function<void()> onClick, const std::string& title,
                             const std::string& subtitle, const std::string& ctaText);

private:
    void RemoveScreenFromStack(ScreenPresenter* screen);
    void CloseNow(ScreenPresenter* screen); // Close steps 2 and 3
    void ShowInfo();
};

} // namespace idlerig
