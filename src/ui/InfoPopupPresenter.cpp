/*
 * Turns one popup view into any of several popups by overwriting its texts, icon, blocks and
 * button action before each show. Every public Configure method first runs EnsureStarted, which
 * wires the subscriptions once, and then goes through the same small setters, so nothing set by
 * those from the previous kind remains. Construct has to come before the first of these calls,
 * because the miner manager is subscribed to only in that single pass. Afterwards control comes
 * back through callbacks: button clicks, cooldown and booster reports, ad readiness, the screen's
 * hide callback and the loop's return signal.
 */
#include "ui/InfoPopupPresenter.h"

#include "engine/MainLoop.h"
#include "mining/IMinerManager.h"
#include "numbers/Utils.h"
#include "services/ApplovinManager.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <cmath>
#include <fmt/format.h>

namespace idlerig {

namespace {
// Replaces only the first "{0}" and returns a pattern without one unchanged: "{0} time warp" with
// "4h" gives "4h time warp".
std::string Format(std::string_view pattern, const std::string& value) {
    std::string s(pattern);
    if (auto at = s.find("{0}"); at != std::string::npos)
        s.replace(at, 3, value);
    return s;
}
void SetText(Text* t, std::string_view text) {
    if (t)
        t->SetText(text);
}
void Show(View* v, bool shown) {
    if (v)
        v->SetActive(shown);
}
// Lets a null component flow through Show as a null view, so a popup built without some of its
// parts can still be configured.
View* ViewOf(Component* c) {
    return c ? &c->GetView() : nullptr;
}
} // namespace

void InfoPopupPresenter::Construct(NavigationSystem& navigationSystem, IMinerManager* minerManager,
                                   ApplovinManager* rewardedAdsHelper) {
    _navigationSystem = &navigationSystem;
    _minerManager = minerManager;
    _applovinManager = rewardedAdsHelper;
}

void InfoPopupPresenter::Start() {
    EnsureStarted();
}

// Runs from Start and from each public Configure method, since a popup may be configured before it
// has started. The flag makes later calls return at once, which keeps the subscriptions from being
// made twice.
void InfoPopupPresenter::EnsureStarted() {
    if (_started)
        return;
    _started = true;
    _screenPresenter = GetView().GetComponent<ScreenPresenter>();
    _canvasGroup = GetView().GetComponent<CanvasGroup>();
    if (_screenPresenter && _canvasGroup)
        _screenPresenter->UsePopupTransitions();
    if (cancelButton)
        _cancelClick = cancelButton->OnClick([this] {
            if (_screenPresenter)
                _screenPresenter->RequestClose();
        });
    // Reports arrive for every cooldown, so they are matched against the id stored by the last
    // boost reward. The id is read at report time, so reconfiguring for another booster needs no
    // new subscription.
    if (_minerManager)
        _cooldownReports = _minerManager->GetCooldownProcessing().Subscribe(
            [this](const std::shared_ptr<TimeLeftInfo>& info) {
                if (info && info->id == remainingTimeSubscribeId && timeRemaining)
                    timeRemaining->SetText(Utils::GenerateShotTimeTextHours(info->timeLeft) + " Remaining");
            });
    if (_minerManager)
        _boostersApplied = _minerManager->onBoosterAppliedSubject().Subscribe(
            [this](const std::shared_ptr<FiniteBooster>& booster) {
                if (!booster)
                    return;
                // One entry is kept per booster id: applying the same id again overwrites its
                // multiplier, so ConfigureShopBoostReward finds the latest one.
                for (auto& [id, coof] : _appliedCoofs)
                    if (id == booster->id) {
                        coof = booster->coof;
                        return;
                    }
                _appliedCoofs.emplace_back(booster->id, booster->coof);
            });
    // A popup hidden while its button was waiting would otherwise keep the disabled, dimmed or
    // textless button until something reset it.
    if (_screenPresenter)
        _screenPresenter->OnHideCallback = [this] {
            if (ctaButton) {
                ctaButton->SetInteractable(true);
                if (auto* image = ctaButton->GetView().GetComponent<Image>())
                    image->SetAlpha(1);
            }
            Show(ViewOf(ctaButtonText), true);
        };
    _returned = Scene().Loop().OnReturn([this] { OnAppReturned(); });
}

ScreenPresenter* InfoPopupPresenter::GetScreenPresenter() {
    EnsureStarted();
    return _screenPresenter;
}

// Old listeners are removed first, otherwise a click would also run the actions of earlier kinds.
// The action is moved into the listener and may be null, in which case a click only closes the
// popup.
void InfoPopupPresenter::SetCta(std::function<void()> action, Close close) {
    if (!ctaButton)
        return;
    ctaButton->RemoveAllListeners();
    ctaButton->AddListener([this, action = std::move(action), close] {
        // Closing comes before the action: if the action opened another screen first,
        // ForceCloseCurrentScreen could hit that one instead of this popup.
        if (close == Close::Force && _navigationSystem)
            _navigationSystem->ForceCloseCurrentScreen();
        else if (close == Close::Animated && _screenPresenter)
            _screenPresenter->RequestClose();
        if (action)
            action();
    });
}

// Callers pass all three flags each time, so a block shown by the previous kind is switched off.
// At most one is true for any kind here.
void InfoPopupPresenter::SetBlocks(bool timeSkip, bool gems, bool remaining) {
    Show(timeSkipReward, timeSkip);
    Show(gemsSkipReward, gems);
    Show(ViewOf(timeRemaining), remaining);
}

// The sprite is copied into the image, and null hides the logo while its old sprite stays in
// place. The badge is hidden on every call, through its parent so that the plate behind the text
// goes too; a kind that wants the badge must show it after this call.
void InfoPopupPresenter::SetLogo(const Sprite* sprite) {
    if (!logo)
        return;
    if (sprite)
        logo->sprite = *sprite;
    Show(&logo->GetView(), sprite != nullptr);
    Show(logoBadge ? logoBadge->GetView().Parent() : nullptr, false);
}

// Null hides the line, while an empty string would leave it shown and blank.
void InfoPopupPresenter::SetSubtitle(const std::string* text) {
    if (text)
        SetText(subtitle, *text);
    Show(ViewOf(subtitle), text != nullptr);
}

// The look of a ready button; kinds without the ad wait start from it.
void InfoPopupPresenter::SetCtaReady(bool ready) {
    if (ctaButton) {
        ctaButton->SetInteractable(ready);
        if (auto* image = ctaButton->GetView().GetComponent<Image>())
            image->SetAlpha(ready ? 1.f : 0.7f);
    }
    Show(loader, !ready);
}

// Without an ad manager there is nothing to wait for, so the button is usable at once. Otherwise
// it stays disabled until readiness first reports true; false reports are skipped, and the
// subscription is then dropped because one true is enough.
void InfoPopupPresenter::ConfigureCtaAsAdsListener() {
    if (!_applovinManager || _applovinManager->IsAdsReady()) {
        SetCtaReady(true);
        return;
    }
    SetCtaReady(false);
    _adReady = _applovinManager->IsRewardedAdReady().Subscribe([this](const bool& ready) {
        if (!ready)
            return;
        SetCtaReady(true);
        _adReady.Dispose();
    });
}

void InfoPopupPresenter::ConfigureBoostPopup(std::function<void()> onClickAction) {
    EnsureStarted();
    SetCta(std::move(onClickAction), Close::Force);
    SetText(title, InfoPopupTexts::wanna_a_quick_boost);
    std::string body(InfoPopupTexts::boost_invite);
    SetSubtitle(&body);
    SetText(ctaButtonText, InfoPopupTexts::watch);
    Show(ViewOf(ctaButtonText), true);
    SetLogo(&logoRocket);
    SetBlocks(false, false, false);
    ConfigureCtaAsAdsListener();
}

// The id must be stored for the remaining-time line, which this kind shows, to receive its
// booster's reports.
void InfoPopupPresenter::ConfigureBoostReward(std::function<void()> onClickAction, std::int32_t id,
                                              std::int32_t coof) {
    EnsureStarted();
    SetCta(std::move(onClickAction), Close::Animated);
    remainingTimeSubscribeId = id;
    SetText(title, Format(InfoPopupTexts::enjoy_boost, std::to_string(coof)));
    std::string body(InfoPopupTexts::watch_another_ad);
    SetSubtitle(&body);
    SetText(ctaButtonText, InfoPopupTexts::continue_text);
    Show(ViewOf(ctaButtonText), true);
    SetLogo(&logoRocket);
    SetBlocks(false, false, true);
    SetCtaReady(true);
}

void InfoPopupPresenter::ConfigureShopBoostReward(std::function<void()> onClickAction, std::int32_t id,
                                                  std::int32_t coof) {
    EnsureStarted();
    SetCta(std::move(onClickAction), Close::Animated);
    remainingTimeSubscribeId = id;
    // This must run before the title and badge are written, as both use coof. A recorded
    // multiplier of 4.9 rounds to 5, giving "enjoy your 5X boost!" and "x5" whatever was passed
    // in; with no recorded entry the passed value stays.
    for (const auto& [applied, multiplier] : _appliedCoofs)
        if (applied == id)
            coof = static_cast<std::int32_t>(std::lround(multiplier));
    SetText(title, Format(InfoPopupTexts::enjoy_boost, std::to_string(coof)));
    SetSubtitle(nullptr);
    SetText(ctaButtonText, InfoPopupTexts::ok);
    Show(ViewOf(ctaButtonText), true);
    SetLogo(&logoBoostShop);
    // Comes after SetLogo, which has just hidden the badge.
    if (logoBadge) {
        logoBadge->SetText(fmt::format("x{}", coof));
        Show(logoBadge->GetView().Parent(), true);
    }
    SetBlocks(false, false, true);
    SetCtaReady(true);
}

void InfoPopupPresenter::ConfigureWarpInvite(std::function<void()> onClickAction,
                                             const std::string& duration) {
    EnsureStarted();
    SetCta(std::move(onClickAction), Close::Force);
    SetText(title, Format(InfoPopupTexts::time_wrap, duration));
    std::string body = Format(InfoPopupTexts::time_wrap_dest, duration);
    SetSubtitle(&body);
    SetText(ctaButtonText, InfoPopupTexts::watch);
    Show(ViewOf(ctaButtonText), true);
    SetLogo(&logoWarp);
    SetBlocks(false, false, false);
    ConfigureCtaAsAdsListener();
}

// A welcome-back reward takes precedence over a shop one when the icon is chosen, so isShop
// matters only if isWelcomeback is false.
void InfoPopupPresenter::ConfigureWarpReward(std::function<void()> onClickAction, const LargeNumber& reward,
                                             bool isShop, bool isWelcomeback) {
    EnsureStarted();
    SetCta(std::move(onClickAction), Close::Animated);
    SetText(title, isWelcomeback ? InfoPopupTexts::enjoy_earnings : InfoPopupTexts::enjoy_reward);
    SetSubtitle(nullptr);
    SetText(ctaButtonText, InfoPopupTexts::claim);
    Show(ViewOf(ctaButtonText), true);
    SetLogo(isWelcomeback ? &welcomeBackIcon : isShop ? &logoWarpShop : &logoWarp);
    SetBlocks(true, false, false);
    Utils::PlaceLNToTMP(reward, rewardLargeNumber, rewardLargeNumberDescription, false);
    // The unit is appended to whatever the description holds after PlaceLNToTMP, so the two steps
    // cannot be swapped.
    if (rewardLargeNumberDescription)
        rewardLargeNumberDescription->SetText(rewardLargeNumberDescription->GetText() + " " +
                                              std::string(InfoPopupTexts::btcAmout));
    SetCtaReady(true);
}

// Takes no action from the caller: the null passed to SetCta makes the button a plain animated
// close.
void InfoPopupPresenter::ConfigureGemsReward(std::int32_t countReward) {
    EnsureStarted();
    SetCta(nullptr, Close::Animated);
    SetText(title, InfoPopupTexts::congratulations);
    SetSubtitle(nullptr);
    SetText(ctaButtonText, InfoPopupTexts::ok);
    Show(ViewOf(ctaButtonText), true);
    SetLogo(&logoGemShop);
    SetBlocks(false, true, false);
    SetText(gemsPurchased, std::to_string(countReward));
    SetCtaReady(true);
}

void InfoPopupPresenter::ConfigureInfoPopup(std::function<void()> onClickAction, const std::string& titleText,
                                            const std::string& subtitleText, const std::string& buttonText) {
    EnsureStarted();
    SetCta(std::move(onClickAction), Close::Force);
    SetText(title, titleText);
    SetSubtitle(&subtitleText);
    SetText(ctaButtonText, buttonText);
    Show(ViewOf(ctaButtonText), true);
    SetLogo(nullptr);
    SetBlocks(false, false, false);
    SetCtaReady(true);
}

// Adds its own listener instead of using SetCta because a click must leave the popup open while
// the connection is retried. The cancel button is hidden as well, so the popup cannot be dismissed
// by its cross.
void InfoPopupPresenter::ConfigureNoInternetPopup(std::function<void()> onClickAction,
                                                  const std::string& titleText,
                                                  const std::string& subtitleText,
                                                  const std::string& buttonText) {
    EnsureStarted();
    if (ctaButton) {
        ctaButton->RemoveAllListeners();
        ctaButton->AddListener([this, action = std::move(onClickAction)] {
            Show(loader, true);
            Show(ViewOf(ctaButtonText), false);
            ctaButton->SetInteractable(false);
            // The delay keeps the loader visible for a moment before the retry runs. The action is
            // copied, not moved, because the listener stays attached and a later click needs it
            // again.
            _retryTimer = Scene().Loop().GetTimers().Once(1.0, [action] {
                if (action)
                    action();
            });
        });
    }
    SetText(title, titleText);
    SetSubtitle(&subtitleText);
    SetText(ctaButtonText, buttonText);
    Show(ViewOf(ctaButtonText), true);
    SetLogo(nullptr);
    SetBlocks(false, false, false);
    SetCtaReady(true);
    Show(ViewOf(cancelButton), false);
}

// Undoes the waiting look set by the click above, so that the user can retry after a failed
// attempt.
void InfoPopupPresenter::RefreshNoInternetPopup() {
    Show(loader, false);
    Show(ViewOf(ctaButtonText), true);
    if (ctaButton)
        ctaButton->SetInteractable(true);
}

// Called for whatever kind is configured when the main loop reports a return, so a button left
// waiting by a click becomes usable again.
void InfoPopupPresenter::OnAppReturned() {
    Show(loader, false);
    if (ctaButton)
        ctaButton->SetInteractable(true);
    Show(ViewOf(ctaButtonText), true);
}

} // namespace idlerig
