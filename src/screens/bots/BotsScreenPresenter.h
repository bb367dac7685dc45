#pragma once
// The bots screen: one offer per mining line without a bot, in line order, and a placeholder when
// every line has its bot. An offer hides itself once its line has a bot; an investors reset shows
// every offer again. It also runs the tutorial's "buy bot" step (IBotsScreen) on the first line's
// offer. A component on the screen's view, beside its ScreenPresenter; the offers come from
// BotsButton's factory (BotsScreenView builds the screen and the offer template). The offers are
// made once per scene load and never destroyed, only hidden and shown. Its subscriptions and
// routines end with it. Main thread only.

#include "di/ServiceContainer.h"
#include "engine/Routine.h"
#include "game/GameScreens.h"
#include "reactive/Subscription.h"
#include "ui/Component.h"

#include <memory>
#include <vector>

namespace idlerig {

class BotsButton;
class Button;
class MinerGenerator;
class PlayerData;
class ScreenPresenter;
class View;

class BotsScreenPresenter : public Component, public IBotsScreen {
public:
    using ButtonFactory = Factory<BotsButton>;

    // Settings: the screen's views.
    Button* cancelButton = nullptr;
    View* placeholder = nullptr; // shown when no offer is left (not a child of the list)

    BotsScreenPresenter();
    ~BotsScreenPresenter() override;

    void Construct(std::vector<std::shared_ptr<MinerGenerator>> generators, PlayerData& playerData,
                   ButtonFactory& botsButtonFactory);

    void CreateBotsButtons();
    void EnableAll();
    void DestroyButton(BotsButton& button);
    void SetPlaceholderState(View& parent);
    void ShowBuyBotTutor(DoneCallback onDone) override; // after 0.5 s, on the first line's offer
    const std::vector<BotsButton*>& Buttons() const { return _buttonList; }

protected:
    void Start() override;

private:
    Routine BuyBotTutor(DoneCallback onDone);

    std::vector<std::shared_ptr<MinerGenerator>> _generators;
    ScreenPresenter* _screenPresenter = nullptr;
    ButtonFactory* _botsButtonFactory = nullptr;
    PlayerData* _playerData = nullptr;
    std::vector<BotsButton*> _buttonList;
    std::vector<std::shared_ptr<BotsButton>> _handles; // the factory's handles
    CompositeSubscription _subscriptions;
    std::unique_ptr<RoutineRunner> _routines;
};

} // namespace idlerig
