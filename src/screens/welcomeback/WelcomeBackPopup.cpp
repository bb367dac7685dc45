/*
 * Shows the offline earnings and runs the rewarded-ad offer on them. Construct() stores the
 * services and hooks show, hide and continue; Start() then connects the ad button and the ads'
 * readiness. Show() computes the bonus amounts that a later reward uses. An ad's outcome only
 * requests the close, and the hide callback decides what opens next, so _rewardWaits carries the
 * result from one to the other.
 */
#include "screens/welcomeback/WelcomeBackPopup.h"

#include "economy/PlayerData.h"
#include "engine/Tweens.h"
#include "numbers/Utils.h"
#include "screens/tutorial/PrintingEffect.h"
#include "screens/welcomeback/Celebration.h"
#include "services/ApplovinManager.h"
#include "services/DevToDevManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace idlerig {

namespace {
// Fills the first {0} of a template. The template must contain it: find would otherwise return
// npos and replace would throw.
std::string WithAmount(std::string text, const std::string& amount) {
    text.replace(text.find("{0}"), 3, amount);
    return text;
}
} // namespace

// What the popup does from its creation: its transitions, its buttons' and the navigation's
// callbacks (the playground may show it in the scene's first frame).
void WelcomeBackPopup::Construct(ApplovinManager& applovinManager, PlayerData& playerData,
                                 NavigationSystem& navigationSystem) {
    _applovinManager = &applovinManager;
    _playerData = &playerData;
    _navigationSystem = &navigationSystem;
    _screenPresenter = GetView().GetComponent<ScreenPresenter>();
    _doubleRewardImage = x2AdsBoost->GetView().GetComponent<Image>();
    _screenPresenter->UsePopupTransitions();
    _subscriptions += continueButton->OnClick([this] {
        _screenPresenter->RequestClose();
        DevToDevManager::SetEventWithParams(DevToDevKeys::offline_earnings_claimed,
                                            {{DevToDevKeys::type, std::string("free")}});
    });
    _screenPresenter->OnShowCallback = [this](const std::any& extraData) {
        if (const auto* data = std::any_cast<WelcomeBackData>(&extraData))
            Show(*data);
    };
    // Runs for each way of closing. The house ad is opened first so that the reward popup lands
    // above it, and the flag is cleared before ShowReward() so that one watched ad opens one
    // reward.
    _screenPresenter->OnHideCallback = [this] {
        if (_playerData->IsCustomAdAvailable())
            _navigationSystem->ShowCustomAdPopup();
        if (_rewardWaits) {
            _rewardWaits = false;
            ShowReward();
        }
    };
}

// Relies on the pointers set by Construct(), so that has to come first.
void WelcomeBackPopup::Start() {
    _subscriptions += x2AdsBoost->OnClickThrottled(AdButtonThrottleSeconds, [this] {
        // An ad watched while the game reloads ends after this popup has gone with its scene.
        std::weak_ptr<bool> alive = _alive;
        // The token is held weakly, so the callbacks don't keep it alive. Once the popup is
        // destroyed it expires, and neither callback touches the dangling `this`.
        _applovinManager->ShowRewardedAd(
            [this, alive] {
                if (!alive.expired())
                    OnReward();
            },
            [this, alive] {
                if (!alive.expired())
                    OnSkip();
            });
    });
    // The service is asked directly once; after that the button follows the readiness value for as
    // long as the subscription lives.
    if (_applovinManager->IsAdsReady())
        SetAdsReady();
    _subscriptions += _applovinManager->IsRewardedAdReady().Subscribe([this](const bool& ready) {
        if (ready)
            SetAdsReady();
        else
            SetCtaToNotReady();
    });
}

