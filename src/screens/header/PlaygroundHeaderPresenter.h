#pragma once
// The header of the playground: the BTC, USD and gem balances, the BTC mined in this run, and the
// exchange button that turns all BTC into USD (with its sound, clip and analytics event). With
// auto exchange on, the header exchanges by itself every 5 s and shows the countdown in digits and
// on the ring around the button; a manual exchange restarts the countdown. It also shows the
// first tutorial's exchange hint. A component on the header's root view (HeaderView builds the
// views); it owns its subscriptions. Main thread only.

#include "reactive/Subscription.h"
#include "screens/header/PlacedAmount.h"
#include "screens/main/MainSceneParts.h"
#include "ui/Component.h"

namespace idlerig {

class Button;
class GameController;
class ITutorScreenController;
class Image;
class PlayerData;
class Text;

class PlaygroundHeaderPresenter : public Component, public IPlaygroundHeader {
public:
    static constexpr float autoExchangeDuration = 5.0F; // GlobalConstant's, seconds
    static constexpr const char* step2TutorMessage = "Good job! Now exchange your earnings to USD.";

    // Settings: the header's views.
    Text* BitcointAmountText = nullptr;
    Text* BitcointAmountDescriptionText = nullptr;
    Text* UsdAmountText = nullptr;
    Text* UsdAmountDescriptionText = nullptr;
    Text* gemsText = nullptr;
    Text* gemsDescriptionText = nullptr;
    Text* exchangeTimerText = nullptr;
    Text* runEarningsText = nullptr;
    Text* runEarningsDesText = nullptr;
    Image* exchangeCircleLoader = nullptr;
    Button* exchangeButton = nullptr;

    void Construct(PlayerData& playerData, GameController& gameController,
                   ITutorScreenController& tutorScreenController);
    void ShowTutorExchange(DoneCallback onSuccess) override;
    void Exchange();

    bool IsExchangeLoopRunning() const { return _exchangeLoopRunning; }
    float ExchangeTimer() const { return _exchangeAnimationTimer; }

protected:
    void Start() override;
    void Update(double dt) override;

private:
    void InitializeViews();
    void PlaceBtc();
    void OnAutoExchange(bool on);
    void SetTimerText(int seconds);

    PlayerData* _playerData = nullptr;
    GameController* _gameController = nullptr;
    ITutorScreenController* _tutorScreenController = nullptr;
    Subscription _isDataReadyDisposable;
    CompositeSubscription _subscriptions;
    // The auto-exchange loop: it runs in the frame update while auto exchange is on.
    bool _exchangeLoopRunning = false;
    float _exchangeAnimationTimer = 0;
    int _shownSeconds = -1;
    PlacedAmount _btc, _usd, _gems, _runEarnings;
};

} // namespace idlerig
