/*
 * Connects the lower side panel's controls to the player data, the preferences and the miner
 * lines. Construct has to run before Start, which makes all the subscriptions and then searches
 * once for a line to offer. Later changes in the lines repeat the search, and its result,
 * _quickRunGenerator, is what a click on the quick-run button activates.
 */
#include "screens/header/PlaygroundBottomSidePanelPresenter.h"

#include "economy/BuyRigModifier.h"
#include "economy/PlayerData.h"
#include "mining/IMinerGenerator.h"
#include "persistence/PlayerPrefsHelper.h"
#include "screens/miner/AnimNames.h"
#include "ui/Button.h"
#include "ui/CustomToggle.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/View.h"

#include <string>

namespace idlerig {

// The references are kept as plain pointers, so these services must outlive the presenter. The
// order of the generators matters, because the quick-run search relies on it.
void PlaygroundBottomSidePanelPresenter::Construct(PlayerData& playerData, IMinerManager& minerManager,
                                                   std::vector<std::shared_ptr<IMinerGenerator>> generators,
                                                   ITutorScreenController& tutorScreenController,
                                                   GameController& gameController) {
    _playerData = &playerData;
    _minerManager = &minerManager;
    _generators = std::move(generators);
    _tutorScreenController = &tutorScreenController;
    _gameController = &gameController;
}

const char* PlaygroundBottomSidePanelPresenter::ModifierName(std::int32_t modifier) {
    switch (static_cast<BuyRigModifier>(modifier)) {
    case BuyRigModifier::X1:
        return "X1";
    case BuyRigModifier::X10:
        return "X10";
    case BuyRigModifier::X100:
        return "X100";
    case BuyRigModifier::NEXT:
        return "NEXT";
    case BuyRigModifier::MAX:
        return "MAX";
    }
    // Reached by a number that matches no case, which is then shown as X1.
    return "X1";
}

void PlaygroundBottomSidePanelPresenter::Start() {
    if (!_playerData)
        return;
    // The text follows the modifier, whoever switches it.
    _subscriptions += _playerData->CurrentBuyRigModifier().Subscribe(
        [this](const std::int32_t& modifier) { switchBuyRigText->SetText(ModifierName(modifier)); });
    _subscriptions += switchBuyRigModifier->OnClick([this] {
        _playerData->SwitchBuyRigModifier();
        PlayAnimOneShot(switchBuyRigModifier->GetView(), AnimNames::mpClickAnim);
    });

    // The listener is in place before the saved state is applied below, so if that Toggle call
    // notifies, the value reaches the player data.
    autoExchangeToggle->AddListener([this](bool on) {
        _playerData->SetAutoExchange(on);
        PlayerPrefsHelper::SaveAutoExchange(on);
    });
    if (PlayerPrefsHelper::IsAutoExchange())
        autoExchangeToggle->Toggle(true, false);

    _subscriptions += forgottenMinerButton->OnClick([this] {
        // Activating may change the line's state and so rerun the search through the subscriptions
        // below, before the click animation starts. By then the pointer may name another line or
        // be null.
        if (_quickRunGenerator)
            _quickRunGenerator->Activate();
        PlayAnimOneShot(forgottenMinerButton->GetView(), AnimNames::qrunClickAnim);
    });

    for (const auto& generator : _generators) {
        _subscriptions += generator->OnChangeActiveState().SubscribeToChanges(
            [this](const bool&) { FindTheMostValuableInactiveGenerator(); });
        _subscriptions += generator->IsOwned().SubscribeToChanges([this](const bool& owned) {
            if (owned)
                FindTheMostValuableInactiveGenerator();
        });
    }
    // The subscriptions above report changes only, so the state at the start needs its own search.
    FindTheMostValuableInactiveGenerator();
}

void PlaygroundBottomSidePanelPresenter::FindTheMostValuableInactiveGenerator() {
    IMinerGenerator* found = nullptr;
    for (auto it = _generators.rbegin(); it != _generators.rend(); ++it)
        if ((*it)->IsOwned().Value() && !(*it)->IsActivated()) {
            found = it->get();
            break;
        }
    View& button = forgottenMinerButton->GetView();
    if (!found) {
        _quickRunGenerator = nullptr;
        button.SetActive(false);
        return;
    }
    // Avoids fetching the same coin sprite again when the choice is unchanged.
    if (found != _quickRunGenerator)
        quckRunLogo->sprite = Sprites::Art("coin_" + found->getIcon());
    _quickRunGenerator = found;
    std::int32_t idle = 0;
    for (const auto& generator : _generators)
        if (generator->IsOwned().Value() && !generator->IsActivated())
            ++idle;
    // At least one line is idle here and _shownBadge starts at -1, so the first pass always writes
    // the text.
    if (idle != _shownBadge) {
        _shownBadge = idle;
        quickrunBadge->SetText(std::to_string(idle));
    }
    button.SetActive(true);
    // Plays after each search that finds a line, even if it is the same one as before.
    PlayAnim(button, AnimNames::qrunAppearAnim);
}

// Leaves the quick-run button alone, as its visibility belongs to the search.
void PlaygroundBottomSidePanelPresenter::EnableModifier(bool enable) {
    switchBuyRigModifier->GetView().SetActive(enable);
    autoExchangeToggle->GetView().SetActive(enable);
}

// Passes true rather than flipping the state, so it can only turn auto-exchange on.
void PlaygroundBottomSidePanelPresenter::ForceTogleAutoExchange() {
    autoExchangeToggle->Toggle(true, false);
}

} // namespace idlerig
