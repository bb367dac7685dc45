/*
 * Drives one card from its mining line: it shows either the locked or the owned face, keeps
 * prices, counts and progress current, and passes taps on as mining, unlocking and rig purchases.
 * Construct and OnSpawned must both come before Start, which draws the card and subscribes to the
 * generator and the player's balance. Balance and modifier changes recompute the offered rig count
 * and its price, and a purchase later uses those stored values. Update moves the bar while the
 * line mines, and OnActiveStateChanged handles the start and end of a cycle. Dispose drops the
 * subscriptions and the generator and gives the card back to its pool. The card also shows three
 * of the tutorial's highlights and reports unlocks and purchases to analytics.
 */
#include "screens/miner/MinerPresenter.h"

#include "economy/PlayerData.h"
#include "game/GameController.h"
#include "mining/IMinerGenerator.h"
#include "mining/MinerType.h"
#include "net/Messages.h"
#include "numbers/Utils.h"
#include "persistence/PlayerPrefsHelper.h"
#include "screens/common/Look.h"
#include "screens/common/ScreenSettings.h"
#include "screens/common/Tutorial.h"
#include "screens/miner/AnimNames.h"
#include "services/DevToDevManager.h"
#include "services/SoundManager.h"
#include "ui/Animation.h"
#include "ui/AutobarAnim.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/MinerProgressHelper.h"
#include "ui/NavigationSystem.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <cmath>
#include <fmt/format.h>

