#pragma once
// One profit-booster offer of the shop: the multiplier, its name and description, the price in
// gems or "USE" while the player keeps bought ones (their count on a badge), and the remaining
// time of its booster while one runs. Buying pays the gems (not enough: the "NOT ENOUGH GEMS"
// popup, nothing spent) and asks the game server for the item; using one asks the server to start
// it, applies the booster to every line, shows the shop-boost reward, saves and refreshes the
// market (whose new catalogue rebuilds the shop). Taps are throttled (1 s); the navigation overlay
// blocks input while the server works and lifts on every answer. A refused purchase gives the
// gems back. A component on the offer's view (ShopView builds it); made anew for every catalogue.
// The server's answers may outlive the button: they carry on as long as the main scene lives and
// touch the button's views only while it exists. Main thread only.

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

class BoostShopButton : public Component {
public:
    // Settings: the offer's views.
    Text* boostText = nullptr;
    Text* subtitleText = nullptr;
    Text* descriptionText = nullptr;
    Text* timerText = nullptr;
    Text* ctaText = nullptr;
    View* inactiveButton = nullptr; // shown while the booster runs
    Button* activeButton = nullptr;
    View* badge = nullptr;
    Text* badgeText = nullptr;

    std::int32_t useBoosterId = -1; // the owned item whose run this offer follows

    BoostShopButton();
    ~BoostShopButton() override;

    // `screen` lives as long as the shop; the answers of the server go on only while it does.
    void Construct(IMinerManager& minerManager, PlayerData& playerData, NavigationSystem& navigationSystem,
                   GameController& gameController, ApiInterface& apiInterface, std::weak_ptr<void> screen);
    void Configure(std::shared_ptr<BoosterResponse> booster);
    void UseBooster(std::int32_t id, std::int32_t coof);

protected:
    void Start() override;

private:
    // What the server's answers need: copied into them, so they do not depend on the button.
    struct Services {
        IMinerManager* minerManager = nullptr;
        PlayerData* playerData = nullptr;
        NavigationSystem* navigationSystem = nullptr;
        GameController* gameController = nullptr;
        ApiInterface* apiInterface = nullptr;
        std::weak_ptr<void> screen;
    };
    void Purchase();
    void ShowRunning(bool running);
    // The use of an owned item; `button` is touched only while `self` lives.
    static void Use(const Services& s, std::weak_ptr<bool> self, BoostShopButton* button, std::int32_t id,
                    std::int32_t coof, std::int32_t price);

    std::shared_ptr<BoosterResponse> _booster;
    Subscription _activeButtonDisposable;
    CompositeSubscription _cooldowns;
    Services _services;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace idlerig
