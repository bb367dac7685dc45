/*
 * Binds one upgrade offer to a generator and carries out its purchase. Configure sets the fixed
 * texts, then subscribes to the upgrade level, which redraws name and price, and to the USD
 * balance, which only switches the buy button. A tap asks PlayerData to buy, and the callback
 * raises the level, which leads back into the redraw. Construct must come before Configure, whose
 * handlers use both services.
 */
#include "screens/upgrades/UpgradeButton.h"

#include "economy/PlayerData.h"
#include "game/GameController.h"
#include "mining/MinerGenerator.h"
#include "mining/MinerType.h"
#include "net/GlobalConstant.h"
#include "numbers/Utils.h"
#include "services/DevToDevManager.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/View.h"

#include <algorithm>
#include <fmt/format.h>
#include <string>

namespace idlerig {

void UpgradeButton::Construct(PlayerData& playerData, GameController& gameController) {
    _playerData = &playerData;
    _gameController = &gameController;
}

LargeNumber UpgradeButton::GetUpgradePriceUsd(MinerGenerator& generator) {
    return Utils::ExchangeBtcToUsd(generator.GetNextUpgradePrice());
}

void UpgradeButton::Configure(MinerGenerator& generator, std::function<void()> sortByPrice) {
    _generator = &generator;
    coinIcon->sprite = Sprites::Art("coin_" + generator.getIcon());
    std::string name(MinerTypeName(generator.GetMinerType()));
    GetView().SetName("UpgradeButton" + name);
    // The view's name, set above, keeps its underscores; only the shown text loses them, so A_B
    // reads "A B PROFIT X3".
    std::replace(name.begin(), name.end(), '_', ' ');
    upgradeDescription->SetText(fmt::format("{} PROFIT X3", name));
    _sortListByPrice = std::move(sortByPrice);

    // A second Configure must drop the earlier handlers first, or one tap would run OnBuy twice.
    _subscriptions.Dispose();
    _subscriptions += generator.GetUpgradeLevel().Subscribe(
        [this](const std::int32_t&) { ConfigureSensetiveData(*_generator); });
    // Converts the price afresh at each balance change instead of using _lastPrice. The comparison
    // is strict: with a price of 100, a balance of exactly 100 leaves the button off.
    _subscriptions += _playerData->UsdAmount().Subscribe(
        [this](const LargeNumber& usd) { SetBuyButtonActive(usd > GetUpgradePriceUsd(*_generator)); });
    _subscriptions += buyButton->OnClick([this] { OnBuy(); });
}

void UpgradeButton::OnBuy() {
    _playerData->TryToBuyForUsd(GetUpgradePriceUsd(*_generator), [this] {
        _generator->IncrementUpgradeLevel(1); // redraws this offer with the following step
        // Follows the level rise because the sort compares _lastPrice, which the redraw has just
        // renewed.
        if (_sortListByPrice)
            _sortListByPrice();
        _gameController->ForceSaveData();
        _playerData->CheckUpgradeAvailable();
        DevToDevManager::SetEventWithParams(
            DevToDevKeys::purchased_upgrade,
            {{DevToDevKeys::currency_name, std::string(MinerTypeName(_generator->GetMinerType()))},
             {DevToDevKeys::rig_name, upgradeName->GetText()}});
    });
}

void UpgradeButton::ConfigureSensetiveData(MinerGenerator& generator) {
    const LargeNumber price = GetUpgradePriceUsd(generator);
    _lastPrice = price;
    std::string name;
    Utils::GetUpgradeNameByLevel(generator.GetUpgradeLevel().Value() + 1, name);
    upgradeName->SetText(name);
    Utils::PlaceLNToTMP(price, upgradePrice, upgradePriceDescription, false);
    // Must follow PlaceLNToTMP, since it adds the sign to the number already written there.
    upgradePrice->SetText(fmt::format("{} {}", upgradePrice->GetText(), GlobalConstant::dollarSign));
    SetBuyButtonActive(_playerData->UsdAmount().Value() > price);
}

void UpgradeButton::SetBuyButtonActive(bool isActive) {
    buyButton->SetInteractable(isActive);
    if (buyButtonGroup)
        buyButtonGroup->alpha = isActive ? 1.F : 0.5F;
}

} // namespace idlerig
