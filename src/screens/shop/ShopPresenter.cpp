/*
 * Keeps the shop's three lists in step with the player's market catalogue. Start subscribes to the
 * catalogue, the gem balance and the unanswered requests; each catalogue that is not null is
 * copied into the three offer lists, and ConfigureViews rebuilds the rows from them. Showing the
 * screen asks for a new catalogue, which comes back through that same subscription. Construct has
 * to come before Start.
 */
#include "screens/shop/ShopPresenter.h"

#include "economy/PlayerData.h"
#include "mining/IMinerManager.h"
#include "net/ApiInterface.h"
#include "net/Messages.h"
#include "screens/shop/BoostShopButton.h"
#include "screens/shop/GemsShopButton.h"
#include "screens/shop/WarpShopButton.h"
#include "services/DevToDevManager.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/Text.h"
#include "ui/View.h"
#include "ui/ViewUtils.h"

#include <fmt/format.h>
#include <string>

namespace idlerig {

void ShopPresenter::Construct(PlayerData& playerData, IMinerManager& minerManager,
                              NavigationSystem& navigationSystem, ApiInterface& apiInterface,
                              WarpFactory& warpFactory, BoostFactory& boostFactory,
                              GemsFactory& gemsFactory) {
    _playerData = &playerData;
    _minerManager = &minerManager;
    _navigationSystem = &navigationSystem;
    _apiInterface = &apiInterface;
    _warpShopButtonFactory = &warpFactory;
    _boostShopButtonFactory = &boostFactory;
    _gemsShopButtonFactory = &gemsFactory;
}

void ShopPresenter::Start() {
    // Without Construct there are no services to subscribe to, so the screen stays inert and even
    // its close button is not wired.
    if (!_playerData)
        return;
    _screenPresenter = GetView().GetComponent<ScreenPresenter>();
    _screenPresenter->UsePopupTransitions();
    _subscriptions += cancelButton->OnClick([this] { _screenPresenter->RequestClose(); });
    _subscriptions +=
        _playerData->MarketRP().Subscribe([this](const std::shared_ptr<MarketResponse>& market) {
            // A null catalogue leaves the rows already built as they are.
            if (!market)
                return;
            _warpEffects = market->skippers;
            _finiteBoosters = market->boosters;
            _premiumProducts = market->products;
            ConfigureViews();
        });
    if (gemsBalanceText)
        _subscriptions += _playerData->PremiumCredits().Subscribe(
            [this](const std::int32_t& gems) { gemsBalanceText->SetText(fmt::format("{} Gems", gems)); });
    // A booster or warp request that ends without any answer must not leave the screen blocked.
    _subscriptions += _apiInterface->UnansweredRequests().Subscribe([this](const UnansweredRequest& request) {
        // The overlay belongs to the whole navigation system, so an unanswered request to another
        // address must not lift it.
        if (request.url.find("/market/buy_booster/") != std::string::npos ||
            request.url.find("/users/use_booster/") != std::string::npos)
            _navigationSystem->EnableOverlay(false);
    });
    _screenPresenter->OnShowCallback = [this](const std::any&) {
        _playerData->FetchMarket();
        // These rows come from the catalogue already held; their forecasts are refreshed without
        // waiting for the new one.
        for (WarpShopButton* button : _warpButtons)
            button->RecalculateForecast();
        DevToDevManager::SetEventWith(DevToDevKeys::shop_showed);
    };
}

void ShopPresenter::ConfigureViews() {
    // These are raw pointers to components on the rows destroyed just below, so they are dropped
    // first and never left dangling.
    _warpButtons.clear();
    for (View* list : {boostContainer, warpContainer, productContainer})
        ViewUtils::DestroyAllChildrenExceptIndex(0, *list);
    for (auto& warp : _warpEffects) {
        if (!warp)
            continue;
        auto button = _warpShopButtonFactory->Create();
        button->Configure(warp);
        // The factory's shared_ptr does not own the button, its row does; the plain pointer is
        // good until the rows are next cleared.
        _warpButtons.push_back(button.get());
    }
    for (auto& booster : _finiteBoosters) {
        if (!booster)
            continue;
        _boostShopButtonFactory->Create()->Configure(booster);
    }
    bool anyBot = false;
    for (auto& miner : _minerManager->GetMinersStateInfo())
        anyBot = anyBot || (miner && miner->is_auto);
    // Hides the whole list, heading included. The warp rows are built either way, and the bots are
    // counted again at each rebuild.
    warpContainer->SetActive(anyBot);
    for (auto& product : _premiumProducts) {
        if (!product)
            continue;
        _gemsShopButtonFactory->Create()->Configure(product);
    }
}

} // namespace idlerig
