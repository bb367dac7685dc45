#pragma once
// One offer of the bots screen: the bot of one mining line that has none yet, its price in USD and
// the buy button, usable only while the USD balance is above the price. Buying gives the line its
// bot and saves; on the frame after (or whenever the line got a bot elsewhere) the offer hands
// itself to the screen, which hides it. The price shown follows the line's upgrade level; the
// button's state follows the USD balance. It also shows the tutorial's "buy bot" step on its buy
// button. A component on the offer's view (BotsScreenView builds it); its subscriptions end with
// it. Main thread only.

#include "numbers/LargeNumber.h"
#include "reactive/Subscription.h"
#include "ui/Component.h"

#include <functional>

namespace idlerig {

class BotsButton;
class Button;
class CanvasGroup;
class GameController;
class ITutorScreenController;
class Image;
class MinerGenerator;
class PlayerData;
class Text;

class BotsButton : public Component {
public:
    using DestroyButton = std::function<void(BotsButton&)>;

    // Settings: the offer's views.
    Button* buyButton = nullptr;
    CanvasGroup* buyButtonGroup = nullptr; // the buy button's opacity group (half opacity when not usable)
    Image* coinIcon = nullptr;
    Text* botName = nullptr;
    Text* botPrice = nullptr;
    Text* botPriceDescription = nullptr;

    void Construct(PlayerData& playerData, GameController& gameController,
                   ITutorScreenController& tutorScreenController);
    void Configure(MinerGenerator& generator, DestroyButton destroyButton);
    void ConfigureSensetiveData(MinerGenerator& generator);
    void SetBuyButtonActive(bool isActive);
    const LargeNumber& GetPrice() const { return _lastPrice; } // USD, as last shown
    void ShowTutorBuy(std::function<void()> onDone);
    static LargeNumber getBotPriceInUsd(MinerGenerator& generator);
    MinerGenerator* Generator() const { return _generator; }

protected:
    void Update(double dt) override;

private:
    void OnBuy();

    PlayerData* _playerData = nullptr;
    LargeNumber _lastPrice;
    GameController* _gameController = nullptr;
    MinerGenerator* _generator = nullptr;
    DestroyButton _destroyButton;
    ITutorScreenController* _tutorScreenController = nullptr;
    CompositeSubscription _subscriptions;
};

} // namespace idlerig
