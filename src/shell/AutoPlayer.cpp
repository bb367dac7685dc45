#include "shell/AutoPlayer.h"

#include "economy/BuyRigModifier.h"
#include "economy/PlayerData.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "game/GameApp.h"
#include "mining/MinerGenerator.h"
#include "numbers/Utils.h"
#include "screens/common/Tutorial.h"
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
#include <set>

namespace idlerig {

namespace {

std::string TypeName(const MinerGenerator& generator) {
    return std::string(MinerTypeName(generator.GetMinerType()));
}

std::string CardPath(const MinerGenerator& generator, const char* child) {
    return "Miner" + TypeName(generator) + "/" + child;
}

// The buttons that send a popup away, in the order a player would take them.
constexpr const char* ClosingButtons[] = {"ClaimButton",   "ContinueButton", "CtaButton",
                                          "PlaceholderOk", "CloseButton",    "CancelButton"};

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
    if (FollowTutorial(*ui) || FollowPlan(*ui) || ClosePopups(*ui))
        return;
    if (_screens.MainScene()->Tutor().IsHardTutorial())
        return; // between two steps of the tutorial every tap is blocked
    MineIdleLines(*ui);
    Exchange(*ui);
    if (!ResetForInvestorsWhenItPays())
        BuyBestNext(*ui);
}

// A tutorial step shows: its highlighted control is the one tap that counts.
bool AutoPlayer::FollowTutorial(UiScene& ui) {
    const auto& controls = _screens.MainScene()->Tutor().HighlightedControls();
    if (controls.empty())
        return false;
    for (View* control : controls) {
        auto* button = control ? control->GetComponent<Button>() : nullptr;
        if (control && control->ActiveInHierarchy() && (!button || button->IsInteractable())) {
            ++_taps;
            ViewPath::Tap(ui, *control);
            break;
        }
    }
    return true;
}

bool AutoPlayer::FollowPlan(UiScene& ui) {
    if (_plan.empty())
        return false;
    if (_screens.MainScene()->Navigation().CheckAnimationPlaying())
        return true;
    if (Tap(ui, _plan.front())) {
        _plan.erase(_plan.begin());
        _planWaits = 0;
        if (_plan.empty()) {
            if (_planIsReset)
                ++_resets;
            else
                ++_purchases;
        }
    } else if (++_planWaits > PlanPatience) {
        Log::Info("Autoplay: gave up waiting for {}", _plan.front());
        _plan.clear();
    }
    return true;
}

// The screen or popup on top goes away as a player sends it.
bool AutoPlayer::ClosePopups(UiScene& ui) {
    auto& navigation = _screens.MainScene()->Navigation();
    ScreenPresenter* top = navigation.Top();
    if (!top)
        return false;
    if (navigation.CheckAnimationPlaying())
        return true;
    for (const char* name : ClosingButtons) {
        View* button = top->GetView().Find(name);
        auto* control = button ? button->GetComponent<Button>() : nullptr;
        if (control && button->ActiveInHierarchy() && control->IsInteractable()) {
            ++_taps;
            ViewPath::Tap(ui, *button);
            break;
        }
    }
    return true;
}

void AutoPlayer::MineIdleLines(UiScene& ui) {
    for (const auto& generator : _app.Generators())
        if (generator->IsOwned().Value() && !generator->IsAutoMiner() && !generator->IsActivated())
            Tap(ui, CardPath(*generator, "ActivateMinerButton"));
}

// With auto-exchange on, the header exchanges every 5 s by itself.
void AutoPlayer::Exchange(UiScene& ui) {
    auto& player = _app.Player();
    if (!player.IsAutoExchange().Value() && player.BtcAmount().Value() > LargeNumber())
        Tap(ui, "HeaderRoot/ExchangeButton");
}

void AutoPlayer::BuyBestNext(UiScene& ui) {
    auto& player = _app.Player();
    // One rig at a time, as the cards offer them by default.
    if (player.CurrentBuyRigModifier().Value() != static_cast<std::int32_t>(BuyRigModifier::X1)) {
        Tap(ui, "SwitchBuyRigModifier");
        return;
    }
    auto* playground = static_cast<PlaygroundScreenPresenter*>(_screens.MainScene()->parts.playground);
    const auto& cards = playground->MinerPresenters();
    std::set<std::string> failed; // taps of this turn that did not buy (covered, or refused)
    for (int round = 0; round < 20; ++round) {
        LargeNumber bestPrice;
        std::string bestKey;
        std::function<bool()> bestStep;
        auto consider = [&](const LargeNumber& usd, std::string key, std::function<bool()> step) {
            if (!(usd < player.UsdAmount().Value()) || failed.count(key))
                return;
            if (!bestStep || usd < bestPrice) {
                bestPrice = usd;
                bestKey = std::move(key);
                bestStep = std::move(step);
            }
        };
        for (std::size_t i = 0; i < _app.Generators().size() && i < cards.size(); ++i) {
            MinerGenerator* g = _app.Generators()[i].get();
            if (!g->IsOwned().Value()) {
                const std::string unlock = CardPath(*g, "InactiveButton");
                consider(Utils::ExchangeBtcToUsd(g->GetBasePrice()), unlock, [this, &ui, g, unlock] {
                    Tap(ui, unlock);
                    return g->IsOwned().Value();
                });
                continue;
            }
            const std::string buy = CardPath(*g, "BuyNewRigsButton");
            consider(cards[i]->rigsCost, buy, [this, &ui, g, buy] {
                const auto before = g->GetMinerCount().Value();
                Tap(ui, buy);
                return g->GetMinerCount().Value() > before;
            });
            // An upgrade or a bot is a plan: the menu, its entry, the line's buy button.
            const std::string upgrade = "UpgradeScreen/UpgradeButton" + TypeName(*g) + "/BuyUpgradeButton";
            consider(Utils::ExchangeBtcToUsd(g->GetNextUpgradePrice()), upgrade, [this, upgrade] {
                _planIsReset = false;
                _plan = {"MenuButton", "MenuScreen/UpgradesButton", upgrade};
                return false;
            });
            const std::string bot = "BotsScreen/BotsButton" + TypeName(*g) + "/BuyBotButton";
            if (!g->IsAutoMiner())
                consider(Utils::ExchangeBtcToUsd(g->GetBotPrice()), bot, [this, bot] {
                    _planIsReset = false;
                    _plan = {"MenuButton", "MenuScreen/BotsButton", bot};
                    return false;
                });
        }
        if (!bestStep)
            return; // nothing affordable
        if (!bestStep()) {
            if (!_plan.empty())
                return; // a plan to follow from the next turn
            failed.insert(bestKey);
            continue;
        }
        ++_purchases;
    }
}

bool AutoPlayer::ResetForInvestorsWhenItPays() {
    auto& player = _app.Player();
    LargeNumber expected = player.CalculateExpectedInvestorsAmount();
    // The investors screen offers the expected amount cut to a whole-number coefficient.
    expected = LargeNumber(std::floor(expected.coefficient), expected.magnitude);
    const LargeNumber owned = player.PrestigeAmount().Value();
    if (expected < LargeNumber(10.0) || expected < owned * 2.0)
        return false;
    Log::Info("Autoplay: reset for {} investors", expected.ToString());
    _plan = {"MenuButton", "MenuScreen/WhaleInvestorsButton", "InvestorsScreen/RestartButton",
             "InfoPopup/CtaButton"};
    _planIsReset = true;
    return true;
}

} // namespace idlerig
