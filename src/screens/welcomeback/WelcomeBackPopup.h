#pragma once
// The welcome-back popup: the BTC the rigs mined while the player was away (counted up from 0) and
// how long that was, and the offer to triple it by watching a rewarded ad. The ad button follows the
// ads' readiness for the scene's life ("LOADING...", greyed, while no ad is loaded; the X3 offer with
// a pulse when one is). Watched to its end, the ad closes this popup, which then opens the time-warp
// reward popup announcing three times the amount, whose claim adds twice the amount more (the
// playground has credited it once already); an ad closed early or failed only closes this popup.
// Closing it in any way opens the house ad when one is ready (under the reward popup). A component on the
// popup's view (WelcomeBackPopupView builds it); it owns its subscriptions and tweens' targets. Main thread
// only.

#include "engine/Tween.h"
#include "numbers/LargeNumber.h"
#include "reactive/Subscription.h"
#include "screens/common/WelcomeBackData.h"
#include "ui/Component.h"

#include <any>
#include <memory>
#include <string>

namespace idlerig {

class ApplovinManager;
class Button;
class Celebration;
class Image;
class NavigationSystem;
class PlayerData;
class PrintingEffect;
class ScreenPresenter;
class Text;
class View;

class WelcomeBackPopup : public Component {
public:
    using WelcomeBackData = ::idlerig::WelcomeBackData;

    static constexpr const char* watchAdForText =
        "Watch Ad for <color=#CB36FF><font=\"Tomorrow-SemiBold\">{0}";
    static constexpr const char* claimX3 = "CLAIM <style=\"Blue\">X3</style>";
    static constexpr const char* loadingText = "LOADING...";
    static constexpr const char* adsKey = "welcomeBackAdsKey";
    static constexpr double CountSeconds = 1.5;
    static constexpr double AdButtonThrottleSeconds = 0.5;

    // Settings: the popup's views.
    Button* continueButton = nullptr;
    Button* x2AdsBoost = nullptr;
    Text* offlineEarningsNumber = nullptr;
    Text* offlineEarningsDescription = nullptr;
    Text* timeSpent = nullptr;
    Text* watchAdForMoney = nullptr;
    Text* ctaText = nullptr;
    View* loading = nullptr;
    View* playIcon = nullptr;
    PrintingEffect* countingEffect = nullptr; // on offlineEarningsNumber
    Celebration* celebration = nullptr;

    void Construct(ApplovinManager& applovinManager, PlayerData& playerData,
                   NavigationSystem& navigationSystem);

    void SetAdsReady();
    void SetCtaToNotReady();

    const LargeNumber& BonusDouble() const { return bonusDouble; }
    const LargeNumber& FullBonus() const { return fullBonus; }

protected:
    void Start() override;

private:
    void Show(const WelcomeBackData& data);
    void OnReward();
    void ShowReward(); // the time-warp reward popup announcing the tripled amount
    void OnSkip();

    ScreenPresenter* _screenPresenter = nullptr;
    Image* _doubleRewardImage = nullptr;
    ApplovinManager* _applovinManager = nullptr;
    PlayerData* _playerData = nullptr;
    NavigationSystem* _navigationSystem = nullptr;
    LargeNumber bonusDouble;
    LargeNumber fullBonus;
    bool _rewardWaits = false; // the ad was watched: the reward popup follows the close
    Tween _pulse;
    CompositeSubscription _subscriptions;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true); // the ad's outcome may come after the scene
};

} // namespace idlerig
