#pragma once
// The upgrades screen: one offer per mining line (all ten, owned or not), sorted from the cheapest
// next step to the dearest. The list is sorted when it is made, after every upgrade bought here
// and after every investors reset; a change of the exchange rate alone does not re-sort it.
// A component on the screen's view, beside its ScreenPresenter; the offers come from
// UpgradeButton's factory (UpgradeScreenView builds the screen and the offer template). Its
// subscriptions end with it. Main thread only.

#include "di/ServiceContainer.h"
#include "reactive/Subscription.h"
#include "ui/Component.h"

#include <memory>
#include <vector>

namespace idlerig {

class Button;
class GameController;
class MinerGenerator;
class PlayerData;
class ScreenPresenter;
class UpgradeButton;

class UpgradeScreenPresenter : public Component {
public:
    using ButtonFactory = Factory<UpgradeButton>;

    // Settings: the screen's views.
    Button* cancelButton = nullptr;

    void Construct(std::vector<std::shared_ptr<MinerGenerator>> generators, PlayerData& playerData,
                   ButtonFactory& upgradeButtonFactory);

    void CreateUpgradeButtons();
    void SortByPrice();
    const std::vector<UpgradeButton*>& Buttons() const { return _upgradeButtonsList; } // display order

protected:
    void Start() override;

private:
    std::vector<std::shared_ptr<MinerGenerator>> _generators;
    ScreenPresenter* _screenPresenter = nullptr;
    ButtonFactory* _upgradeButtonFactory = nullptr;
    std::vector<UpgradeButton*> _upgradeButtonsList;
    std::vector<std::shared_ptr<UpgradeButton>> _handles; // the factory's handles
    PlayerData* _playerData = nullptr;
    CompositeSubscription _subscriptions;
};

} // namespace idlerig
