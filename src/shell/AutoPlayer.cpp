#include "shell/AutoPlayer.h"

#include "economy/BuyRigModifier.h"
#include "economy/PlayerData.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/SceneManager.h"
#include "game/GameApp.h"
#include "game/GameController.h"
#include "mining/MinerGenerator.h"
#include "numbers/Utils.h"
#include "screens/common/ViewPath.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/WindowedScreens.h"
#include "screens/miner/MinerPresenter.h"
#include "screens/playground/PlaygroundScreenPresenter.h"
#include "ui/Button.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <cmath>
#include <functional>

namespace idlerig {

namespace {

std::string CardPath(const MinerGenerator& generator, const char* child) {
    return "Miner" + std::string(MinerTypeName(generator.GetMinerType())) + "/" + child;
}

} // namespace

AutoPlayer::AutoPlayer(GameApp& app, WindowedScreens& screens) : _app(app), _screens(screens) {
    _timer = app.Loop().GetTimers().Interval(ActSeconds, [this] { Act(); });
}

bool AutoPlayer::Usable(UiScene& ui, const std::string& path) const {
    View* view = ViewPath::Find(ui, path);
    auto* button = view ? view->GetComponent<Button>() : nullptr;
    return button && view->ActiveInHierarchy() && button->IsInteractable();
}

bool AutoPlayer::Tap(UiScene& ui, const std::string& path) {
    if (!Usable(ui, path))
        return false;
    ++_taps;
    return ViewPath::Tap(ui, path);
}

void AutoPlayer::Act() {
    UiScene* ui = _screens.CurrentScene();
    if (!_app.InMainScene() || !_app.Player().IsDataReady().Value() || !ui || !_screens.MainScene())
        return;
    ClosePopups(*ui);
    if (!_screens.MainScene()->Navigation().navigationStack.empty())
        return; // a popup is still closing
    MineIdleLines(*ui);
    Exchange(*ui);
    BuyBestNext(*ui);
    ResetForInvestorsWhenItPays(*ui);
}

// The popup on top goes away as a player sends it: its call to action, its OK or its close button.
void AutoPlayer::ClosePopups(UiScene& ui) {
    auto& navigation = _screens.MainScene()->Navigation();
    ScreenPresenter* top = navigation.Top();
    if (!top || navigation.CheckAnimationPlaying())
        return;
    View& screen = top->GetView();
    for (const char* name : {"CtaButton", "PlaceholderOk", "CloseButton"})
        if (View* button = screen.Find(name); button && button->ActiveInHierarchy()) {
            ++_taps;
            ViewPath::Tap(ui, *button);
            return;
        }
}

void AutoPlayer::MineIdleLines(UiScene& ui) {
    for (const auto& generator : _app.Generators())
        if (generator->IsOwned().Value() && !generator->IsAutoMiner() && !generator->IsActivated())
            Tap(ui, CardPath(*generator, "ActivateMinerButton"));
}

void AutoPlayer::Exchange(UiScene& ui) {
    auto& player = _app.Player();
    if (!(player.BtcAmount().Value() > LargeNumber()))
        return;
    if (ViewPath::Find(ui, "HeaderRoot/ExchangeButton")) {
        if (!player.IsAutoExchange().Value()) // with auto-exchange on, the header exchanges itself
            Tap(ui, "HeaderRoot/ExchangeButton");
        return;
    }
    // The header is not built yet: what its exchange button does, or, with auto-exchange on, its
    // exchange every 5 s.
    if (player.IsAutoExchange().Value()) {
        const double now = _app.Loop().Time();
        if (now - _lastAutoExchange < AutoExchangeSeconds)
            return;
        _lastAutoExchange = now;
    }
    player.ExchangeCurrentBitcoins();
}

void AutoPlayer::BuyBestNext(UiScene& ui) {
    auto& player = _app.Player();
    // One rig at a time, as the cards offer them by default.
    if (player.CurrentBuyRigModifier().Value() != static_cast<std::int32_t>(BuyRigModifier::X1)) {
        if (ViewPath::Find(ui, "SwitchBuyRigModifier"))
            Tap(ui, "SwitchBuyRigModifier");
        else
            player.SwitchBuyRigModifier();
        return;
    }
    auto* playground = static_cast<PlaygroundScreenPresenter*>(_screens.MainScene()->parts.playground);
    const auto& cards = playground->MinerPresenters();
    for (int round = 0; round < 20; ++round) {
        LargeNumber bestPrice;
        std::function<bool()> bestStep;
        auto consider = [&](const LargeNumber& usd, std::function<bool()> step) {
            if (!(usd < player.UsdAmount().Value()))
                return;
            if (!bestStep || usd < bestPrice) {
                bestPrice = usd;
                bestStep = std::move(step);
            }
        };
        for (std::size_t i = 0; i < _app.Generators().size() && i < cards.size(); ++i) {
            MinerGenerator* g = _app.Generators()[i].get();
            const std::string unlock = CardPath(*g, "InactiveButton");
            const std::string buy = CardPath(*g, "BuyNewRigsButton");
            if (!g->IsOwned().Value()) {
                consider(Utils::ExchangeBtcToUsd(g->GetBasePrice()), [this, &ui, g, unlock] {
                    Tap(ui, unlock);
                    return g->IsOwned().Value();
                });
                continue;
            }
            consider(cards[i]->rigsCost, [this, &ui, g, buy] {
                const auto before = g->GetMinerCount().Value();
                Tap(ui, buy);
                return g->GetMinerCount().Value() > before;
            });
            // The upgrades and bots screens are not built yet: their buy buttons' operations.
            consider(Utils::ExchangeBtcToUsd(g->GetNextUpgradePrice()), [&player, g] {
                bool bought = false;
                player.TryToBuyForUsd(Utils::ExchangeBtcToUsd(g->GetNextUpgradePrice()), [&] {
                    g->IncrementUpgradeLevel(1);
                    bought = true;
                });
                return bought;
            });
            if (!g->IsAutoMiner())
                consider(Utils::ExchangeBtcToUsd(g->GetBotPrice()), [&player, g] {
                    bool bought = false;
                    player.TryToBuyForUsd(Utils::ExchangeBtcToUsd(g->GetBotPrice()), [&] {
                        g->SetAutomaticMiner(true);
                        bought = true;
                    });
                    return bought;
                });
        }
        if (!bestStep || !bestStep())
            return;
        ++_purchases;
        player.CheckUpgradeAvailable();
        player.CheckBotsAvailable();
        if (auto* controller = _app.Controller())
            controller->ForceSaveData();
    }
}

void AutoPlayer::ResetForInvestorsWhenItPays(UiScene&) {
    auto& player = _app.Player();
    LargeNumber expected = player.CalculateExpectedInvestorsAmount();
    // The investors screen offers the expected amount cut to a whole-number coefficient.
    expected = LargeNumber(std::floor(expected.coefficient), expected.magnitude);
    const LargeNumber owned = player.PrestigeAmount().Value();
    if (expected < LargeNumber(10.0) || expected < owned * 2.0)
        return;
    // What the investors screen's reset does (the screen is not built yet).
    Log::Info("Autoplay: reset for {} investors", expected.ToString());
    player.PerformPrestige(expected);
    ++_resets;
    _app.SceneManager().LoadScene(Scenes::LoadingScene, true);
}

} // namespace idlerig