void WelcomeBackPopup::Show(const WelcomeBackData& data) {
    if (!_applovinManager->IsAdsReady())
        SetCtaToNotReady();
    // Writes both the number and its unit text. The counting effect below then runs the number
    // from 0 to the coefficient, and the later SetText reads the unit back, so this call must stay
    // ahead of both.
    Utils::PlaceLNToTMP(data.minedOffline, offlineEarningsNumber, offlineEarningsDescription, false);
    if (countingEffect)
        countingEffect->StartCountingText(0.0, data.minedOffline.coefficient, "", "", {}, CountSeconds);
    // With 5 BTC mined, bonusDouble is 10 and fullBonus 15. The 5 is already credited, so adding
    // 10 on claim makes up the 15 announced.
    bonusDouble = data.minedOffline * 2.0;
    fullBonus = data.minedOffline * 3.0;
    offlineEarningsDescription->SetText(fmt::format("{} BTC", offlineEarningsDescription->GetText()));
    watchAdForMoney->SetText(WithAmount(watchAdForText, Utils::LNToString(fullBonus, 4)));
    // The time is 64-bit but the formatter is given 32 bits: negative values become 0 and anything
    // above 2147483647 seconds stops there, where a bare cast could wrap.
    const auto seconds = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(data.timeSpent, 0, std::numeric_limits<std::int32_t>::max()));
    const std::string away = Utils::GenerateLongTimeTextDays(seconds);
    timeSpent->SetText(away);
    if (celebration)
        celebration->Play();
    DevToDevManager::SetEventWithParams(
        DevToDevKeys::offline_popup_showed,
        {{DevToDevKeys::time_offline, away}, {DevToDevKeys::btc_earned, data.minedOffline.ToString()}});
}

void WelcomeBackPopup::SetCtaToNotReady() {
    playIcon->SetActive(false);
    loading->SetActive(true);
    ctaText->SetText(loadingText);
    x2AdsBoost->SetInteractable(false);
    _doubleRewardImage->SetAlpha(0.7f);
}

void WelcomeBackPopup::SetAdsReady() {
    x2AdsBoost->SetInteractable(true);
    loading->SetActive(false);
    playIcon->SetActive(true);
    ctaText->SetText(claimX3);
    _doubleRewardImage->SetAlpha(1);
    View* button = &x2AdsBoost->GetView();
    // A readiness signal can come while the last pulse still runs. Killing it and resetting the
    // scale to 1 keeps a half-grown button from becoming the new pulse's starting size.
    if (_pulse.IsValid())
        _pulse.Kill();
    button->SetLocalScale(1);
    // Two yoyo loops take the scale from 1 to 1.2 and back to 1, so the button ends at its normal
    // size.
    _pulse = Scene()
                 .GetTweens()
                 .Scale<float>([button] { return button->LocalScale().x; },
                               [button](float s) { button->SetLocalScale(s); }, 1.2f, 0.2)
                 .SetLoops(2, LoopType::Yoyo)
                 .SetTarget(button);
}

// The time-warp reward popup opens once this popup has closed (OnHideCallback), above the house ad:
// opened while this one still fades out, it would sit above it on the stack, and each would close
// under the other, leaving its stack entry behind.
void WelcomeBackPopup::OnReward() {
    DevToDevManager::SetEventWithParams(DevToDevKeys::watched_ads,
                                        {{DevToDevKeys::type, std::string(adsKey)}});
    // Must be set before the close is requested, because the hide callback reads it to choose
    // whether the reward follows.
    _rewardWaits = true;
    _screenPresenter->RequestClose();
}

void WelcomeBackPopup::ShowReward() {
    // Copied into the claim callback, so the amount credited stays the one from this showing even
    // if bonusDouble changes before the claim.
    const LargeNumber bonus = bonusDouble;
    _navigationSystem->ShowTimeWarpReward(
        [this, bonus] {
            _playerData->AddMinedAmount(bonus);
            DevToDevManager::SetEventWithParams(DevToDevKeys::offline_earnings_claimed,
                                                {{DevToDevKeys::type, std::string("ads")}});
        },
        fullBonus, false, true);
}

// _rewardWaits stays unset here, so the hide callback opens no reward popup.
void WelcomeBackPopup::OnSkip() {
    _screenPresenter->RequestClose();
}

} // namespace idlerig
