/*
 * Ties one mining line's bot offer to the player's USD balance. Construct stores the services and
 * has to run before Configure, which binds the line and subscribes to its upgrade level, the
 * balance and the buy button. Level changes rewrite the texts and the button state, while balance
 * changes touch the button state only. A purchase just sets the line's bot flag; Update notices
 * the flag and hands the offer to the callback given to Configure.
 */
#include "screens/bots/BotsButton.h"

#include "economy/PlayerData.h"
#include "game/GameController.h"
#include "mining/MinerGenerator.h"
#include "mining/MinerType.h"
#include "net/GlobalConstant.h"
#include "numbers/Utils.h"
#include "screens/common/Tutorial.h"
#include "services/DevToDevManager.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <fmt/format.h>
#include <string>

namespace idlerig {

void BotsButton::Construct(PlayerData& playerData, GameController& gameController,
                           ITutorScreenController& tutorScreenController) {
    _playerData = &playerData;
    _gameController = &gameController;
    _tutorScreenController = &tutorScreenController;
}

LargeNumber BotsButton::getBotPriceInUsd(MinerGenerator& generator) {
    return Utils::ExchangeBtcToUsd(generator.GetBotPrice());
}

void BotsButton::Configure(MinerGenerator& generator, DestroyButton destroyButton) {
    _generator = &generator;
    _destroyButton = std::move(destroyButton);
    GetView().SetName("BotsButton" + std::string(MinerTypeName(generator.GetMinerType())));
    coinIcon->sprite = Sprites::Art("coin_" + generator.getIcon());

    // Drops the handlers of an earlier Configure, so one tap does not buy twice. _generator is set
    // before subscribing because a source that delivers its current value at once runs the handler
    // inside Subscribe.
    _subscriptions.Dispose();
    _subscriptions += generator.GetUpgradeLevel().Subscribe(
        [this](const std::int32_t&) { ConfigureSensetiveData(*_generator); });
    // The comparison is strict: a balance equal to the price leaves the button off.
    _subscriptions += _playerData->UsdAmount().Subscribe(
        [this](const LargeNumber& usd) { SetBuyButtonActive(usd > getBotPriceInUsd(*_generator)); });
    _subscriptions += buyButton->OnClick([this] { OnBuy(); });
}

void BotsButton::OnBuy() {
    // The offer hides on the frame after the purchase; a second tap in the same frame buys nothing.
    if (_generator->IsAutoMiner())
        return;
    _playerData->TryToBuyForUsd(getBotPriceInUsd(*_generator), [this] {
        // The flag is set before the save is forced, so the save can include it; it also makes
        // OnBuy return early from then on.
        _generator->SetAutomaticMiner(true);
        _gameController->ForceSaveData();
        _playerData->CheckBotsAvailable();
        DevToDevManager::SetEventWithParams(
            DevToDevKeys::purchase_bot,
            {{DevToDevKeys::currency_name, std::string(MinerTypeName(_generator->GetMinerType()))}});
    });
}

void BotsButton::Update(double) {
    // Nothing here records that the callback has run, so it is called again on each further update
    // while the line has a bot.
    if (_generator && _generator->IsAutoMiner() && _destroyButton)
        _destroyButton(*this);
}

void BotsButton::ConfigureSensetiveData(MinerGenerator& generator) {
    const LargeNumber price = getBotPriceInUsd(generator);
    _lastPrice = price;
    botName->SetText(fmt::format("{} bot", generator.GetMinerName()));
    Utils::PlaceLNToTMP(price, botPrice, botPriceDescription, false);
    // Reads back the text placed by the call above and appends the sign, so the two steps must
    // stay in this order.
    botPrice->SetText(fmt::format("{} {}", botPrice->GetText(), GlobalConstant::dollarSign));
    SetBuyButtonActive(_playerData->UsdAmount().Value() > price);
}

void BotsButton::SetBuyButtonActive(bool isActive) {
    buyButton->SetInteractable(isActive);
    if (buyButtonGroup)
        buyButtonGroup->alpha = isActive ? 1.F : 0.5F;
}

void BotsButton::ShowTutorBuy(std::function<void()> onDone) {
    const float shift = _gameController->GetTutorShift(Scene().WindowSize().x);
    TutorInfo info;
    info.tutorText = "buy\nbot";
    info.pos = buyButton->GetView().WorldPosition() - Vec2{1.1F * shift, 0};
    info.arrowPosition = ArrowPosition::right;
    info.buttons = {&buyButton->GetView()};
    ITutorScreenController* tutor = _tutorScreenController;
    // The callback captures the tutor pointer and not this offer, so it does not need the offer to
    // still exist. The hard tutorial flag is cleared after onDone, so it ends up false even if
    // onDone sets it.
    tutor->ShowAreaHighlight(info, [tutor, onDone = std::move(onDone)] {
        if (onDone)
            onDone();
        tutor->SetIsHardTutorial(false);
    });
}

} // namespace idlerig
