// The shop in the main scene: its views under the screens layer, the factories of its three kinds
// of buttons (each from its template under its list, constructed with the scene's services), its
// presenter, and the outside services' own sheets above everything: the store simulator's purchase
// sheet (over the navigation overlay that blocks the shop while a purchase runs) and the ads
// simulator's full-screen rewarded ad (the bottom panel, the time skip and the welcome-back popup
// show it; closing it ends the ad, so the next one can load).

#include "game/GameApp.h"
#include "screens/main/MainSceneBuilder.h"
#include "screens/main/ScreenInstallers.h"
#include "screens/shop/BoostShopButton.h"
#include "screens/shop/GemsShopButton.h"
#include "screens/shop/ShopPresenter.h"
#include "screens/shop/ShopView.h"
#include "screens/shop/WarpShopButton.h"
#include "services/Purchaser.h"
#include "services/SimulatedAdsService.h"
#include "services/SimulatedStore.h"
#include "ui/NavigationSystem.h"
#include "ui/PurchaseDialogView.h"
#include "ui/RewardedAdView.h"
#include "ui/ScrollView.h"
#include "ui/UiScene.h"
#include "ui/View.h"

namespace idlerig {

void InstallShopScreen(MainSceneBuilder& builder) {
    auto parts = ShopView::Build(builder.ScreensLayer());
    builder.Navigation().shopScreen = parts.screen;
    builder.RegisterFromScene(*parts.presenter);

    MainSceneBuilder* scene = &builder;
    ShopPresenter* shop = parts.presenter;
    auto& container = builder.Container();
    container.BindFactory<WarpShopButton>([scene, shop] {
        WarpShopButton& b = ShopView::BuildWarpButton(*shop->warpContainer);
        b.Construct(scene->MinerManager(), scene->Player(), scene->Navigation(), scene->Controller(),
                    scene->Api(), shop->Lifetime());
        return std::shared_ptr<WarpShopButton>(std::shared_ptr<void>(), &b);
    });
    container.BindFactory<BoostShopButton>([scene, shop] {
        BoostShopButton& b = ShopView::BuildBoostButton(*shop->boostContainer);
        b.Construct(scene->MinerManager(), scene->Player(), scene->Navigation(), scene->Controller(),
                    scene->Api(), shop->Lifetime());
        return std::shared_ptr<BoostShopButton>(std::shared_ptr<void>(), &b);
    });
    container.BindFactory<GemsShopButton>([scene, shop] {
        GemsShopButton& b = ShopView::BuildGemsButton(*shop->productContainer);
        b.Construct(scene->Player(), scene->Controller(), scene->Navigation(), *scene->Resolve<Purchaser>(),
                    shop->Lifetime());
        return std::shared_ptr<GemsShopButton>(std::shared_ptr<void>(), &b);
    });

    // The store's own sheet: drawn above the screens, the overlay and the tutorial.
    if (auto store = builder.Container().TryResolve<SimulatedStore>()) {
        View& safe = builder.Ui().Root().AddChild("StoreSheetSafeArea");
        safe.Stretch();
        safe.AddComponent<SafeAreaFitter>();
        PurchaseDialogView::Build(safe).Bind(store->DialogShown());
    }
    if (auto ads = builder.Container().TryResolve<SimulatedAdsService>()) {
        View& safe = builder.Ui().Root().AddChild("RewardedAdSafeArea");
        safe.Stretch();
        safe.AddComponent<SafeAreaFitter>();
        RewardedAdView& ad = RewardedAdView::Build(safe);
        ad.Bind(ads->AdShown());
        if (auto open = ads->ShownAd()) // still open from the scene before a reload
            ad.Show(std::move(open));
    }

    builder.OnConstruct([scene, shop](GameController&) {
        shop->Construct(scene->Player(), scene->MinerManager(), scene->Navigation(), scene->Api(),
                        *scene->Resolve<ShopPresenter::WarpFactory>(),
                        *scene->Resolve<ShopPresenter::BoostFactory>(),
                        *scene->Resolve<ShopPresenter::GemsFactory>());
    });
}

} // namespace idlerig
