#pragma once
// One gem pack of the shop: its gem count and the store's price text ("undefined" when the store
// does not list it). A tap (throttled, 1 s) blocks input with the navigation overlay and starts the
// store purchase; once the store has been paid and the game server has accepted the receipt, the
// gems are credited, the game saves and the gems reward shows. Every failure (refused at once,
// cancelled, refused by the server, unanswered) lifts the overlay and credits nothing.
// A component on the offer's view (ShopView builds it); made anew for every catalogue. A purchase
// goes on as long as the main scene lives, whether or not its button still exists.
// Main thread only.

#include "reactive/Subscription.h"
#include "ui/Component.h"
#include "ui/Sprite.h"

#include <memory>

namespace idlerig {

class Button;
class GameController;
class Image;
class NavigationSystem;
class PlayerData;
class Purchaser;
class Text;
struct MarketProduct;

class GemsShopButton : public Component {
public:
    // Settings: the offer's views and pictures.
    Image* gemsIcon = nullptr;
    Text* subtitleText = nullptr;
    Text* ctaText = nullptr;
    Button* activeButton = nullptr;
    Sprite oneGem, twoGems, fewGems, manyGems;

    // `screen` lives as long as the shop; a purchase's outcome is handled only while it does.
    void Construct(PlayerData& playerData, GameController& gameController, NavigationSystem& navigationSystem,
                   Purchaser& purchaser, std::weak_ptr<void> screen);
    void Configure(std::shared_ptr<MarketProduct> product);

private:
    void Buy();

    std::shared_ptr<MarketProduct> _product;
    PlayerData* _playerData = nullptr;
    GameController* _gameController = nullptr;
    NavigationSystem* _navigationSystem = nullptr;
    Purchaser* _purchaser = nullptr;
    std::weak_ptr<void> _screen;
    Subscription _activeButtonDisposable;
};

} // namespace idlerig
