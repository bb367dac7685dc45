/*
 * Forwards each change of the player's balances to the amount placers and drives the auto-exchange
 * countdown frame by frame. The button and the countdown both end in Exchange, which converts the
 * BTC and sets the elapsed time back to 0. Construct has to come before Start, since Start
 * subscribes to nothing without the player data.
 */
#include "screens/header/PlaygroundHeaderPresenter.h"

#include "economy/PlayerData.h"
#include "game/GameController.h"
#include "reactive/Operators.h"
#include "screens/common/Tutorial.h"
#include "screens/miner/AnimNames.h"
#include "services/DevToDevManager.h"
#include "services/SoundManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <array>
#include <string_view>

namespace idlerig {

namespace {
constexpr std::array<std::string_view, 6> Digits{"0", "1", "2", "3", "4", "5"};
}

void PlaygroundHeaderPresenter::Construct(PlayerData& playerData, GameController& gameController,
                                          ITutorScreenController& tutorScreenController) {
    _playerData = &playerData;
    _gameController = &gameController;
    _tutorScreenController = &tutorScreenController;
}

void PlaygroundHeaderPresenter::Start() {
    if (!_playerData)
        return;
    _btc = PlacedAmount(BitcointAmountText, BitcointAmountDescriptionText, "BTC");
    _usd = PlacedAmount(UsdAmountText, UsdAmountDescriptionText, "USD");
    _gems = PlacedAmount(gemsText, gemsDescriptionText, {}, true);
    _runEarnings = PlacedAmount(runEarningsText, runEarningsDesText, "BTC");

    _isDataReadyDisposable = First(
        _playerData->IsDataReady(), [](bool ready) { return ready; },
        [this](const bool&) { InitializeViews(); });
    // A BTC change also refreshes the run earnings, which have no subscription of their own here.
    _subscriptions += _playerData->BtcAmount().Subscribe([this](const LargeNumber&) { PlaceBtc(); });
    _subscriptions += _playerData->UsdAmount().Subscribe([this](const LargeNumber& usd) { _usd.Place(usd); });
    _subscriptions += _playerData->PremiumCredits().Subscribe(
        [this](const std::int32_t& gems) { _gems.Place(LargeNumber(static_cast<double>(gems), 0)); });
    _subscriptions += _playerData->IsAutoExchange().Subscribe([this](const bool& on) { OnAutoExchange(on); });
    _subscriptions += exchangeButton->OnClick([this] {
        Exchange();
        if (SoundManager::instance)
            SoundManager::instance->PlaySound(Audio::exchange, false, 1);
        DevToDevManager::SetEventWith(DevToDevKeys::quick_exchnage_clicked);
    });
}

void PlaygroundHeaderPresenter::InitializeViews() {
    PlaceBtc();
    _usd.Place(_playerData->UsdAmount().Value());
}

void PlaygroundHeaderPresenter::PlaceBtc() {
    _btc.Place(_playerData->BtcAmount().Value());
    _runEarnings.Place(_playerData->GetThisRunBtc());
}

void PlaygroundHeaderPresenter::OnAutoExchange(bool on) {
    if (on) {
        // The elapsed time needs no reset here: it stands at 0, because it advances only while the
        // loop runs and switching off clears it.
        _exchangeLoopRunning = true;
        exchangeTimerText->GetView().SetActive(true);
        return;
    }
    _exchangeLoopRunning = false;
    exchangeCircleLoader->fillAmount = 0;
    _exchangeAnimationTimer = 0;
    exchangeTimerText->GetView().SetActive(false);
}

void PlaygroundHeaderPresenter::Exchange() {
    _playerData->ExchangeCurrentBitcoins();
    // Any time past the 5 s is dropped, so each countdown starts in full, after a click as well as
    // after an automatic exchange.
    _exchangeAnimationTimer = 0;
    PlayAnimOneShot(exchangeButton->GetView(), AnimNames::ExchButAnim);
}

void PlaygroundHeaderPresenter::SetTimerText(int seconds) {
    // Update calls this every frame, but the whole second changes far less often, so the text is
    // left alone in between.
    if (seconds == _shownSeconds)
        return;
    _shownSeconds = seconds;
    // The table covers 0 to 5. A long frame can pass the end by a second or more: 6.5 s elapsed
    // gives -1, which goes through to_string instead of indexing the table.
    if (seconds >= 0 && seconds < static_cast<int>(Digits.size()))
        exchangeTimerText->SetText(Digits[static_cast<std::size_t>(seconds)]);
    else
        exchangeTimerText->SetText(std::to_string(seconds));
}

// One step of the auto-exchange loop per frame while it runs.
void PlaygroundHeaderPresenter::Update(double dt) {
    if (!_exchangeLoopRunning)
        return;
    const float before = _exchangeAnimationTimer;
    const float t = before + static_cast<float>(dt);
    _exchangeAnimationTimer = t;
    // The cast cuts toward zero: 0.5 s elapsed leaves 4.5 and shows 4, and the last second shows
    // 0.
    SetTimerText(static_cast<int>(autoExchangeDuration - t));
    // The ring uses the time before this frame, which is below 5 s, so it stays under full. With
    // 4.9 s before and a 0.2 s frame it shows 0.98, then the exchange resets the timer.
    exchangeCircleLoader->fillAmount = before / autoExchangeDuration;
    if (t >= autoExchangeDuration)
        Exchange();
}

void PlaygroundHeaderPresenter::ShowTutorExchange(DoneCallback onSuccess) {
    const float shift = _gameController->GetTutorShift(Scene().WindowSize().x);
    TutorInfo info;
    info.tutorText = "exchange";
    info.pos = exchangeButton->GetView().WorldPosition() - Vec2{0, shift};
    info.arrowPosition = ArrowPosition::top;
    info.buttons = {&exchangeButton->GetView()};
    info.tutorHelperText = step2TutorMessage;
    info.tutorHelperYPos = 30;
    _tutorScreenController->ShowAreaHighlight(info, std::move(onSuccess));
}

} // namespace idlerig
