/*
 * Wires the menu's entries to navigation and runs the menu's show animation. Construct has to come
 * before Start, which returns early without the navigation system. An entry's tap mostly goes
 * through Open, while changes in the player data restyle the upgrades and bots entries.
 * PerformAnimation and Stop share the three tween handles and _isPlaying, so a new run first ends
 * the old one.
 */
#include "screens/menu/MenuScreenPresenter.h"

#include "economy/PlayerData.h"
#include "engine/MainLoop.h"
#include "engine/Tweens.h"
#include "game/GameController.h"
#include "screens/common/Tutorial.h"
#include "screens/menu/MenuButton.h"
#include "services/ApplovinManager.h"
#include "services/IAdsService.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/NavigationSystem.h"
#include "ui/PopupHideTransition.h"
#include "ui/ScreenPresenter.h"
#include "ui/UiScene.h"
#include "ui/View.h"

namespace idlerig {

void MenuScreenPresenter::Construct(NavigationSystem& navigationSystem, PlayerData& playerData,
                                    ITutorScreenController& tutorScreenController,
                                    GameController& gameController, ApplovinManager& applovinManager,
                                    bool isTestMode) {
    _navigationSystem = &navigationSystem;
    _playerData = &playerData;
    _tutorScreenController = &tutorScreenController;
    _gameController = &gameController;
    _applovinManager = &applovinManager;
    _isTestMode = isTestMode;
    // The screen's transitions are in place before anything can open the menu.
    _canvasGroup = GetView().GetComponent<CanvasGroup>();
    _screenPresenter = GetView().GetComponent<ScreenPresenter>();
    // This shared_ptr has an empty owner: it points to this component but never deletes it,
    // because the component belongs to its view. It is valid only while the component lives.
    _screenPresenter->OnShowTransitionAnimation =
        std::shared_ptr<IScreenTransitionAnimation>(std::shared_ptr<void>(), this);
    _screenPresenter->OnHideTransitionAnimation = std::make_shared<PopupHideTransition>(*_canvasGroup);
}

void MenuScreenPresenter::Open(void (NavigationSystem::*show)()) {
    _navigationSystem->ForceCloseCurrentScreen();
    (_navigationSystem->*show)();
}

void MenuScreenPresenter::Start() {
    if (!_navigationSystem)
        return;
    _subscriptions += cancelButton->OnClick([this] { _screenPresenter->RequestClose(); });
    upgradesButton->SetOnClickAction([this] { Open(&NavigationSystem::ShowUpgradeScreen); });
    botsButton->SetOnClickAction([this] { Open(&NavigationSystem::ShowBotsScreen); });
    whaleInvestorsButton->SetOnClickAction([this] { Open(&NavigationSystem::ShowInvestorsScreen); });
    exchangeButton->SetOnClickAction([this] { Open(&NavigationSystem::ShowExchangePopup); });
    supportButton->SetOnClickAction([this] { Open(&NavigationSystem::ShowSupportPopup); });
    shopButton->SetOnClickAction([this] { Open(&NavigationSystem::ShowShopScreen); });
    // ShowLeaderboard takes an argument and so does not fit the method pointer that Open expects;
    // the same two steps are written out here.
    leaderboardsButton->SetOnClickAction([this] {
        _navigationSystem->ForceCloseCurrentScreen();
        _navigationSystem->ShowLeaderboard(false);
    });
    // MenuButton tests its action before calling it, so with an empty one a tap on this entry does
    // nothing.
    proofOfStakeButton->SetOnClickAction({});
    mediationSettingsButton->GetView().SetActive(_isTestMode);
    mediationSettingsButton->SetOnClickAction(
        [this] { _applovinManager->Service().ShowMediationDebugger(); });

    // The order of this list is the order in which the entries fade in. The mediation entry is
    // left out and keeps its opacity. Clearing first prevents duplicates if Start runs again.
    buttonList.clear();
    for (MenuButton* entry : {shopButton, supportButton, exchangeButton, whaleInvestorsButton, botsButton,
                              upgradesButton, leaderboardsButton, proofOfStakeButton})
        buttonList.push_back(entry->group);

    _subscriptions += _playerData->UpgradeBuyAvailable().Subscribe(
        [this](const bool& available) { SetButtonAvailable(*upgradesButton, available); });
    _subscriptions += _playerData->AutoBotBuyAvailable().Subscribe(
        [this](const bool& available) { SetButtonAvailable(*botsButton, available); });
}

void MenuScreenPresenter::SetButtonAvailable(MenuButton& button, bool isAvailable) {
    if (isAvailable)
        button.SetButtonAccent();
    else
        button.SetButtonRegular();
    button.EnableBadge(isAvailable);
}

void MenuScreenPresenter::PerformAnimation(std::function<void()> onEndCallback) {
    // Tweens left from an earlier run would write the same alphas and scale as the new ones.
    Stop();
    _isPlaying = true;
    Tweens& tweens = Scene().GetTweens();
    View* view = &GetView();

    _entries = tweens.CreateSequence();
    // With the default 0.1 s the entries wait for the menu's own fade, then eight fades of 0.035 s
    // follow, ending at about 0.38 s. The end callback hangs on the menu's fade and so comes at
    // about 0.1 s, before the entries are done.
    _entries.SetDelay(durationAnimation).SetTarget(view);
    for (CanvasGroup* group : buttonList) {
        // Each alpha drops to zero now and not at its turn, so later entries are not visible while
        // they wait.
        group->alpha = 0;
        _entries.Append(tweens.Fade([group] { return group->alpha; }, [group](float a) { group->alpha = a; },
                                    1.F, EntryFadeSeconds));
    }

    CanvasGroup* menu = _canvasGroup;
    _fade = tweens
                .Fade([menu] { return menu->alpha; }, [menu](float a) { menu->alpha = a; }, 1.F,
                      durationAnimation)
                .SetTarget(view)
                .OnComplete([this, onEnd = std::move(onEndCallback)] {
                    // Cleared before the callback, which then sees the animation as finished and
                    // may start another without its flag being overwritten.
                    _isPlaying = false;
                    if (onEnd)
                        onEnd();
                });

    if (view->ChildCount() > 0) {
        View* first = &view->Child(0);
        // Set here as well, so the content is already small before the tween takes its first step.
        first->SetLocalScale(0.001F);
        _zoom =
            tweens
                .FromTo<float>([first](float s) { first->SetLocalScale(s); }, 0.001F, 1.F, durationAnimation)
                .SetEase(Ease::OutCubic)
                .SetTarget(first);
    }
}

// PerformAnimation calls this on its first run too, so it has to work on tweens that were never
// started.
void MenuScreenPresenter::Stop() {
    _fade.Kill();
    _zoom.Kill();
    _entries.Kill();
    _isPlaying = false;
}

// The entries have fixed places, so hiding these two leaves gaps and does not move the others.
void MenuScreenPresenter::EnableHardTutorButtons(bool enable) {
    shopButton->GetView().SetActive(enable);
    leaderboardsButton->GetView().SetActive(enable);
}

void MenuScreenPresenter::ShowBotsTutor(DoneCallback onDone) {
    // The routine waits beyond this call, so its runner is a member; a local one would be
    // destroyed on return.
    if (!_routines)
        _routines = std::make_unique<RoutineRunner>(Scene().Loop());
    _routines->Start(BotsTutor(std::move(onDone)));
}

// onDone is taken by value because the coroutine keeps its parameters across the wait, where a
// reference could dangle.
Routine MenuScreenPresenter::BotsTutor(DoneCallback onDone) {
    co_await WaitSeconds(0.5);
    View& entry = botsButton->button->GetView();
    TutorInfo info;
    info.tutorText = "tap\nhere";
    // The position is read after the wait, by which time a zoom of 0.1 s begun together with it is
    // over; read earlier, the entry could still be scaled down.
    info.pos = entry.WorldPosition() + Vec2{0, _gameController->GetTutorShift(Scene().WindowSize().x)};
    info.arrowPosition = ArrowPosition::bottom;
    info.buttons = {&entry};
    _tutorScreenController->ShowAreaHighlight(info, std::move(onDone));
}

} // namespace idlerig
