#pragma once
// One offer of the upgrades screen: the next upgrade step of one mining line, its name, the
// threefold profit it announces and its price in USD, and the buy button, usable only while the
// USD balance is above the price. Buying raises the line's upgrade level, has the screen re-sort
// its list and saves. The price shown (and the sort key) follows the line's upgrade level; the
// button's state follows the USD balance. A component on the offer's view (UpgradeScreenView
// builds it); its subscriptions end with it. Main thread only.

#include "numbers/LargeNumber.h"
#include "reactive/Subscription.h"
#include "ui/Component.h"

#include <functional>

namespace idlerig {

class Button;
class CanvasGroup;
class GameController;
class Image;
class MinerGenerator;
class PlayerData;
class Text;

class UpgradeButton : public Component {
public:
    // Settings: the offer's views.
    Button* buyButton = nullptr;
    CanvasGroup* buyButtonGroup = nullptr; // the buy button's opacity group (half opacity when not usable)
    Image* coinIcon = nullptr;
    Text* upgradeName = nullptr;
    Text* upgradeDescription = nullptr;
    Text* upgradePrice = nullptr;
    Text* upgradePriceDescription = nullptr;

    void Construct(PlayerData& playerData, GameController& gameController);
    void Configure(MinerGenerator& generator, std::function<void()> sortByPrice);
    void ConfigureSensetiveData(MinerGenerator& generator);
    void SetBuyButtonActive(bool isActive);
    const LargeNumber& GetPrice() const { return _lastPrice; } // USD, as last shown
    static LargeNumber GetUpgradePriceUsd(MinerGenerator& generator);

private:
    void OnBuy();

    PlayerData* _playerData = nullptr;
    GameController* _gameController = nullptr;
    MinerGenerator* _generator = nullptr;
    std::function<void()> _sortListByPrice;
    LargeNumber _lastPrice;
    CompositeSubscription _subscriptions;
};

} // namespace idlerig