namespace idlerig {

namespace {

const Color White = Color::White();
// These colours are computed at namespace scope, possibly before main runs, so the ColorManager
// getters must not depend on anything set up later.
const Color DarkText = ColorManager::GetDarkTextColor();
const Color Dark = ColorManager::GetDarkColor();
const Color LightDark = ColorManager::GetLightDark();
const Color Accent = ColorManager::GetAccentBlue();
// The contest pink, deep enough for white text to read on it (4.5 : 1 and more).
const Color ContestPink{0.78f, 0, 0.70f, 1};

// Silent when there is no SoundManager, so callers need no check.
void PlaySound(Audio audio) {
    if (SoundManager::instance)
        SoundManager::instance->PlaySound(audio, false, 1);
}

// Places the USD amount and appends "$" to its number; the unit shows only when it has a name.
void PlaceUsd(const LargeNumber& usd, Text* number, Text* unit) {
    // The helper has to write first, because the next steps read the texts back. A number text of
    // "12.5" becomes "12.5$", and an empty unit hides its view.
    Utils::PlaceLNToTMP(usd, number, unit, false);
    number->SetText(fmt::format("{}$", number->GetText()));
    unit->GetView().SetActive(!unit->GetText().empty());
}

// Contest colours need an active event that the player has joined and a current state other than
// "default". A missing response, event or user, or an empty status, gives the standard look.
bool ContestColours(const std::shared_ptr<UserResponse>& response) {
    if (!response || !response->current_event || response->current_event->status.empty())
        return false;
    const auto& event = *response->current_event;
    return event.GetStatus() == EventStatus::active && event.is_joined && response->user &&
           response->user->current_state_name != "default";
}

} // namespace

// Keeps plain pointers and owns none of these objects, so they must outlive the card. Start does
// nothing without the player data.
void MinerPresenter::Construct(PlayerData& playerData, GameController& gameController,
                               const ProjectSettings& projectSettings,
                               ITutorScreenController& tutorScreenController,
                               NavigationSystem& navigationSystem) {
    _playerData = &playerData;
    _gameController = &gameController;
    _projectSettings = &projectSettings;
    _tutorScreenController = &tutorScreenController;
    _navigationSystem = &navigationSystem;
}

// Binds the card to its line and shows it. The pool pointer also marks the card as in use: Dispose
// returns at once while it is null.
void MinerPresenter::OnSpawned(std::shared_ptr<IMinerGenerator> minerGenerator, PoolType* pool) {
    _minerGenerator = std::move(minerGenerator);
    _pool = pool;
    GetView().SetActive(true);
}

void MinerPresenter::OnDespawned() {
    _pool = nullptr;
}

void MinerPresenter::Dispose() {
    if (!_pool)
        return;
    // Copied first because OnDespawned clears the member. Subscriptions go before the generator,
    // so no callback of this card can run with a null generator.
    auto* pool = _pool;
    _subscriptions.Dispose();
    _minerGenerator.reset();
    GetView().SetActive(false);
    // Clearing the pool pointer before the card is handed back makes a second Dispose a no-op.
    OnDespawned();
    // The pool keeps the released card (an alias of the view's component, owned by the view).
    pool->Despawn(std::shared_ptr<MinerPresenter>(std::shared_ptr<void>(), this));
}

// False as well when no generator is bound, which also keeps Update idle on a released card.
bool MinerPresenter::IsOwned() const {
    return _minerGenerator && _minerGenerator->IsOwned().Value();
}

// How far tutorial arrows are moved for the current window width; zero before Construct.
float MinerPresenter::TutorShift() const {
    return _gameController ? _gameController->GetTutorShift(Scene().WindowSize().x) : 0.F;
}

void MinerPresenter::Start() {
    if (!_minerGenerator || !_playerData)
        return;
    // Set only after both checks passed, so Update stays idle on a card that has no data yet.
    _started = true;
    // The card is filled once before the subscriptions, so it does not depend on a first event to
    // show its face.
    InitializeViews();
    CheckColors(_playerData->GetLastUserResponse());

    auto& generator = *_minerGenerator;
    // Only new reports are credited: the value the line holds from an earlier scene was paid then.
    _subscriptions += generator.GetMinedAmount().SubscribeToChanges(
        [this](const LargeNumber& amount) { _playerData->AddMinedAmount(amount); });
    _subscriptions += generator.OnChangeActiveState().Subscribe(
        [this](const bool& active) { OnActiveStateChanged(active); });
    // A new profit redraws the whole card, which also brings the rig count, cycle time and buy
    // button up to date.
    _subscriptions +=
        generator.GetProfitPerPeriod().Subscribe([this](const LargeNumber&) { InitializeViews(); });
    _subscriptions += activateMinerButton->OnClick([this] { OnTapToMine(); });
    _subscriptions += buyNewRigsButton->OnClick([this] { OnBuyRigs(); });
    // The balance decides whether the unlock or the next rigs can be paid for. With MAX it also
    // changes how many rigs are offered.
    _subscriptions += _playerData->UsdAmount().Subscribe([this](const LargeNumber&) {
        if (!IsOwned())
            CheckPriceToActivateMiner();
        const auto modifier = _playerData->CurrentBuyRigModifier().Value();
        CheckBuyRigButton(modifier);
        if (modifier == static_cast<std::int32_t>(BuyRigModifier::MAX))
            CheckBuyRigButton(modifier);
    });
    _subscriptions +=
        generator.GetUpgradeLevel().Subscribe([this](const std::int32_t& level) { OnUpgradeLevel(level); });
    _subscriptions += _playerData->CurrentBuyRigModifier().Subscribe(
        [this](const std::int32_t& modifier) { CheckBuyRigButton(modifier); });
    _subscriptions += inactiveButton->OnClick([this] { OnUnlock(); });
    // The period is cut to whole seconds before it is formatted, so 7.9 is shown as 7.
    _subscriptions += generator.GetCurrentPeriod().Subscribe([this](const double& period) {
        periodText->SetText(Utils::GenerateShotTimeTextHours(static_cast<std::int32_t>(period)));
    });
    _subscriptions +=
        generator.GetMinerCount().Subscribe([this](const std::int32_t& rigs) { ShowMilestones(rigs); });
}

// Chooses the face by ownership and fills it. It may run many times, after an unlock as well as on
// profit changes. The locked branch returns early because the texts and bars below belong to the
// owned face.
void MinerPresenter::InitializeViews() {
    auto& generator = *_minerGenerator;
    const auto icon = Sprites::Art("coin_" + generator.getIcon());
    inactiveCoinIcon->sprite = icon;
    activeCoinIcon->sprite = icon;
    if (!generator.IsOwned().Value()) {
        inactiveStateObject->GetView().SetActive(true);
        inactiveTexts->SetActive(true);
        activeStateObject->SetActive(false);
        inactiveCoinName->SetText(generator.GetMinerName());
        CheckPriceToActivateMiner();
        return;
    }
    activeStateObject->SetActive(true);
    inactiveStateObject->GetView().SetActive(false);
    inactiveTexts->SetActive(false);
    coinName->SetText(generator.GetMinerName());

    const std::int32_t rigs = generator.GetMinerCount().Value();
    // Below 400 rigs the text shows count and goal, such as "30/50" with a current milestone of
    // 50. From 400 on only the count is shown.
    rigCountText->SetText(
        rigs < 400 ? fmt::format("{}/{}", rigs, static_cast<std::int32_t>(generator.GetCurrentMilestone()))
                   : fmt::format("{}", rigs));

    Utils::PlaceLNToTMP(generator.GetProfitPerPeriod().Value(), expectedEarningText,
                        expectedEarningDescription, false);
    // The plus sign is added to text that PlaceLNToTMP has just written anew, so repeated calls do
    // not pile up signs. The same holds for "BTC" after the unit.
    expectedEarningText->SetText(fmt::format("+{}", expectedEarningText->GetText()));
    expectedEarningDescription->SetText(fmt::format("{} {}", expectedEarningDescription->GetText(), "BTC"));

    periodText->SetText(
        Utils::GenerateShotTimeTextHours(static_cast<std::int32_t>(generator.GetCurrentPeriod().Value())));
    CheckAutoProgressBar();
    CheckBuyRigButton(_playerData->CurrentBuyRigModifier().Value());
}

void MinerPresenter::ShowMilestones(std::int32_t rigs) {
    if (!milestones)
        return;
    // Stops at the shorter of the two lists, so a card with fewer dots than milestones, or more,
    // is not read out of range. With 100 rigs the dots for 25, 50 and 100 are lit, since reaching
    // the number is enough.
    for (std::size_t i = 0; i < milestones->ChildCount() && i < AllMinerCountMilestones.size(); ++i) {
        View& dot = milestones->Child(i);
        const bool reached = rigs >= static_cast<std::int32_t>(AllMinerCountMilestones[i]);
        if (auto* image = dot.GetComponent<Image>())
            image->color = reached ? Look::Gold : Look::PanelRaised;
        if (dot.ChildCount() > 0)
            if (auto* label = dot.Child(0).GetComponent<Text>())
                label->SetColor(reached ? Look::TextOnLight : Look::TextMuted);
    }
}

void MinerPresenter::CheckAutoProgressBar() {
    autobar->SetActive(false);
    progressBar->SetActive(true);
    // A cycle this short would make the normal bar flicker, so an automatic line shows the running
    // bar instead. The limit is a float widened to double, about 0.300000012, so a period of
    // exactly 0.3 still counts as fast.
    if (_minerGenerator->GetCurrentPeriod().Value() < static_cast<double>(0.3F) &&
        _minerGenerator->IsAutoMiner()) {
        autobar->SetActive(true);
        progressBar->SetActive(false);
    }
}

// Runs the bar and the countdown while the line mines. Ownership is tested first because it covers
// the null generator; the later calls dereference it.
void MinerPresenter::Update(double) {
    if (!_started || !IsOwned() || !_minerGenerator->IsActivated())
        return;
    const double progress = _minerGenerator->GetCurrentMiningProgress();
    _minerProgressHelper->Progress(static_cast<float>(progress));
    // No second tap while a cycle runs; OnActiveStateChanged makes the button usable again when a
    // manual line stops.
    activateMinerButton->SetInteractable(false);
    // Seconds left, cut to a whole number: a period of 8 at progress 0.25 gives 8 * 0.75 = 6, and
    // the last part of a second shows as 0.
    const auto left =
        static_cast<std::int32_t>(_minerGenerator->GetCurrentPeriod().Value() * (1.0 - progress));
    // The text changes once a second; a same text is not set again.
    const auto text = Utils::GenerateShotTimeTextHours(left);
    if (text != periodText->GetText())
        periodText->SetText(text);
}

void MinerPresenter::OnActiveStateChanged(bool active) {
    if (active) {
        rigImageAnimator->enabled = true;
        // Ends the pulse that invited the tap, as mining has begun.
        if (auto* animation = activateMinerButton->GetView().GetComponent<Animation>())
            animation->Stop();
        CheckAutoProgressBar();
        return;
    }
    // Only a manual line goes back to waiting: full cycle time, empty bar, usable button and the
    // inviting pulse. An automatic line keeps its bar and text as they are between cycles.
    if (!_minerGenerator->IsAutoMiner()) {
        periodText->SetText(Utils::GenerateShotTimeTextHours(
            static_cast<std::int32_t>(_minerGenerator->GetCurrentPeriod().Value())));
        _minerProgressHelper->Progress(0);
        activateMinerButton->SetInteractable(true);
        PlayAnimOneShot(activateMinerButton->GetView(), AnimNames::RigCTAanim);
    }
    // The highlight's callback raises the count. At 1 or 2 the end of a cycle asks for another
    // tap; at 3 the count returns to 0 and the finished callback runs.
    if (tutorialMinedCount == 1 || tutorialMinedCount == 2) {
        ShowActivateMinerTutor();
    } else if (tutorialMinedCount == 3) {
        tutorialMinedCount = 0;
        if (onActivateTutorFinished) {
            // Calls a copy, so the callback may replace or clear the member without destroying the
            // function that is running.
            auto finished = onActivateTutorFinished;
            finished();
        }
    }
    rigImageAnimator->enabled = false;
    // Rewinding puts the device back at its start pose instead of leaving it halfway through a
    // bob.
    rigImageAnimator->RewindState();
}

// Starts the cycle and saves at once. The bar and the countdown then follow from Update.
void MinerPresenter::OnTapToMine() {
    _minerGenerator->Activate();
    _gameController->ForceSaveData();
    PlayAnimOneShot(activateMinerButton->GetView(), AnimNames::RigClickAnim);
}

// During the tutorial an unowned NEM line costs 0.001 BTC instead of its base price. Both the
// price shown and the price charged go through here, so they agree.
LargeNumber MinerPresenter::CheckTutorialBasePrice(const LargeNumber& basePrice) const {
    if (!PlayerPrefsHelper::IsTutorFinished() && _minerGenerator->GetMinerType() == MinerType::NEM &&
        !IsOwned())
        return LargeNumber(0.001);
    return basePrice;
}

void MinerPresenter::CheckPriceToActivateMiner() {
    const LargeNumber btc = CheckTutorialBasePrice(_minerGenerator->GetBasePrice());
    const LargeNumber usd = Utils::ExchangeBtcToUsd(btc);
    // Strictly less: a balance equal to the price does not count as enough.
    const bool affordable = usd < _playerData->UsdAmount().Value();
    inactiveStateObject->alpha = affordable ? 1.F : 0.3F;
    // The button still holds its previous state here, so this block runs only when the unlock
    // changes from too expensive to affordable. That keeps the shake and the highlight from
    // repeating on each balance change.
    if (affordable && !inactiveButton->interactable) {
        PlayAnimOneShot(inactiveButton->GetView(), AnimNames::MinerUnlockAvailable);
        auto user = _playerData->GetLastUserResponse();
        const bool defaultState = user && user->user && user->user->current_state_name == "default";
        if (!PlayerPrefsHelper::IsTutorFinished() && _minerGenerator->GetMinerType() == MinerType::NEM &&
            defaultState) {
            // The highlight points at a card on the main screen, so that screen has to be in front
            // first.
            _navigationSystem->BackToMainScreen();
            TutorInfo info;
            info.tutorText = "unlock\nnew currency";
            info.arrowPosition = ArrowPosition::top;
            info.pos = inactiveStateObject->GetView().WorldPosition() - Vec2{0, 1.5F * TutorShift()};
            info.buttons = {&inactiveButton->GetView()};
            info.tutorHelperText = step4TutorMessage;
            info.tutorHelperYPos = 30;
            _tutorScreenController->ShowAreaHighlight(info, {});
        }
    }
    // Must stay after the test above, which compares with the old state.
    inactiveButton->SetInteractable(affordable);
    PlaceUsd(usd, inactivePriceText, inactivePriceDescription);
}

// Works the price out again at the moment of the tap instead of reading the label.
void MinerPresenter::OnUnlock() {
    const LargeNumber price =
        Utils::ExchangeBtcToUsd(CheckTutorialBasePrice(_minerGenerator->GetBasePrice()));
    _playerData->TryToBuyForUsd(price, [this] {
        // Ownership comes first, because InitializeViews chooses the face by it.
        _minerGenerator->Own();
        InitializeViews();
        DevToDevManager::SetEventWithParams(
            DevToDevKeys::unlocked_currency,
            {{DevToDevKeys::currency_name, std::string(MinerTypeName(_minerGenerator->GetMinerType()))}});
    });
}

// Turns the chosen modifier into a number of rigs. Locked lines are skipped, and a value outside
// the listed cases leaves the count at one.
void MinerPresenter::CheckBuyRigButton(std::int32_t modifier) {
    if (!IsOwned())
        return;
    const std::int32_t rigs = _minerGenerator->GetMinerCount().Value();
    std::int32_t count = 1;
    switch (static_cast<BuyRigModifier>(modifier)) {
    case BuyRigModifier::X1:
        count = 1;
        break;
    case BuyRigModifier::X10:
        count = 10;
        break;
    case BuyRigModifier::X100:
        count = 100;
        break;
    case BuyRigModifier::NEXT: {
        const auto milestone = static_cast<std::int32_t>(_minerGenerator->GetCurrentMilestone());
        // Rigs missing to the next milestone: with 30 owned and a milestone of 50 the offer is 20.
        // Once 400 are reached there is no further milestone, so it offers 100.
        count = milestone == 400 && rigs >= 400 ? 100 : milestone - rigs;
        break;
    }
    case BuyRigModifier::MAX:
        // The balance is converted first because the generator prices its rigs in BTC.
        count =
            _minerGenerator->GetRigCountForPrice(Utils::ExchangeUsdToBtc(_playerData->UsdAmount().Value()));
        break;
    }
    SetBuyButtonTexts(count);
}

// Stores the count and cost that OnBuyRigs will use, so the purchase matches what the button
// shows.
void MinerPresenter::SetBuyButtonTexts(std::int32_t count) {
    if (count <= 0)
        count = 1; // shown and priced as one rig
    _wantToBuyRigCount = count;
    rigBuyCountText->SetText(fmt::format("BUY X{}", count));
    nextRigName->SetText("Cloud mining");
    // The generator is given the total after the purchase, not the number to add: with 30 owned
    // and ten wanted it gets 40. It writes the BTC price into rigsCost, and the next step replaces
    // that with USD.
    _minerGenerator->GetPriceForRigCount(rigsCost, _minerGenerator->GetMinerCount().Value() + count);
    rigsCost = Utils::ExchangeBtcToUsd(rigsCost);
    SetRigButtonAvailable(rigsCost < _playerData->UsdAmount().Value());
    PlaceUsd(rigsCost, priceText, priceTextDescription);
}

// Recolours the button and sets whether it can be tapped. When rigs are affordable the dark text
// is applied before CheckColors, so a contest can still turn the count white.
void MinerPresenter::SetRigButtonAvailable(bool available) {
    rigButtonGlow->SetActive(available);
    if (available) {
        rigBuyCountText->SetColor(DarkText);
        rigButtonDelimeter->color = DarkText;
        nextRigName->SetColor(DarkText);
        CheckColors(_playerData->GetLastUserResponse());
        // Reads the state from before this call, so the punch plays only when the button becomes
        // available. SetInteractable therefore has to stay last.
        if (!buyNewRigsButton->interactable)
            PlayAnimOneShot(buyNewRigsButton->GetView(), AnimNames::BuyRigAvailableAnim);
    } else {
        rigBuyCountText->SetColor(White);
        priceTextDescription->SetColor(White);
        priceText->SetColor(White);
        nextRigName->SetColor(White);
        rigButtonDelimeter->color = LightDark;
        if (auto* image = buyNewRigsButton->GetView().GetComponent<Image>())
            image->color = Dark;
    }
    buyNewRigsButton->SetInteractable(available);
}

// Applies contest or standard colours to the buy button, its glow, its count and price texts and
// both bars. SetRigButtonAvailable calls it only for an affordable purchase and paints the
// unavailable look itself.
void MinerPresenter::CheckColors(const std::shared_ptr<UserResponse>& response) {
    if (!ContestColours(response)) {
        SetStandardColors();
        return;
    }
    if (auto* image = buyNewRigsButton->GetView().GetComponent<Image>())
        image->color = ContestPink;
    if (auto* glow = rigButtonGlow->GetComponent<Image>())
        glow->color = Look::Pink.WithAlpha(0.5F);
    rigBuyCountText->SetColor(White);
    priceTextDescription->SetColor(White);
    priceText->SetColor(White);
    SetBarColours(Look::Blue, Look::Pink);
    if (auto* bar = RunningBar())
        bar->SetBlue();
    _minerProgressHelper->SetProgressSprite("event");
}

// Sets the same parts as the contest branch, so nothing pink remains after a contest ends. Parts
// coloured in one place need a matching colour in the other.
void MinerPresenter::SetStandardColors() {
    if (auto* image = buyNewRigsButton->GetView().GetComponent<Image>())
        image->color = Accent;
    if (auto* glow = rigButtonGlow->GetComponent<Image>())
        glow->color = Accent.WithAlpha(0.5F);
    rigBuyCountText->SetColor(DarkText);
    priceTextDescription->SetColor(DarkText);
    priceText->SetColor(DarkText);
    SetBarColours(Look::Gold, Look::Accent);
    if (auto* bar = RunningBar())
        bar->SetOrange();
    _minerProgressHelper->SetProgressSprite("default");
}

// The component sits on the fill inside the clip, not on the track, hence the search through the
// children. Callers accept null.
AutobarAnim* MinerPresenter::RunningBar() const {
    return autobar->GetComponentInChildren<AutobarAnim>();
}

// The running bar's colour (orange in the main game, blue in a contest) and the progress fill's.
void MinerPresenter::SetBarColours(Color running, Color progress) {
    if (auto* bar = RunningBar())
        if (auto* image = bar->GetView().GetComponent<Image>())
            image->color = running;
    if (auto* image = _minerProgressHelper->GetView().GetComponent<Image>())
        image->color = progress;
}

void MinerPresenter::OnBuyRigs() {
    // Copied before the purchase because a balance change runs CheckBuyRigButton, which may store
    // a new count. With MAX, spending the money can lower it, while the rigs added must be those
    // that were paid for.
    const std::int32_t count = _wantToBuyRigCount;
    _playerData->TryToBuyForUsd(rigsCost, [this, count] {
        _minerGenerator->IncrementMinerCount(count);
        PlaySound(Audio::buy_rig);
        PlaySound(Audio::buy_rig_new);
        PlayAnimOneShot(buyNewRigsButton->GetView(), AnimNames::BuyRigTappedAnim);
        PlayAnimOneShot(activateMinerButton->GetView(), AnimNames::RigLogoAnim);
        // Saved after the count has grown, so the new rigs are part of the saved data.
        _gameController->ForceSaveData();
        // More rigs may change the period or make the line automatic, so the choice of bar is made
        // again.
        CheckAutoProgressBar();
        const Vec2 at = upgradeIcon->GetView().WorldPosition();
        _gameController->PlayBtcParticle(at.x, at.y);
        DevToDevManager::SetEventWithParams(
            DevToDevKeys::bought_rigs,
            {{DevToDevKeys::currency_name, std::string(MinerTypeName(_minerGenerator->GetMinerType()))},
             {DevToDevKeys::rigs_amount, count}});
    });
}

// Finds the tier for the level and takes the first settings entry with that name, for both the
// picture and the animator state. Without a match the device keeps its present look.
void MinerPresenter::OnUpgradeLevel(std::int32_t level) {
    if (!_projectSettings)
        return;
    std::string name;
    const UpgradeLevelNames tier = Utils::GetUpgradeNameByLevel(level, name);
    for (const auto& entity : _projectSettings->upgradeEntities) {
        if (entity.name != tier)
            continue;
        upgradeIcon->sprite = entity.upgradeSprite;
        rigImageAnimator->Play(entity.clip);
        return;
    }
}

void MinerPresenter::ShowActivateMinerTutor() {
    // The runner is made on first use, since it needs the scene's loop; later calls reuse it.
    if (!_routines)
        _routines = std::make_unique<RoutineRunner>(Scene().Loop());
    _routines->Start(ActivateMinerTutor());
}

Routine MinerPresenter::ActivateMinerTutor() {
    // The card's position is read after this wait, so the arrow uses where the button stands one
    // frame later.
    co_await NextFrame();
    TutorInfo info;
    info.tutorText = "tap\nto mine";
    info.arrowPosition = ArrowPosition::top;
    info.pos = activateMinerButton->GetView().WorldPosition() - Vec2{0, TutorShift()};
    info.buttons = {&activateMinerButton->GetView()};
    info.tutorHelperText = step1TutorMessage;
    info.tutorHelperYPos = 30;
    // Counts the step that OnActiveStateChanged checks when the mining cycle ends.
    _tutorScreenController->ShowAreaHighlight(info, [this] {
        ++tutorialMinedCount;
        DevToDevManager::SetEventWith(DevToDevKeys::first_miner_clicked);
    });
}

// Points at the buy button and hands onDone to the tutorial controller. Unlike the mining
// highlight it appears at once and leaves the mining count alone.
void MinerPresenter::ShowBuyRigTutor(std::function<void()> onDone) {
    TutorInfo info;
    info.tutorText = "buy\nnew rig";
    info.arrowPosition = ArrowPosition::top;
    info.pos = buyNewRigsButton->GetView().WorldPosition() - Vec2{0, TutorShift()};
    info.buttons = {&buyNewRigsButton->GetView()};
    info.tutorHelperText = step3TutorMessage;
    info.tutorHelperYPos = 30;
    _tutorScreenController->ShowAreaHighlight(info, std::move(onDone));
}

} // namespace idlerig
