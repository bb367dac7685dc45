/*
 * Builds the bottom panel and the menu screen in code and stores the views in the fields of their
 * presenters, which use them from Start on. Small helpers make the repeated pieces: a picture, a
 * one-line text, a bar button and a menu tile. A placement lists anchor, pivot, position and size,
 * with y growing upwards, so negative offsets go down from a top anchor. The parts that depend on
 * player data start hidden, and the presenters show them later.
 */
#include "screens/menu/MenuViews.h"

#include "screens/common/Look.h"
#include "screens/menu/BottomPanelPresenter.h"
#include "screens/menu/MenuButton.h"
#include "screens/menu/MenuScreenPresenter.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/ScreenPresenter.h"
#include "ui/Text.h"
#include "ui/View.h"

#include <string>

namespace idlerig {

namespace {

using Look::Placement;

Image& Art(View& parent, const std::string& name, const Placement& at, Sprite sprite,
           Color tint = Color::White()) {
    View& v = parent.AddChild(name);
    v.Place(at.anchor, at.pivot, at.position, at.size);
    auto& image = v.AddComponent<Image>(std::move(sprite), tint);
    // Pictures lie on top of buttons; as a raycast target one would take the tap meant for the
    // button below it.
    image.raycastTarget = false;
    return image;
}

// Keeps the text on one line by letting its font shrink as far as minSize. It returns its
// argument, so it can wrap the call that creates the text.
Text& OneLine(Text& text, float minSize) {
    text.SetWrap(false);
    text.SetAutoSize(true, minSize);
    return text;
}

// A pill button of the bar: an icon over its caption.
View& BarButton(View& parent, const std::string& name, const Placement& at, const std::string& art,
                const std::string& caption, Look::ButtonKind kind) {
    View& v = Look::TextButton(parent, name, at, caption, kind, 40);
    // The label is found by the name that Look::TextButton gives it, the button's name plus
    // "Text". The result is used unchecked, so both places have to agree on that name.
    View& text = *v.FindChild(name + "Text");
    text.SetAnchors({0, 0}, {1, 0});
    text.SetPivot({0.5F, 0});
    // The anchors span the bottom edge, so the width is relative: a button 300 wide gets a label
    // of 276. The height of 52 is absolute.
    text.SetSizeDelta({-24, 52});
    text.SetAnchoredPosition({0, 14});
    // The icon fills the space above the label. On a button 190 high it is 110 high and starts 14
    // below the top, so it ends 66 above the bottom, which is where the label ends too (14 + 52).
    Art(v, name + "Icon", {{0.5F, 1}, {0.5F, 1}, {0, -14}, {at.size.y - 80, at.size.y - 80}},
        Sprites::Art(art));
    return v;
}

} // namespace

BottomPanelPresenter& MenuViews::BuildBottomPanel(View& root) {
    auto& p = root.AddComponent<BottomPanelPresenter>();
    View& bar = Look::Card(root, "BottomPanel", {{0.5F, 0}, {0.5F, 0}, {}, {0, 0}}, Look::Panel, 56);
    // Stretching replaces the zero size given at creation.
    bar.Stretch(12);
    // The bar's face lets taps through; its buttons catch their own.
    bar.GetComponent<Image>()->raycastTarget = false;

    View& menu = BarButton(bar, "MenuButton", {{0, 0.5F}, {0, 0.5F}, {24, 0}, {300, 190}}, "menu_bars",
                           "MENU", Look::ButtonKind::Secondary);
    p.menuButton = menu.GetComponent<Button>();
    p.badge = &Look::Badge(menu, "Badge", "!", 64);
    p.badge->SetActive(false);

    // The side-button group: hidden with the booster during the first tutorial.
    View& side = bar.AddChild("SideButtons");
    // Filling the bar lets the group's children anchor to the bar's edges, as the menu button
    // does, while one switch hides them together.
    side.Stretch();
    View& shop = BarButton(side, "ShopButton", {{1, 0.5F}, {1, 0.5F}, {-24, 0}, {300, 190}}, "menu_shop",
                           "SHOP", Look::ButtonKind::Gold);
    // The text button already brings an Animation, which is used unchecked here. The boost button
    // below is put together by hand and has to add its own.
    shop.GetComponent<Animation>()->AddClip(AnimationClip::Pulse("ShopBtnAnim", 0.03F, 1.6));
    p.shopButton = shop.GetComponent<Button>();
    View& booster = Look::TextButton(side, "BoosterButton", {{0.5F, 0}, {0.5F, 0}, {0, 14}, {300, 76}}, "",
                                     Look::ButtonKind::Secondary, 34);
    View& boosterCaption = *booster.FindChild("BoosterButtonText");
    boosterCaption.GetComponent<Text>()->SetText("x2 BOOST");
    p.boosterButton = booster.GetComponent<Button>();
    // Shares the button with the caption; UpdateBoosterCaption shows the caption only while this
    // text is hidden or empty.
    p.boosterDescText =
        &OneLine(Look::Label(booster, "BoosterDescText", {{0.5F, 0.5F}, {0.5F, 0.5F}, {}, {270, 64}}, "",
                             Look::Number(40, Look::Gold, TextAlign::Center)),
                 22);
    p.boosterCaption = boosterCaption.GetComponent<Text>();

    // The ad booster: a disc raised above the bar.
    View& boost = bar.AddChild("BoostButton");
    // The disc's centre lies 16 below the bar's top edge, so with a radius of 110 it rises 94
    // above the bar.
    boost.Place({0.5F, 1}, {0.5F, 0.5F}, {0, -16}, {220, 220});
    boost.AddComponent<Look::Depth>().shape = Sprites::Disc();
    p.boostBtnFace = &boost.AddComponent<Image>(Sprites::Disc(), Look::PanelRaised);
    p.boostBtnFace->preserveAspect = false;
    p.boostButton = &boost.AddComponent<Button>();
    boost.AddComponent<Animation>();
    // The ring is 236 wide on a disc of 220, so it stands out by 8 on each side.
    p.boostBtnBorder = &Art(boost, "BoostBtnBorder", {{0.5F, 0.5F}, {0.5F, 0.5F}, {}, {236, 236}},
                            Sprites::Ring(0.1F), BottomPanelPresenter::ReadyLogoColor);
    p.boostBtnLogo = &Art(boost, "BoostBtnLogo", {{0.5F, 0.5F}, {0.5F, 0.5F}, {0, 14}, {132, 132}},
                          Sprites::Art("rocket"));
    // The pivot is the card's centre and the anchor the disc's top edge, so half of its height of
    // 52 lies above that edge.
    View& free = Look::Card(boost, "BoostBtnFree", {{0.5F, 1}, {0.5F, 0.5F}, {0, 0}, {130, 52}},
                            BottomPanelPresenter::ReadyLogoColor, 26);
    free.GetComponent<Image>()->raycastTarget = false;
    OneLine(Look::Label(free, "BoostBtnFreeText", {{0.5F, 0.5F}, {0.5F, 0.5F}, {}, {116, 46}}, "FREE",
                        {34, Look::TextOnDark, Look::TitleFace, TextAlign::Center}),
            20);
    p.boostBtnFree = &free;
    View& timer = Look::Well(boost, "BoostBtnTimerText", {{0.5F, 0}, {0.5F, 0.5F}, {0, 14}, {170, 50}}, 25);
    // The text is added to the well's own view, so when the presenter hides the timer text the
    // well goes with it.
    p.boostBtnTimerText = &OneLine(timer.AddComponent<Text>(), 20);
    p.boostBtnTimerText->SetFontSize(36);
    p.boostBtnTimerText->SetFace(Look::NumberFace);
    return p;
}

namespace {

MenuButton& Entry(View& grid, const std::string& name, int index, const std::string& art,
                  const std::string& title) {
    constexpr Vec2 Tile{430, 236};
    constexpr float Gap = 30;
    const int column = index % 2, row = index / 2;
    // Columns are centred on the grid's middle: (430 + 30) / 2 puts them at -230 and 230, which
    // leaves the gap of 30 between tiles. Rows are 266 apart, so index 5 is column 1 of row 2, at
    // x 230 and y -532.
    const float x = (column == 0 ? -1.F : 1.F) * (Tile.x + Gap) / 2;
    const float y = -(static_cast<float>(row) * (Tile.y + Gap));
    View& v = grid.AddChild(name);
    v.Place({0.5F, 1}, {0.5F, 1}, {x, y}, Tile);
    auto& entry = v.AddComponent<MenuButton>();
    entry.group = &v.AddComponent<CanvasGroup>();
    auto& depth = v.AddComponent<Look::Depth>();
    depth.shape = Sprites::Rounded(44);
    depth.shadowOffset = 9;
    entry.buttonImage = &v.AddComponent<Image>(Sprites::Rounded(44), Look::PanelRaised);
    entry.buttonImage->preserveAspect = false;
    entry.accentColor = Look::Accent;
    entry.regularColor = Look::PanelRaised;
    entry.button = &v.AddComponent<Button>();
    // Plate and icon share a centre 86 below the tile's top (14 + 72 and 22 + 64), so a rim of 8
    // shows round the icon. The plate is added first to lie beneath it.
    entry.iconPlate = &Art(v, name + "IconPlate", {{0.5F, 1}, {0.5F, 1}, {0, -14}, {144, 144}},
                           Sprites::Disc(), MenuButton::AccentTitleColor)
                           .GetView();
    // Hidden to match the regular face set above and the button's initial _accent of false.
    entry.iconPlate->SetActive(false);
    Art(v, name + "Icon", {{0.5F, 1}, {0.5F, 1}, {0, -22}, {128, 128}}, Sprites::Art(art));
    entry.title = &OneLine(Look::Label(v, name + "Title", {{0.5F, 0}, {0.5F, 0}, {0, 18}, {400, 62}}, title,
                                       {44, Color::White(), Look::TitleFace, TextAlign::Center}),
                           26);
    entry.badge = &Look::Badge(v, name + "Badge", "!", 64);
    entry.badge->SetActive(false);
    return entry;
}

} // namespace

MenuScreenPresenter& MenuViews::BuildMenuScreen(View& screensLayer) {
    Look::ScreenParts parts = Look::Screen(screensLayer, "MenuScreen", "MENU", {1000, 1580});
    // The presenter goes on the screen's root because its Construct looks for the CanvasGroup and
    // the ScreenPresenter on its own view.
    auto& p = parts.root->AddComponent<MenuScreenPresenter>();
    p.cancelButton = parts.header.close;
    View& grid = parts.card->AddChild("MenuEntries");
    grid.SetAnchors({0, 1}, {1, 1});
    grid.SetPivot({0.5F, 1});
    // Nine entries take five rows: 5 * 236 + 4 * 30 = 1300, which fits in 1340. Another row would
    // need 1566.
    grid.SetSizeDelta({0, 1340});
    grid.SetAnchoredPosition({0, -210});
    // The number passed to each entry alone decides its place in the grid, so it must be unique.
    p.shopButton = &Entry(grid, "ShopButton", 0, "menu_shop", "Shop");
    p.supportButton = &Entry(grid, "SupportButton", 1, "menu_support", "Support");
    p.exchangeButton = &Entry(grid, "ExchangeButton", 2, "menu_exchange", "Exchange");
    p.whaleInvestorsButton = &Entry(grid, "WhaleInvestorsButton", 3, "menu_investors", "Investors");
    p.botsButton = &Entry(grid, "BotsButton", 4, "menu_bots", "Bots");
    p.upgradesButton = &Entry(grid, "UpgradesButton", 5, "menu_upgrades", "Upgrades");
    p.leaderboardsButton = &Entry(grid, "LeaderboardsButton", 6, "menu_leaderboards", "Leaderboards");
    p.proofOfStakeButton = &Entry(grid, "ProofOfStakeButton", 7, "menu_proof_of_stake", "Proof of Stake");
    p.mediationSettingsButton = &Entry(grid, "MediationSettingsButton", 8, "menu_settings", "Ads debugger");
    // The last entry alone on its row sits in the middle.
    p.mediationSettingsButton->GetView().SetAnchoredPosition(
        {0, p.mediationSettingsButton->GetView().AnchoredPosition().y});
    return p;
}

} // namespace idlerig
