/*
 * Builds the views of the upgrades screen and of its rows. Build makes the screen frame, its
 * presenter and an empty scrolling list; BuildButton adds one row to a list and hands the row's
 * views to its UpgradeButton. A new row has no name, price or coin picture until the offer is
 * constructed and configured.
 */
#include "screens/upgrades/UpgradeScreenView.h"

#include "screens/common/Look.h"
#include "screens/common/ScrollList.h"
#include "screens/upgrades/UpgradeButton.h"
#include "screens/upgrades/UpgradeScreenPresenter.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/View.h"

namespace idlerig::UpgradeScreenView {

namespace {
using Look::Placement;
constexpr float RowHeight = 250;

// Takes y as a distance down from the top edge and negates it: (206, 46) is placed at {206, -46}.
Placement TopLeft(float x, float y, Vec2 size) {
    return {{0, 1}, {0, 1}, {x, -y}, size};
}
} // namespace

Parts Build(View& layer) {
    Look::ScreenParts screen = Look::Screen(layer, "UpgradeScreen", "Upgrades", {1065, 0});
    Parts parts;
    parts.root = screen.root;
    parts.screen = screen.presenter;
    // Sits on the screen's root because its Construct looks for the ScreenPresenter on its own
    // view.
    parts.presenter = &screen.root->AddComponent<UpgradeScreenPresenter>();
    parts.presenter->cancelButton = screen.header.close;
    parts.list = &ScrollList::Build(*screen.card, "UpgradeList", 190, 30);
    return parts;
}

UpgradeButton& BuildButton(View& list, const std::string& name) {
    View& row = Look::Card(list, name, {{0.5f, 1}, {0.5f, 1}, {}, {1005, RowHeight}}, Look::PanelRaised, 40);
    row.GetComponent<Image>()->raycastTarget = false;
    auto& offer = row.AddComponent<UpgradeButton>();

    View& coinFrame = row.AddChild("CoinFrame");
    coinFrame.Place({0, 0.5f}, {0, 0.5f}, {30, 0}, {150, 150});
    coinFrame.AddComponent<Image>(Sprites::Disc(), Look::Background).raycastTarget = false;
    View& coin = coinFrame.AddChild("CoinIcon");
    coin.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {}, {126, 126});
    offer.coinIcon = &coin.AddComponent<Image>();
    offer.coinIcon->raycastTarget = false;

    offer.upgradeName = &Look::Label(row, "UpgradeName", TopLeft(206, 46, {300, 76}), "", Look::Name());
    offer.upgradeName->SetFontSize(56);
    offer.upgradeName->SetWrap(false);
    // With wrapping off, a long name has to shrink to fit its 300-wide box on one line.
    offer.upgradeName->SetAutoSize(true, 30);
    offer.upgradeDescription = &Look::Label(row, "UpgradeDescription", TopLeft(206, 128, {300, 76}), "",
                                            {34, Look::Accent, Look::TitleFace, TextAlign::Left});
    offer.upgradeDescription->SetAutoSize(true, 24);

    // Measured from the row's right edge: the buy button covers 30 to 260, so a price ending at
    // 286 leaves a gap of 26.
    auto price = Look::Amount(row, "UpgradePrice", {{1, 0.5f}, {1, 0.5f}, {-286, 22}, {200, 80}},
                              Look::Number(64, Look::Gold, TextAlign::Right), 32);
    offer.upgradePrice = price.number;
    offer.upgradePriceDescription = price.unit;

    View& buy =
        Look::TextButton(row, "BuyUpgradeButton", {{1, 0.5f}, {1, 0.5f}, {-30, 0}, {230, 150}}, "BUY");
    offer.buyButton = buy.GetComponent<Button>();
    // The group is on the button's own view, so half opacity dims the button and leaves the rest
    // of the row as it is.
    offer.buyButtonGroup = &buy.AddComponent<CanvasGroup>();
    return offer;
}

} // namespace idlerig::UpgradeScreenView
