/*
 * Fills the upgrade list with offers and keeps their order on screen in step with their prices.
 * Construct stores the services, and Start then wires the screen and makes one offer per generator
 * through the factory. Each offer gets SortByPrice as its callback, so a purchase comes back here
 * to reorder the rows.
 */
#include "screens/upgrades/UpgradeScreenPresenter.h"

#include "economy/PlayerData.h"
#include "mining/MinerGenerator.h"
#include "screens/upgrades/UpgradeButton.h"
#include "services/DevToDevManager.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/ScreenPresenter.h"
#include "ui/View.h"

#include <algorithm>

namespace idlerig {

void UpgradeScreenPresenter::Construct(std::vector<std::shared_ptr<MinerGenerator>> generators,
                                       PlayerData& playerData, ButtonFactory& upgradeButtonFactory) {
    _generators = std::move(generators);
    _playerData = &playerData;
    _upgradeButtonFactory = &upgradeButtonFactory;
    _screenPresenter = GetView().GetComponent<ScreenPresenter>();
}

void UpgradeScreenPresenter::Start() {
    // Without an earlier Construct the factory and _screenPresenter are null too, so nothing is
    // wired.
    if (!_playerData)
        return;
    _screenPresenter->UsePopupTransitions();
    _subscriptions += cancelButton->OnClick([this] { _screenPresenter->RequestClose(); });
    CreateUpgradeButtons();
    _subscriptions += _playerData->PresigePerfomed.Subscribe([this](const bool&) { SortByPrice(); });
    _screenPresenter->OnShowCallback = [](const std::any&) {
        DevToDevManager::SetEventWith(DevToDevKeys::upgrades_showed);
    };
}

void UpgradeScreenPresenter::CreateUpgradeButtons() {
    for (auto& generator : _generators) {
        auto button = _upgradeButtonFactory->Create();
        button->Configure(*generator, [this] { SortByPrice(); });
        // This list is reordered by every sort while _handles stays in creation order, so their
        // indexes stop matching.
        _upgradeButtonsList.push_back(button.get());
        _handles.push_back(std::move(button));
    }
    SortByPrice();
}

void UpgradeScreenPresenter::SortByPrice() {
    // Stable, so offers with equal prices keep their present order instead of swapping places.
    std::stable_sort(
        _upgradeButtonsList.begin(), _upgradeButtonsList.end(),
        [](const UpgradeButton* a, const UpgradeButton* b) { return a->GetPrice() < b->GetPrice(); });
    for (std::size_t i = 0; i < _upgradeButtonsList.size(); ++i)
        _upgradeButtonsList[i]->GetView().SetSiblingIndex(static_cast<int>(i));
}

} // namespace idlerig
