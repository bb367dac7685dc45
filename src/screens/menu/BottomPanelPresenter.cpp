/*
 * Links the panel's buttons to navigation, player data, the ad service and the miner manager.
 * Construct has to run before Start, which makes all the subscriptions. The pieces meet in
 * boosterSubscribeId: -1 means that no booster is followed, and another value names the booster
 * whose countdown is shown. A boost tap goes to CheckAdsAndShow, which shows the reward popup of a
 * followed booster or else leads through the invite and the ad to OnAdReward, where the server's
 * reply sets the id.
 */
#include "screens/menu/BottomPanelPresenter.h"

#include "economy/PlayerData.h"
#include "engine/Log.h"
#include "game/GameController.h"
#include "mining/IMinerManager.h"
#include "net/ApiInterface.h"
#include "numbers/Utils.h"
#include "reactive/Operators.h"
#include "screens/common/Look.h"
#include "screens/common/Tutorial.h"
#include "services/ApplovinManager.h"
#include "services/DevToDevManager.h"
#include "services/SoundManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/InfoPopupPresenter.h"
#include "ui/NavigationSystem.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

namespace idlerig {

void BottomPanelPresenter::Construct(IMinerManager& minerManager, GameController& gameController,
                                     ApplovinManager& applovinManager, NavigationSystem& navigationSystem,
                                     PlayerData& playerData, ApiInterface& apiInterface,
                                     ITutorScreenController& tutorScreenController) {
    _minerManager = &minerManager;
    _gameController = &gameController;
    _applovinManager = &applovinManager;
    _navigationSystem = &navigationSystem;
    _playerData = &playerData;
    _apiInterface = &apiInterface;
    _tutorScreenController = &tutorScreenController;
}

void BottomPanelPresenter::Start() {
    // Without Construct the service pointers are null, so the panel stays without handlers.
    if (!_playerData)
        return;
    // The boosters in the player data are looked through once, at the first true value, to pick up
    // one that is already running.
    isDataReadyDisposable = First(
        _playerData->IsDataReady(), [](bool ready) { return ready; },
        [this](const bool&) { CheckBooster(); });
    _subscriptions +=
        _minerManager->GetCooldownProcessing().Subscribe([this](const std::shared_ptr<TimeLeftInfo>& info) {
            // Reports for other ids are ignored, so they cannot overwrite the countdown of the
            // booster followed here.
            if (info && info->id == boosterSubscribeId)
                SetTimeText(info->timeLeft);
        });
    _subscriptions += _minerManager->GetCooldownFinished().Subscribe([this](const std::int32_t& id) {
        if (id != boosterSubscribeId)
            return;
        // With the id back at -1, the next tap offers the invite again and not the reward popup of
        // the finished booster.
        boosterSubscribeId = -1;
        SetBoostButtonActive();
    });
    _subscriptions += boostButton->OnClick([this] { CheckAdsAndShow(); });
    _subscriptions += boosterButton->OnClick([this] { CheckAdsAndShow(); });
    // A second tap while its screen is still coming in (it takes taps only once shown) opens
    // nothing more: the screen would be pushed twice and one entry left behind when it closes.
    _subscriptions += menuButton->OnClick([this] {
        if (_navigationSystem->IsInStack(_navigationSystem->menuScreen))
            return;
        _navigationSystem->ShowMenuScreen();
        if (SoundManager::instance)
            SoundManager::instance->PlaySound(Audio::menu_clicked, false, 1);
        DevToDevManager::SetEventWith(DevToDevKeys::menu_clicked);
    });
    _subscriptions += _playerData->AutoBotBuyAvailable().Subscribe([this](const bool&) { UpdateBadge(); });
    _subscriptions += _playerData->UpgradeBuyAvailable().Subscribe([this](const bool&) { UpdateBadge(); });
    _subscriptions += shopButton->OnClick([this] {
        if (!_navigationSystem->IsInStack(_navigationSystem->shopScreen))
            _navigationSystem->ShowShopScreen();
    });
    // Readiness changes only the look. The tap handlers stay subscribed in both looks, and
    // CheckAdsAndShow decides what a tap does.
    _subscriptions += _applovinManager->IsRewardedAdReady().Subscribe([this](const bool& ready) {
        if (ready)
            SetBoostButtonActive();
        else
            SetBoostButtonInactive();
    });
}

void BottomPanelPresenter::UpdateBadge() {
    // Either stream calls this, so both values are read again: when the bot becomes too dear while
    // an upgrade can still be bought, the badge stays.
    badge->SetActive(_playerData->AutoBotBuyAvailable().Value() ||
                     _playerData->UpgradeBuyAvailable().Value());
}

void BottomPanelPresenter::CheckBooster() {
    // The panel has room for one id and one countdown, so the first active multiplier booster
    // earned by viewing ads is taken and the search ends. Null entries are skipped.
    for (const auto& owned : _playerData->GetAvailableBoosters()) {
        if (!owned || owned->GetStatus() != BoosterStatus::active || !owned->viewing_ads ||
            owned->GetBoosterType() != BoosterType::multiplier)
            continue;
        boosterSubscribeId = owned->ParseToFiniteBooster()->id;
        _lastBoosterCoof = owned->coof;
        SetBoostButtonInactive();
        break;
    }
}

void BottomPanelPresenter::SetBoostButtonActive() {
    boostBtnBorder->GetView().SetActive(true);
    boostBtnLogo->color = ReadyLogoColor;
    boostBtnFace->color = Look::Accent;
    boostBtnFree->SetActive(true);
    boostBtnTimerText->GetView().SetActive(false);
    boosterDescText->GetView().SetActive(false);
    UpdateBoosterCaption();
}

void BottomPanelPresenter::SetBoostButtonInactive() {
    boostBtnBorder->GetView().SetActive(false);
    boostBtnLogo->color = Color::White();
    boostBtnFace->color = Look::PanelRaised;
    boostBtnFree->SetActive(false);
    boostBtnTimerText->GetView().SetActive(true);
    boostBtnTimerText->SetText(std::string_view());
    // Forgetting the last second makes the next SetTimeText write even when it brings the same
    // number; otherwise the timer emptied just above would stay blank.
    _shownSeconds = -1;
    boosterDescText->GetView().SetActive(true);
    UpdateBoosterCaption();
}

// Has to run after each change to the description's text or active flag, since both decide whether
// the caption takes its place.
void BottomPanelPresenter::UpdateBoosterCaption() {
    boosterCaption->GetView().SetActive(!boosterDescText->GetView().ActiveSelf() ||
                                        boosterDescText->GetText().empty());
}

void BottomPanelPresenter::SetTimeText(std::int32_t seconds) {
    // Repeated reports of one second stop here, so the text is formatted and set only when the
    // number changes.
    if (seconds == _shownSeconds)
        return;
    _shownSeconds = seconds;
    const std::string text = Utils::GenerateShotTimeTextHours(seconds);
    boostBtnTimerText->SetText(text);
    boosterDescText->SetText(text);
    UpdateBoosterCaption();
}

void BottomPanelPresenter::CheckAdsAndShow() {
    // A tap while the info popup is in the stack is dropped before the analytics event, so it is
    // not counted either.
    if (auto* info = _navigationSystem->infoPopupPresenter;
        info && _navigationSystem->IsInStack(info->GetScreenPresenter()))
        return;
    DevToDevManager::SetEventWith(DevToDevKeys::clicked_ads_booster);
    if (boosterSubscribeId != -1) {
        _navigationSystem->ShowBoostReward({}, boosterSubscribeId, _lastBoosterCoof);
        return;
    }
    // The invite and the ad can answer after the panel is gone. The panel holds the only strong
    // reference to _alive, so the weak copy expires with it and is tested before this is used.
    _navigationSystem->ShowBoostInvite([this, alive = std::weak_ptr<bool>(_alive)] {
        if (alive.expired())
            return;
        _applovinManager->ShowRewardedAd(
            [this, alive] {
                if (!alive.expired())
                    OnAdReward();
            },
            {});
    });
}

void BottomPanelPresenter::OnAdReward() {
    DevToDevManager::SetEventWithParams(DevToDevKeys::watched_ads, {{DevToDevKeys::type, "Boost2X"}});
    Log::Info("Try to set boost button inactive");
    _apiInterface->UseAdsBooster(
        BoosterType::multiplier,
        [this, alive = std::weak_ptr<bool>(_alive)](std::shared_ptr<AvailableBoosterResponse> record) {
            // A null record leaves the id, the look and the miner manager as they were.
            if (alive.expired() || !record)
                return;
            auto booster = record->ParseToFiniteBooster();
            // The id is stored before the booster is applied, so a cooldown report raised by
            // ApplyFiniteBooster already matches it. The save comes last, once the booster has
            // been handed over.
            boosterSubscribeId = booster->id;
            _lastBoosterCoof = static_cast<std::int32_t>(booster->coof);
            SetBoostButtonInactive();
            _minerManager->ApplyFiniteBooster(booster);
            _navigationSystem->ShowBoostReward({}, booster->id, _lastBoosterCoof);
            _gameController->ForceSaveData();
        },
        [](const ErrorData& error) { Log::Info("{}", error.Message); });
}

void BottomPanelPresenter::EnableSideButtons(bool b) {
    // The shop button's parent also holds the booster button, so one call hides both. The raised
    // boost button sits outside that group and needs a call of its own.
    shopButton->GetView().Parent()->SetActive(b);
    boostButton->GetView().SetActive(b);
}

void BottomPanelPresenter::ShowMenuTutor(DoneCallback onDone) {
    // The mode is set before the highlight is requested, so the controller already has it when the
    // request arrives.
    _tutorScreenController->SetIsHardTutorial(true);
    TutorInfo info;
    info.tutorText = "open\nmenu";
    info.pos = menuButton->GetView().WorldPosition() +
               Vec2{0, _gameController->GetTutorShift(Scene().WindowSize().x)};
    info.arrowPosition = ArrowPosition::bottom;
    info.buttons = {&menuButton->GetView()};
    info.tutorHelperText = step5TutorMessage;
    info.tutorHelperYPos = 360;
    _tutorScreenController->ShowAreaHighlight(info, std::move(onDone));
}

} // namespace idlerig
