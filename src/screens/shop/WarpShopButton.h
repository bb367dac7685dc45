#pragma once
// One time-warp offer of the shop: the warp's length, name and description, the BTC a warp of
// that length would mine now (the forecast, redone on each show of the shop and whenever a booster
// is applied), and the price in gems or "USE" while the player keeps bought ones (their count on a
// badge from two owned). Buying pays the gems (not enough: the "NOT ENOUGH GEMS" popup, nothing
// spent) and asks the game server for the item; using one asks the server to start it, mines the
// skipped time on every line at once, shows the time-warp reward, saves and refreshes the market.
// Taps are throttled (1 s); the navigation overlay blocks input while the server works and lifts
// on every answer. A refused purchase gives the gems back. A component on the offer's view
// (ShopView builds it); made anew for every catalogue. The server's answers go on as long as the
// main scene lives and touch the button's views only while it exists. Main thread only.

#include "reactive/Subscription.h"
#include "ui/Component.h"

#include <cstdint>
#include <memory>

namespace idlerig {

class ApiInterface;
class Button;
class GameController;
class IMinerManager;
class NavigationSystem;
class PlayerData;
class Text;
class View;
struct BoosterResponse;

class WarpShopButton : public Component {
public:
    // Settings: the offer's views.
    Text* periodText = nullptr;
    Text* subtitleText = nullptr;
    Text* descriptionText = nullptr;
    Text* profitText = nullptr;
    Text* profitDescriptionText = nullptr;
    Text* timerText = nullptr;
    Text* ctaText = nullptr;
    View* inactiveButton = nullptr;
    Button* activeButton = nullptr;
    View* badge = nullptr;
    Text* badgeText = nullptr;

    WarpShopButton();
    ~WarpShopButton() override;

    // `screen` lives as long as the shop; the answers of the server go on only while it does.
    void Construct(IMinerManager& minerManager, PlayerData& playerData, NavigationSystem& navigationSystem,
                   GameController& gameController, ApiInterface& apiInterface, std::weak_ptr<void> screen);
    void Configure(std::shared_ptr<BoosterResponse> warpEffect);
    void UseAndSkip(std::int32_t id);
    void RecalculateForecast();

private:
    struct Services {
        IMinerManager* minerManager = nullptr;
        PlayerData* playerData = nullptr;
        NavigationSystem* navigationSystem = nullptr;
        GameController* gameController = nullptr;
        ApiInterface* apiInterface = nullptr;
        std::weak_ptr<void> screen;
    };
    void Purchase();
    // The use of an owned warp of the offer `duration` seconds long, priced `price` gems.
    static void UseAndSkip(const Services& s, std::int32_t id, std::int32_t duration, std::int32_t price);

    std::shared_ptr<BoosterResponse> _currentWarpTimeEffect;
    Subscription _activeButtonDisposable;
    Subscription _boosterApplied;
    Services _services;
};

} // namespace idlerig
