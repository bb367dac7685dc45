#include "shell/AutoPlayer.h"

#include "economy/BuyRigModifier.h"
#include "economy/PlayerData.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "game/GameApp.h"
#include "mining/MinerGenerator.h"
#include "mining/SettingsSO.h"
#include "net/Messages.h"
#include "numbers/Utils.h"
#include "persistence/AvailableBoosterResponse.h"
#include "screens/common/Tutorial.h"
#include "screens/common/ViewPath.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/WindowedScreens.h"
#include "screens/menu/BottomPanelPresenter.h"
#include "screens/miner/MinerPresenter.h"
#include "screens/playground/PlaygroundScreenPresenter.h"
#include "services/SimulatedAdsService.h"
#include "ui/Button.h"
#include "ui/NavigationSystem.h"
#include "ui/RewardedAdView.h"
#include "ui/ScreenPresenter.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <algorithm>
#include <cmath>

namespace idlerig {

namespace {

std::string TypeName(const MinerGenerator& generator) {
    return std::string(MinerTypeName(generator.GetMinerType()));
}

// The buttons that send a popup away, in the order a player would take them.
constexpr const char* ClosingButtons[] = {"ClaimButton",   "ContinueButton", "CtaButton",
                                          "PlaceholderOk", "CloseButton",    "CancelButton"};

bool Runs(const BoosterResponse& offer) {
    return std::any_of(offer.available.begin(), offer.available.end(),
                       [](const auto& item) { return item && item->GetStatus() == BoosterStatus::active; });
}

bool HasKept(const BoosterResponse& offer) {
    return std::any_of(offer.available.begin(), offer.available.end(),
                       [](const auto& item) { return item && item->GetStatus() == BoosterStatus::kept; });
}

} // namespace

AutoPlayer::AutoPlayer(GameApp& app, WindowedScreens& screens, AutoPlayerHabits habits)
    : _app(app), _screens(screens), _habits(habits) {
    for (const auto& generator : app.Generators()) {
        const std::string card = "Miner" + TypeName(*generator) + "/";
        _paths.push_back({card + "ActivateMinerButton", card + "BuyNewRigsButton", card + "InactiveButton",
                          "UpgradeScreen/UpgradeButton" + TypeName(*generator) + "/BuyUpgradeButton",
                          "BotsScreen/BotsButton" + TypeName(*generator) + "/BuyBotButton"});
    }
    _timer = app.Loop().GetTimers().Interval(ActSeconds, [this] { Act(); });
}

bool AutoPlayer::Shows(const View* view) {
    return view && view->ActiveInHierarchy();
}

bool AutoPlayer::Usable(const View* view) {
    auto* button = view ? view->GetComponent<Button>() : nullptr;
    return button && view->ActiveInHierarchy() && button->IsInteractable();
}

bool AutoPlayer::Tap(UiScene& ui, View* view) {
    if (!Usable(view))
        return false;
    ++_counts.taps;
    return ViewPath::Tap(ui, *view);
}

bool AutoPlayer::Tap(UiScene& ui, const std::string& path) {
    return Tap(ui, ViewPath::Find(ui, path));
}

View* AutoPlayer::Stable(UiScene& ui, const std::string& path) {
    if (&ui != _stableScene || _app.MainSceneLoads() != _stableLoad) {
        _stable.clear();
        _stableScene = &ui;
        _stableLoad = _app.MainSceneLoads();
    }
    if (auto it = _stable.find(path); it != _stable.end())
        return it->second;
    View* view = ViewPath::Find(ui, path);
    if (view) // not yet built: looked up again next time
        _stable.emplace(path, view);
    return view;
}

void AutoPlayer::Plan(Intent intent, std::vector<std::string> taps) {
    _plan = std::move(taps);
    _planIntent = intent;
    _planWaits = 0;
}

void AutoPlayer::Act() {
    UiScene* ui = _screens.CurrentScene();
    if (!_app.InMainScene() || !_app.Player().IsDataReady().Value() || !ui || !_screens.MainScene())
        return;
    _played += ActSeconds;
    if (WatchAd(*ui) || FollowTutorial(*ui) || FollowPlan(*ui) || AnswerPopups(*ui))
        return;
    if (_screens.MainScene()->Tutor().IsHardTutorial())
        return; // between two steps of the tutorial every tap is blocked
    MineIdleLines(*ui);
    if (InContest()) {
        if (!LeaveContestWhenDone())
            BuyCheapestSteps(*ui);
        return;
    }
    SwitchAutoExchangeOn(*ui);
    TapClickBooster(*ui);
    // What the money pays for now is bought before an ad covers the screen for a while.
    BuyCheapestSteps(*ui);
    if (!_plan.empty())
        return; // an upgrade or a bot on its way
    if (!WatchAdsForBoosters(*ui) && !SpendGems(*ui) && !VisitContest(*ui))
        ResetForInvestorsWhenItPays();
}

// An ad covers the screen: watched to its end, then closed (closing it earlier forfeits the reward).
bool AutoPlayer::WatchAd(UiScene& ui) {
    const auto ad = _app.AdsSimulator().ShownAd();
    if (!ad || !ad->IsOpen())
        return false;
    View* view = Stable(ui, "RewardedAd");
    auto* adView = view ? view->GetComponent<RewardedAdView>() : nullptr;
    if (ad->IsRewardEarned() && adView && adView->IsShowing() &&
        Tap(ui, Stable(ui, "RewardedAd/AdCloseButton"))) {
        Log::Info("Autoplay: {:.0f} s played: an ad watched to its end ({})", _played,
                  _adFor == Intent::TimeSkip        ? "time skip"
                  : _adFor == Intent::WelcomeBackAd ? "welcome back"
                                                    : "booster");
        switch (_adFor) {
        case Intent::TimeSkip:
            ++_counts.timeSkips;
            break;
        case Intent::WelcomeBackAd:
            ++_counts.welcomeBackAds;
            break;
        default:
            ++_counts.adBoosters;
            break;
        }
    }
    return true;
}

// A tutorial step shows: its highlighted control is the one tap that counts.
bool AutoPlayer::FollowTutorial(UiScene& ui) {
    const auto& controls = _screens.MainScene()->Tutor().HighlightedControls();
    if (controls.empty())
        return false;
    _plan.clear(); // the tutorial leads through the screens now
    for (View* control : controls) {
        auto* button = control ? control->GetComponent<Button>() : nullptr;
        if (control && control->ActiveInHierarchy() && (!button || button->IsInteractable())) {
            ++_counts.taps;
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
    // A step "A|B" takes whichever of its taps can be made.
    const std::string& step = _plan.front();
    bool tapped = false;
    for (std::size_t from = 0; !tapped && from <= step.size();) {
        const std::size_t bar = std::min(step.find('|', from), step.size());
        tapped = Tap(ui, step.substr(from, bar - from));
        from = bar + 1;
    }
    if (!tapped) {
        if (++_planWaits > PlanPatience) {
            Log::Info("Autoplay: {:.0f} s played: gave up waiting for {}", _played, step);
            _plan.clear();
        }
        return true;
    }
    _plan.erase(_plan.begin());
    _planWaits = 0;
    if (!_plan.empty())
        return true;
    switch (_planIntent) {
    case Intent::Purchase:
        ++_counts.purchases;
        break;
    case Intent::Reset:
        ++_counts.resets;
        break;
    case Intent::ShopBooster:
        ++_counts.shopBoosters;
        break;
    case Intent::KeptItem:
        ++_counts.keptItemsUsed;
        break;
    case Intent::JoinContest:
        ++_counts.contestVisits;
        break;
    case Intent::AdBooster:
    case Intent::TimeSkip:
        _adFor = _planIntent; // the ad starts now
        break;
    case Intent::WelcomeBackAd:
    case Intent::LookInShop:
    case Intent::LeaveContest:
        break;
    }
    return true;
}

// The popup or screen on top: its offer taken, its reward claimed, or sent away.
bool AutoPlayer::AnswerPopups(UiScene& ui) {
    auto& navigation = _screens.MainScene()->Navigation();
    ScreenPresenter* top = navigation.Top();
    if (!top) {
        _popupWaits = 0;
        return false;
    }
    if (navigation.CheckAnimationPlaying())
        return true;
    if (top == navigation.welcomeBackPopup && _habits.welcomeBackAd) {
        // Three times the offline earnings for an ad: worth waiting a moment for one to load.
        if (Tap(ui, Stable(ui, "WelcomeBackPopup/WatchAdButton"))) {
            _adFor = Intent::WelcomeBackAd;
            _popupWaits = 0;
            return true;
        }
        if (++_popupWaits <= PlanPatience)
            return true;
    }
    for (const char* name : ClosingButtons) {
        View* button = top->GetView().Find(name);
        auto* control = button ? button->GetComponent<Button>() : nullptr;
        if (control && button->ActiveInHierarchy() && control->IsInteractable()) {
            ++_counts.taps;
            if (ViewPath::Tap(ui, *button) && top == navigation.rewardPopupScreen &&
                std::string_view(name) == "ClaimButton") {
                ++_counts.rewardsClaimed;
                _lookInShop = true;
            }
            break;
        }
    }
    _popupWaits = 0;
    return true;
}

void AutoPlayer::MineIdleLines(UiScene& ui) {
    const auto& lines = _app.Generators();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i]->IsOwned().Value() && !lines[i]->IsAutoMiner() && !lines[i]->IsActivated())
            Tap(ui, Stable(ui, _paths[i].activate));
}

// The toggle shows from the end of the first tutorial on (which switches it on itself).
void AutoPlayer::SwitchAutoExchangeOn(UiScene& ui) {
    View* toggle = Stable(ui, "AutoExchangeToggle");
    if (!_app.Player().IsAutoExchange().Value() && Shows(toggle)) {
        ++_counts.taps;
        ViewPath::Tap(ui, *toggle);
    }
}

// One tap when it is ready (its "TAP TO BOOST" face), then it runs out. The booster starts when the
// server has answered, however late that is: the player taps again only once the game has no request
// left in flight and a while has passed (a tap whose answer was lost).
void AutoPlayer::TapClickBooster(UiScene& ui) {
    constexpr double RetapSeconds = 5;
    // Only the requests the game waits for: a background one (an upload, a leaderboard) ends in
    // any frame, and waiting on it made the tap's moment depend on the network.
    const bool answered = _played - _clickBoosterTappedAt >= RetapSeconds && !_app.IsWaitingForOutside();
    if (_habits.clickBooster && answered && Shows(Stable(ui, "ClickBoosterButton/InactivePanel")) &&
        Tap(ui, Stable(ui, "ClickBoosterButton"))) {
        _clickBoosterTappedAt = _played;
        Log::Info("Autoplay: {:.0f} s played: the tap booster", _played);
        ++_counts.clickBoosters;
    }
}

// The profit booster first (a warp taken while it runs mines with it), then the time skip.
bool AutoPlayer::WatchAdsForBoosters(UiScene& ui) {
    // The booster button looks ready whenever an ad is; the player remembers whether its last
    // booster still runs (a tap would only show that booster's reward popup again).
    auto* panel = dynamic_cast<BottomPanelPresenter*>(_screens.MainScene()->parts.bottomPanel);
    const bool boosterRuns = panel && panel->BoosterSubscribeId() != -1;
    if (_habits.adBooster && !boosterRuns && Shows(Stable(ui, "BoostButton/BoostBtnFree")) &&
        Usable(Stable(ui, "BoostButton"))) {
        Plan(Intent::AdBooster, {"BoostButton", "InfoPopup/CtaButton"});
        return true;
    }
    if (_habits.adTimeSkip && Usable(Stable(ui, "SkipButton"))) {
        Plan(Intent::TimeSkip, {"SkipButton", "InfoPopup/CtaButton"});
        return true;
    }
    return false;
}

// Kept boosters and warps (contest rewards) are used at once; otherwise the dearest booster the
// gems pay for is bought (and so used). A kind that still runs waits for its end: the server
// starts one of a kind at a time.
bool AutoPlayer::SpendGems(UiScene& ui) {
    const auto market = _app.Player().MarketRP().Value();
    if (!_habits.gemBoosters || !market || !Usable(Stable(ui, "ShopButton")))
        return false;
    // A contest reward's boosters and warps are kept on the server: the shop, once opened, shows them.
    if (_lookInShop && !_app.Player().CheckEventRewardIsReady()) {
        _lookInShop = false;
        _marketAtShopVisit = market.get();
        Plan(Intent::LookInShop, {"ShopButton"});
        return true;
    }
    if (market.get() == _marketAtShopVisit)
        return false;
    auto visit = [&](Intent intent, const std::string& button) {
        Log::Info("Autoplay: {:.0f} s played: the shop's {}", _played, button);
        _marketAtShopVisit = market.get(); // the next visit waits for the catalogue it brings
        Plan(intent, {"ShopButton", "ShopScreen/" + button + "/ActiveButton"});
        return true;
    };
    for (const auto& offer : market->boosters)
        if (offer && HasKept(*offer) && !Runs(*offer))
            return visit(Intent::KeptItem, "BoostShopButton" + std::to_string(offer->id));
    const bool anyBot = std::any_of(_app.Generators().begin(), _app.Generators().end(),
                                    [](const auto& line) { return line->IsAutoMiner(); });
    for (const auto& offer : market->skippers)
        if (offer && anyBot && HasKept(*offer))
            return visit(Intent::KeptItem, "WarpShopButton" + std::to_string(offer->id));
    const std::shared_ptr<BoosterResponse>* dearest = nullptr;
    for (const auto& offer : market->boosters)
        if (offer && offer->points <= _app.Player().PremiumCredits().Value() && !Runs(*offer) &&
            (!dearest || offer->points > (*dearest)->points))
            dearest = &offer;
    if (dearest)
        return visit(Intent::ShopBooster, "BoostShopButton" + std::to_string((*dearest)->id));
    return false;
}

bool AutoPlayer::InContest() const {
    const auto response = _app.Player().GetLastUserResponse();
    return response && response->user && response->user->current_state_name != "default";
}

// One visit of each running contest, once the first hour is played: join it (or switch to it when
// joined before), play it a while, and switch back to the main game.
bool AutoPlayer::VisitContest(UiScene& ui) {
    const auto response = _app.Player().GetLastUserResponse();
    const auto contest = response ? response->current_event : nullptr;
    if (!_habits.contests || _played < _habits.contestVisitAfter || !contest ||
        contest->GetStatus() != EventStatus::active || contest->id == _visitedContest ||
        !Usable(Stable(ui, "ContestButton")))
        return false;
    Log::Info("Autoplay: {:.0f} s played: visits contest {}", _played, contest->id);
    _visitedContest = contest->id;
    _contestEnteredAt = -1;
    Plan(Intent::JoinContest, {"ContestButton", "ContestScreen/JoinButton|ContestScreen/SwitchStateButton"});
    return true;
}

bool AutoPlayer::LeaveContestWhenDone() {
    if (_contestEnteredAt < 0)
        _contestEnteredAt = _played;
    if (_played - _contestEnteredAt < _habits.contestVisitSeconds)
        return false;
    Log::Info("Autoplay: {:.0f} s played: back to the main game", _played);
    Plan(Intent::LeaveContest, {"ContestButton", "ContestScreen/SwitchStateButton"});
    return true;
}

// The reset pays when it brings at least the minimum and doubles the profit factor:
// 1 + (owned + expected) x coef >= 2 x (1 + owned x coef), that is expected >= owned + 1 / coef.
bool AutoPlayer::ResetForInvestorsWhenItPays() {
    auto& player = _app.Player();
    const auto settings = _app.Container().Resolve<SettingsSO>();
    const double coef = settings->coreProtoSettings ? settings->coreProtoSettings->prestigeCoef : 0.0;
    if (!_habits.resets || coef <= 0)
        return false;
    LargeNumber expected = player.CalculateExpectedInvestorsAmount();
    // The investors screen offers the expected amount cut to a whole-number coefficient.
    expected = LargeNumber(std::trunc(expected.coefficient), expected.magnitude);
    const LargeNumber doubling = player.PrestigeAmount().Value() + LargeNumber(1.0 / coef);
    if (expected < LargeNumber(_habits.minimumInvestors) || expected < doubling)
        return false;
    Log::Info("Autoplay: {:.0f} s played: reset for {} investors", _played, expected.ToString());
    Plan(Intent::Reset, {"MenuButton", "MenuScreen/WhaleInvestorsButton", "InvestorsScreen/RestartButton",
                         "InfoPopup/CtaButton"});
    return true;
}

// The cheapest next step, again and again while one is paid for: a rig (one at a time, as the
// cards offer them by default) or a new line on its card, an upgrade or a bot through the menu.
// The cards take a price below the USD balance; when USD alone falls short but USD and BTC
// together would do, the header's exchange button turns the BTC into USD first.
void AutoPlayer::BuyCheapestSteps(UiScene& ui) {
    auto& player = _app.Player();
    if (player.CurrentBuyRigModifier().Value() != static_cast<std::int32_t>(BuyRigModifier::X1)) {
        Tap(ui, Stable(ui, "SwitchBuyRigModifier"));
        return;
    }
    std::vector<std::size_t> failed; // steps of this turn that did not buy (covered, or refused)
    for (int round = 0; round < MostPurchasesAnAct; ++round) {
        const std::optional<Step> step = CheapestStep(failed);
        if (!step)
            return;
        if (!(step->usd < player.UsdAmount().Value())) {
            const LargeNumber worth =
                player.UsdAmount().Value() + Utils::ExchangeBtcToUsd(player.BtcAmount().Value());
            if (!(step->usd < worth) || !Tap(ui, Stable(ui, "HeaderRoot/ExchangeButton")))
                return; // it waits for the money
            ++_counts.manualExchanges;
            if (!(step->usd < player.UsdAmount().Value()))
                return;
        }
        if (Take(ui, *step)) {
            ++_counts.purchases;
        } else if (!_plan.empty()) {
            return; // a plan to follow from the next turn
        } else {
            failed.push_back(step->line * 4 + static_cast<std::size_t>(step->kind));
        }
    }
}

// Prices in USD as the cards and the menu's screens offer them.
std::optional<AutoPlayer::Step> AutoPlayer::CheapestStep(const std::vector<std::size_t>& failed) const {
    auto* playground = static_cast<PlaygroundScreenPresenter*>(_screens.MainScene()->parts.playground);
    const auto& cards = playground->MinerPresenters();
    std::optional<Step> best;
    auto consider = [&](Step::Kind kind, std::size_t line, const LargeNumber& usd) {
        const std::size_t key = line * 4 + static_cast<std::size_t>(kind);
        if (std::find(failed.begin(), failed.end(), key) == failed.end() && (!best || usd < best->usd))
            best = Step{kind, line, usd};
    };
    const auto& lines = _app.Generators();
    for (std::size_t i = 0; i < lines.size() && i < cards.size(); ++i) {
        MinerGenerator& line = *lines[i];
        if (!line.IsOwned().Value()) {
            consider(Step::Kind::Unlock, i, Utils::ExchangeBtcToUsd(line.GetBasePrice()));
            continue;
        }
        consider(Step::Kind::Rig, i, cards[i]->rigsCost);
        consider(Step::Kind::Upgrade, i, Utils::ExchangeBtcToUsd(line.GetNextUpgradePrice()));
        if (!line.IsAutoMiner())
            consider(Step::Kind::Bot, i, Utils::ExchangeBtcToUsd(line.GetBotPrice()));
    }
    return best;
}

bool AutoPlayer::Take(UiScene& ui, const Step& step) {
    const MinerGenerator& line = *_app.Generators()[step.line];
    const LinePaths& paths = _paths[step.line];
    switch (step.kind) {
    case Step::Kind::Unlock:
        Tap(ui, Stable(ui, paths.unlock));
        return line.IsOwned().Value();
    case Step::Kind::Rig: {
        const auto before = line.GetMinerCount().Value();
        Tap(ui, Stable(ui, paths.buy));
        return line.GetMinerCount().Value() > before;
    }
    case Step::Kind::Upgrade: // the menu, its entry, the line's offer
        Plan(Intent::Purchase, {"MenuButton", "MenuScreen/UpgradesButton", paths.upgrade});
        return false;
    case Step::Kind::Bot:
        Plan(Intent::Purchase, {"MenuButton", "MenuScreen/BotsButton", paths.bot});
        return false;
    }
    return false;
}

} // namespace idlerig
