/*
 * Turns one gem pack of the catalogue into a store purchase and credits its gems. Construct has to
 * run before Configure, which reads the price through the purchaser and arms the tap; the tap
 * leads to Buy. From there the outcome travels through two callbacks, which work on copies of the
 * product and the services instead of on this button.
 */
#include "screens/shop/GemsShopButton.h"

#include "economy/PlayerData.h"
#include "engine/Log.h"
#include "game/GameController.h"
#include "net/Messages.h"
#include "services/DevToDevManager.h"
#include "services/Purchaser.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/NavigationSystem.h"
#include "ui/Text.h"
#include "ui/View.h"

#include <fmt/format.h>
#include <string>

namespace idlerig {

void GemsShopButton::Construct(PlayerData& playerData, GameController& gameController,
                               NavigationSystem& navigationSystem, Purchaser& purchaser,
                               std::weak_ptr<void> screen) {
    _playerData = &playerData;
    _gameController = &gameController;
    _navigationSystem = &navigationSystem;
    _purchaser = &purchaser;
    _screen = std::move(screen);
}

void GemsShopButton::Configure(std::shared_ptr<MarketProduct> product) {
    _product = std::move(product);
    GetView().SetName("GemsShopButton" + std::to_string(_product->id));
    // Ends the tap subscription of an earlier Configure before a new one is made below.
    _activeButtonDisposable.Dispose();
    gemsIcon->sprite = oneGem;
    subtitleText->SetText(fmt::format("{} Gems", _product->points));
    ctaText->SetText(_purchaser->getProductPrice(_product->sku));
    _activeButtonDisposable = activeButton->OnClickThrottled(1.0, [this] { Buy(); });
}

void GemsShopButton::Buy() {
    // The outcome may come after a new catalogue has replaced this button: it keeps what it needs.
    const MarketProduct product = *_product;
    PlayerData* playerData = _playerData;
    GameController* gameController = _gameController;
    NavigationSystem* navigation = _navigationSystem;
    std::weak_ptr<void> screen = _screen;

    navigation->EnableOverlay(true);
    _purchaser->BuyProductID(product.sku);
    // Neither callback captures `this`: the first copies the locals it uses, the second takes just
    // the navigation and the screen's lifetime.
    _purchaser->AddListeners(
        [=] {
            // The service pointers are raw, so both callbacks test the screen's lifetime before
            // following them.
            if (screen.expired())
                return;
            DevToDevManager::SetEventWithParams(DevToDevKeys::purchased_gems,
                                                {{DevToDevKeys::product_name, product.title},
                                                 {DevToDevKeys::gems_amount, product.points},
                                                 {DevToDevKeys::price_usd, product.price_usd}});
            playerData->AddPremiumAmount(product.points);
            // Saving comes after the credit, so that the saved state already holds the new gems.
            gameController->ForceSaveData();
            navigation->EnableOverlay(false);
            navigation->ShowGemsReward(product.points);
        },
        [navigation, screen] {
            if (screen.expired())
                return;
            navigation->EnableOverlay(false);
            Log::Error("oops something went wrong, cant buy your product");
        });
}

} // namespace idlerig
