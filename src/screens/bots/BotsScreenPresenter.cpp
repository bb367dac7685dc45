/*
 * Turns the list of generators into offer rows and shows or hides those rows as lines get bots or
 * the player resets. Construct hands over the dependencies and has to run before Start, which
 * wires the subscriptions and builds the rows. Because rows are hidden rather than removed, the
 * placeholder is decided from the active flags of the list's children, not from the length of
 * _buttonList.
 */
#include "screens/bots/BotsScreenPresenter.h"

#include "economy/PlayerData.h"
#include "mining/MinerGenerator.h"
#include "screens/bots/BotsButton.h"
#include "services/DevToDevManager.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/ScreenPresenter.h"
#include "ui/UiScene.h"
#include "ui/View.h"

namespace idlerig {

BotsScreenPresenter::BotsScreenPresenter() = default;
BotsScreenPresenter::~BotsScreenPresenter() = default;

void BotsScreenPresenter::Construct(std::vector<std::shared_ptr<MinerGenerator>> generators,
                                    PlayerData& playerData, ButtonFactory& botsButtonFactory) {
    _generators = std::move(generators);
    _playerData = &playerData;
    _botsButtonFactory = &botsButtonFactory;
    _screenPresenter = GetView().GetComponent<ScreenPresenter>();
}

void BotsScreenPresenter::Start() {
    // Without Construct there is no player data, factory or screen presenter, so nothing is wired
    // or built.
    if (!_playerData)
        return;
    _screenPresenter->UsePopupTransitions();
    _subscriptions += cancelButton->OnClick([this] { _screenPresenter->RequestClose(); });
    _subscriptions += _playerData->PresigePerfomed.Subscribe([this](const bool&) { EnableAll(); });
    CreateBotsButtons();
    _screenPresenter->OnShowCallback = [](const std::any&) {
        DevToDevManager::SetEventWith(DevToDevKeys::bots_showed);
    };
}

void BotsScreenPresenter::CreateBotsButtons() {
    _buttonList.clear();
    for (auto& generator : _generators) {
        auto button = _botsButtonFactory->Create();
        button->Configure(*generator, [this](BotsButton& b) { DestroyButton(b); });
        // A line that already has its bot still gets a row, kept hidden, so that EnableAll can
        // show it after a reset.
        if (generator->IsAutoMiner())
            button->GetView().SetActive(false);
        _buttonList.push_back(button.get());
        _handles.push_back(std::move(button));
    }
    if (!_buttonList.empty())
        SetPlaceholderState(*_buttonList.front()->GetView().Parent());
}

void BotsScreenPresenter::SetPlaceholderState(View& parent) {
    bool anyActive = false;
    // The scan stops at the first visible child. A parent without children leaves anyActive false,
    // which shows the placeholder.
    for (std::size_t i = 0; i < parent.ChildCount() && !anyActive; ++i)
        anyActive = parent.Child(i).ActiveSelf() && !parent.Child(i).IsDestroyed();
    if (placeholder)
        placeholder->SetActive(!anyActive);
}

void BotsScreenPresenter::DestroyButton(BotsButton& button) {
    // The row must be hidden before the scan, or it would count itself as a remaining offer.
    button.GetView().SetActive(false);
    SetPlaceholderState(*button.GetView().Parent());
}

void BotsScreenPresenter::EnableAll() {
    for (BotsButton* button : _buttonList)
        button->GetView().SetActive(true);
    if (placeholder)
        placeholder->SetActive(false);
}

void BotsScreenPresenter::ShowBuyBotTutor(DoneCallback onDone) {
    if (!_routines)
        _routines = std::make_unique<RoutineRunner>(Scene().Loop());
    _routines->Start(BuyBotTutor(std::move(onDone)));
}

Routine BotsScreenPresenter::BuyBotTutor(DoneCallback onDone) {
    co_await WaitSeconds(0.5);
    // Rows are created in generator order, so front() is the first line's offer.
    if (!_buttonList.empty())
        _buttonList.front()->ShowTutorBuy(std::move(onDone));
}

} // namespace idlerig
