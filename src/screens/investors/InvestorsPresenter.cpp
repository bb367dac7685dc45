/*
 * Keeps the investor figures in step with the player data and carries out the reset. Each BTC
 * change recalculates the expected investors, and that stored result is what PerformReset grants
 * once the popup is confirmed. Start needs Construct first and returns early without it.
 */
#include "screens/investors/InvestorsPresenter.h"

#include "economy/PlayerData.h"
#include "engine/SceneManager.h"
#include "net/GlobalConstant.h"
#include "numbers/Utils.h"
#include "services/DevToDevManager.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/Text.h"
#include "ui/View.h"

#include <fmt/format.h>

namespace idlerig {

void InvestorsPresenter::Construct(PlayerData& playerData, const CoreProtoSettings& protoSettings,
                                   NavigationSystem& navigationSystem, MySceneManager& sceneManager) {
    _playerData = &playerData;
    _protoSettings = &protoSettings;
    _navigationSystem = &navigationSystem;
    _sceneManager = &sceneManager;
}

void InvestorsPresenter::JoinEvent(std::function<void()> onDone) {
    _playerData->TryToJoinEvent(std::move(onDone));
}

void InvestorsPresenter::SwitchToEvent(const std::string& eventId, std::function<void()> onDone) {
    _playerData->SwitchToState(eventId, std::move(onDone));
}

void InvestorsPresenter::Start() {
    if (!_playerData)
        return;
    _screenPresenter = GetView().GetComponent<ScreenPresenter>();
    _screenPresenter->UsePopupTransitions();
    // Stays off until RecalculateExpected finds at least one investor to gain.
    restartButton->SetInteractable(false);
    _subscriptions += cancelButton->OnClick([this] { _screenPresenter->RequestClose(); });
    _subscriptions += _playerData->PrestigeAmount().Subscribe([this](const LargeNumber& amount) {
        totalInvestorsText->SetText(Utils::LNToString(amount, 2));
        // The bonus is the amount times the coefficient, as a percentage: 50 investors at a
        // coefficient of 0.02 would show +100%.
        const LargeNumber bonus = amount * _protoSettings->prestigeCoef * 100.0;
        profitBonusText->SetText(fmt::format("+{}%", Utils::LNToString(bonus, 2)));
    });
    _subscriptions +=
        _playerData->BtcAmount().Subscribe([this](const LargeNumber&) { RecalculateExpected(); });
    _subscriptions += restartButton->OnClick([this] {
        // The tap only opens the confirmation; nothing is reset until the popup calls back.
        _navigationSystem->ShowInfoPopup([this] { PerformReset(); },
                                         std::string(GlobalConstant::prestigeClaimTitle),
                                         std::string(GlobalConstant::prestigeClaimSubtitle),
                                         std::string(GlobalConstant::prestigeClaimCta));
    });
    _screenPresenter->OnShowCallback = [](const std::any&) {
        DevToDevManager::SetEventWith(DevToDevKeys::investors_showed);
    };
}

void InvestorsPresenter::RecalculateExpected() {
    const LargeNumber expected = _playerData->CalculateExpectedInvestorsAmount();
    LargeNumber value = zeroLN;
    // Below one investor the value stays zero, so the stored grant is cleared together with the
    // button.
    if (expected < oneLN) {
        restartButton->SetInteractable(false);
    } else {
        restartButton->SetInteractable(true);
        value = expected;
    }
    // The grant is the shown amount: the coefficient cut to a whole number at the same magnitude.
    lastExpectedInvestors.Recalculate(static_cast<double>(static_cast<std::int32_t>(value.coefficient)),
                                      value.magnitude);
    // A coefficient of 12.7 is stored as 12 with its magnitude unchanged, and the text is made
    // from that stored value.
    expectedInvestorText->SetText(Utils::LNToString(lastExpectedInvestors, 0));
}

void InvestorsPresenter::PerformReset() {
    // A copy, because a BTC change during the prestige would run RecalculateExpected and overwrite
    // the field before the analytics event reads it.
    const LargeNumber granted = lastExpectedInvestors;
    _playerData->PerformPrestige(granted);
    DevToDevManager::SetEventWithParams(DevToDevKeys::presige_performed,
                                        {{DevToDevKeys::investors_earned, granted.ToString()}});
    // Switched off again after the prestige, so that no second reset starts from this screen while
    // the loading scene takes over.
    restartButton->SetInteractable(false);
    _sceneManager->LoadScene(Scenes::LoadingScene, true, true);
}

} // namespace idlerig
