#pragma once
// The shop's views: a screen of the navigation named "ShopScreen" (title "Shop", close button
// "CloseButton"), the player's gems under the title ("GemsBalanceText"), and a scrolling list with
// three lists, each headed by its title (their first child): "WarpContainer", "BoostContainer" and
// "ProductContainer". The button templates, each a row named after its offer's id:
//   "WarpShopButton<id>": the warp's length ("PeriodText"), name ("SubtitleText"), description,
//     the forecast ("ProfitText" over "ProfitDescriptionText", BTC), and its call to action;
//   "BoostShopButton<id>": the multiplier ("BoostText"), name, description and call to action;
//   "GemsShopButton<id>": the gems ("SubtitleText") and the store's price on its button.
// A call to action is the button "ActiveButton" with its caption "ActiveButtonText", the running
// state "InactiveButton" with its "TimerText" in the same place, and the count badge "Badge" with
// "BadgeText" (hidden in the template).

namespace idlerig {

class BoostShopButton;
class GemsShopButton;
class ScreenPresenter;
class ShopPresenter;
class View;
class WarpShopButton;

namespace ShopView {

struct Parts {
    View* root = nullptr;
    ScreenPresenter* screen = nullptr;
    ShopPresenter* presenter = nullptr;
};

Parts Build(View& layer);
WarpShopButton& BuildWarpButton(View& list);
BoostShopButton& BuildBoostButton(View& list);
GemsShopButton& BuildGemsButton(View& list);

} // namespace ShopView
} // namespace idlerig
