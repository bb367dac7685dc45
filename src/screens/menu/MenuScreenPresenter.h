#pragma once
// The menu: a screen of the navigation stack with one entry per secondary screen (upgrades,
// bots, investors, exchange, support, shop, leaderboards, proof of stake, and the ads' mediation
// debugger in test builds). An entry closes the menu at once and opens its screen, so the stack
// holds that screen alone. The upgrades and bots entries take their accent look and badge while
// something can be bought there. The menu is its own show animation: it fades in and zooms up,
// and its entries appear one after another. It shows the bot tutorial's "tap here" step on the
// bots entry. A component on the menu's screen view (MenuScreenView builds it); it owns its
// subscriptions, tweens and routines. Main thread only.

#include "engine/Routine.h"
#include "engine/Tween.h"
#include "game/GameScreens.h"
#include "reactive/Subscription.h"
#include "ui/Component.h"
#include "ui/IScreenTransitionAnimation.h"

#include <functional>
#include <memory>
#include <vector>

namespace idlerig {

class ApplovinManager;
class Button;
class CanvasGroup;
class GameController;
class ITutorScreenController;
class MenuButton;
class NavigationSystem;
class PlayerData;
class ScreenPresenter;

class MenuScreenPresenter : public Component, public IMenuScreen, public IScreenTransitionAnimation {
public:
    static constexpr double EntryFadeSeconds = 0.035;

    // Settings: the entries and the screen's parts.
    Button* cancelButton = nullptr;
    MenuButton* shopButton = nullptr;
    MenuButton* supportButton = nullptr;
    MenuButton* exchangeButton = nullptr;
    MenuButton* whaleInvestorsButton = nullptr;
    MenuButton* botsButton = nullptr;
    MenuButton* upgradesButton = nullptr;
    MenuButton* leaderboardsButton = nullptr;
    MenuButton* proofOfStakeButton = nullptr;
    MenuButton* mediationSettingsButton = nullptr;
    double durationAnimation = 0.1; // seconds of the show animation

    void Construct(NavigationSystem& navigationSystem, PlayerData& playerData,
                   ITutorScreenController& tutorScreenController, GameController& gameController,
                   ApplovinManager& applovinManager, bool isTestMode);

    // IScreenTransitionAnimation: the show animation.
    void PerformAnimation(std::function<void()> onEndCallback) override;
    bool IsPlaying() const override { return _isPlaying; }
    void Stop() override;

    // IMenuScreen: the bot tutorial's step and the entries locked during the first tutorial.
    void ShowBotsTutor(DoneCallback onDone) override;
    void EnableHardTutorButtons(bool enable) override;

    const std::vector<CanvasGroup*>& ButtonList() const { return buttonList; }

protected:
    void Start() override;

private:
    void SetButtonAvailable(MenuButton& button, bool isAvailable);
    void Open(void (NavigationSystem::*show)());
    Routine BotsTutor(DoneCallback onDone);

    NavigationSystem* _navigationSystem = nullptr;
    PlayerData* _playerData = nullptr;
    ITutorScreenController* _tutorScreenController = nullptr;
    GameController* _gameController = nullptr;
    ApplovinManager* _applovinManager = nullptr;
    bool _isTestMode = false;
    ScreenPresenter* _screenPresenter = nullptr;
    CanvasGroup* _canvasGroup = nullptr;
    std::vector<CanvasGroup*> buttonList;
    bool _isPlaying = false;
    Tween _fade, _zoom;
    Sequence _entries;
    CompositeSubscription _subscriptions;
    std::unique_ptr<RoutineRunner> _routines;
};

} // namespace idlerig
