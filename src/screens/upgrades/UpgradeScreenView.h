#pragma once
// The upgrades screen's views: a screen of the navigation named "UpgradeScreen" (title "Upgrades",
// close button "CloseButton") whose card holds a scrolling list ("UpgradeList") of offers, and the
// offer template. An offer is a row named "UpgradeButton" + its line's MinerType name
// ("UpgradeButtonNEM"): the line's coin, the step's name ("UpgradeName") over the announced
// profit ("UpgradeDescription"), the price in USD ("UpgradePrice" over "UpgradePriceDescription")
// and the buy button "BuyUpgradeButton" with its own opacity group.

#include <string>

namespace idlerig {

class ScreenPresenter;
class UpgradeButton;
class UpgradeScreenPresenter;
class View;

namespace UpgradeScreenView {

struct Parts {
    View* root = nullptr;
    ScreenPresenter* screen = nullptr;
    UpgradeScreenPresenter* presenter = nullptr;
    View* list = nullptr; // the offers' parent (the scrolling content)
};

Parts Build(View& layer);
// One offer under `list`, named `name`.
UpgradeButton& BuildButton(View& list, const std::string& name);

} // namespace UpgradeScreenView
} // namespace idlerig
