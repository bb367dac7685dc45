#pragma once
// The one shared information popup of the main scene, reconfigured before each show by the
// information-popup openers of NavigationSystem: boost invite, boost reward, shop boost reward,
// time-warp invite, time-warp reward, gems reward, plain message and no-internet message. Each
// configuration sets the texts, the icon, the optional blocks and the call-to-action's single
// action. The invitations wait for a loaded rewarded ad (loader, unusable button at alpha 0.7).
// The shop boost reward titles itself with the multiplier of the booster that was applied under
// its id (the miner manager tells of every applied booster), so the title always matches the
// booster's badge; the passed multiplier is used only for a booster it has not seen.
// A component on the popup's view, beside the popup's ScreenPresenter and opacity group; the
// view references and icons are its settings (InfoPopupView::Build makes a standard one).
// Owns its subscriptions and timers. Main thread only.

#include "numbers/LargeNumber.h"
#include "reactive/Subscription.h"
#include "ui/Component.h"
#include "ui/Sprite.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace idlerig {

class ApplovinManager;
class Button;
class CanvasGroup;
class IMinerManager;
class Image;
class NavigationSystem;
class ScreenPresenter;
class Text;

enum class InfoPopupType {
    BoostInvite = 0,
    BoostReward = 1,
    RegularInfo = 2,
    SkipInvite = 3,
    SkipReward = 4
};

// The popup's fixed texts ({0} is replaced as the kinds tell).
struct InfoPopupTexts {
    static constexpr std::string_view wanna_a_quick_boost = "wanna a quick boost?";
    static constexpr std::string_view boost_invite =
        "Watch this fine quality ad and your mining rigs will receive a x2 Profit Boost for 4 hours!";
    static constexpr std::string_view watch = "watch";
    static constexpr std::string_view enjoy_boost = "enjoy your {0}X boost!";
    static constexpr std::string_view watch_another_ad = "You will get x2 earnings during this time!";
    static constexpr std::string_view continue_text = "continue";
    static constexpr std::string_view ok = "OK";
    static constexpr std::string_view time_wrap = "{0} time warp";
    static constexpr std::string_view time_wrap_dest = "Get {0} worth profit instantly by watching this ad!";
    static constexpr std::string_view enjoy_reward = "enjoy your reward!";
    static constexpr std::string_view enjoy_earnings = "EnJOY YOUR x3 earnings!";
    static constexpr std::string_view claim = "claim";
    static constexpr std::string_view congratulations = "congratulations!";
    static constexpr std::string_view btcAmout = "BTC";
};

class InfoPopupPresenter : public Component {
public:
    // Settings: the popup's views.
    Button* cancelButton = nullptr;
    Button* ctaButton = nullptr;
    Text* title = nullptr;
    Text* rewardLargeNumber = nullptr;
    Text* rewardLargeNumberDescription = nullptr;
    Text* gemsPurchased = nullptr;
    Text* timeRemaining = nullptr;
    Text* subtitle = nullptr;
    Text* ctaButtonText = nullptr;
    Image* logo = nullptr;
    Text* logoBadge = nullptr; // on the logo's corner: the shop booster's multiplier, "x5"
    View* timeSkipReward = nullptr;
    View* gemsSkipReward = nullptr;
    View* loader = nullptr;
    Sprite logoRocket, logoWarp, logoWarpShop, logoBoostShop, logoGemShop, welcomeBackIcon;

    std::int32_t remainingTimeSubscribeId = -1;

    void Construct(NavigationSystem& navigationSystem, IMinerManager* minerManager,
                   ApplovinManager* rewardedAdsHelper);

    void ConfigureBoostPopup(std::function<void()> onClickAction);
    void ConfigureBoostReward(std::function<void()> onClickAction, std::int32_t id, std::int32_t coof);
    void ConfigureShopBoostReward(std::function<void()> onClickAction, std::int32_t id, std::int32_t coof);
    void ConfigureWarpInvite(std::function<void()> onClickAction, const std::string& duration);
    void ConfigureWarpReward(std::function<void()> onClickAction, const LargeNumber& reward, bool isShop,
                             bool isWelcomeback);
    void ConfigureGemsReward(std::int32_t countReward);
    void ConfigureInfoPopup(std::function<void()> onClickAction, const std::string& titleText,
                            const std::string& subtitleText, const std::string& buttonText);
    void ConfigureNoInternetPopup(std::function<void()> onClickAction, const std::string& titleText,
                                  const std::string& subtitleText, const std::string& buttonText);
    void RefreshNoInternetPopup();

    ScreenPresenter* GetScreenPresenter();

protected:
    void Start() override;

private:
    enum class Close { Force, Animated, None };
    void EnsureStarted();
    void SetCta(std::function<void()> action, Close close);
    void SetBlocks(bool timeSkip, bool gems, bool remaining);
    void SetLogo(const Sprite* sprite);
    void SetSubtitle(const std::string* text);
    void ConfigureCtaAsAdsListener();
    void SetCtaReady(bool ready);
    void OnAppReturned();

    NavigationSystem* _navigationSystem = nullptr;
    IMinerManager* _minerManager = nullptr;
    ApplovinManager* _applovinManager = nullptr;
    ScreenPresenter* _screenPresenter = nullptr;
    CanvasGroup* _canvasGroup = nullptr;
    bool _started = false;
    Subscription _cancelClick;
    Subscription _cooldownReports;
    Subscription _boostersApplied;
    std::vector<std::pair<std::int32_t, float>> _appliedCoofs; // booster id and its multiplier
    Subscription _adReady;
    Subscription _retryTimer;
    Subscription _returned;
};

} // namespace idlerig
