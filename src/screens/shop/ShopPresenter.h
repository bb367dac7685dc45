#pragma once
// The shop: time warps, profit boosters and gem packs from the server's market catalogue, one
// button per offer, all rebuilt from every catalogue that arrives (each showing of the shop asks
// for a fresh one). The warps' list shows only while at least one line has a bot. The first child
// of each list is its heading, kept across rebuilds. A server request of the shop that ends with no
// answer at all lifts the navigation overlay. A component on the screen's view, beside its
// ScreenPresenter; the buttons come from their factories (ShopView builds the screen and the
// button templates). Its subscriptions end with it. Main thread only.

#include "di/ServiceContainer.h"
#include "reactive/Subscription.h"
#include "ui/Component.h"

#include <memory>
#include <vector>

namespace idlerig {

class ApiInterface;
class BoostShopButton;
class Button;
class GemsShopButton;
class IMinerManager;
class NavigationSystem;
class PlayerData;
class ScreenPresenter;
class Text;
class View;
class WarpShopButton;
struct BoosterResponse;
struct MarketProduct;

class ShopPresenter : public Component {
public:
    using WarpFactory = Factory<WarpShopButton>;
    using BoostFactory = Factory<BoostShopButton>;
    using GemsFactory = Factory<GemsShopButton>;

    // Settings: the screen's views.
    Button* cancelButton = nullptr;
    View* container = nullptr; // the scrolling content holding the three lists
    View* warpContainer = nullptr;
    View* boostContainer = nullptr;
    View* productContainer = nullptr;
    Text* gemsBalanceText = nullptr; // the player's gems, under the title

    void Construct(PlayerData& playerData, IMinerManager& minerManager, NavigationSystem& navigationSystem,
                   ApiInterface& apiInterface, WarpFactory& warpFactory, BoostFactory& boostFactory,
                   GemsFactory& gemsFactory);

    void ConfigureViews();
    const std::vector<WarpShopButton*>& WarpButtons() const { return _warpButtons; }
    std::weak_ptr<void> Lifetime() const { return _alive; } // ends with the shop

protected:
    void Start() override;

private:
    ScreenPresenter* _screenPresenter = nullptr;
    WarpFactory* _warpShopButtonFactory = nullptr;
    BoostFactory* _boostShopButtonFactory = nullptr;
    GemsFactory* _gemsShopButtonFactory = nullptr;
    std::vector<std::shared_ptr<BoosterResponse>> _warpEffects;
    std::vector<std::shared_ptr<MarketProduct>> _premiumProducts;
    std::vector<std::shared_ptr<BoosterResponse>> _finiteBoosters;
    std::vector<WarpShopButton*> _warpButtons;
    PlayerData* _playerData = nullptr;
    IMinerManager* _minerManager = nullptr;
    NavigationSystem* _navigationSystem = nullptr;
    ApiInterface* _apiInterface = nullptr;
    CompositeSubscription _subscriptions;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace idlerig
