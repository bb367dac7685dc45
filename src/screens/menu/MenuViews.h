#pragma once
// The views of the bottom panel and of the menu, with their presenters.
//   Bottom panel (BottomPanelRoot): MenuButton (with its Badge) at the left, the ad booster
//     (BoostButton: a raised disc with its border, logo, "FREE" label and timer) in the middle,
//     and the side-button group (SideButtons: BoosterButton with BoosterDescText under the disc,
//     ShopButton at the right).
//   Menu (MenuScreen, a screen of the navigation): a card titled "MENU" with its CloseButton and
//     a grid of entries in the order they appear: ShopButton, SupportButton, ExchangeButton,
//     WhaleInvestorsButton, BotsButton, UpgradesButton, LeaderboardsButton, ProofOfStakeButton,
//     MediationSettingsButton; each entry has its "...Title" and "...Badge".

namespace idlerig {

class BottomPanelPresenter;
class MenuScreenPresenter;
class View;

namespace MenuViews {
BottomPanelPresenter& BuildBottomPanel(View& root);
MenuScreenPresenter& BuildMenuScreen(View& screensLayer);
} // namespace MenuViews

} // namespace idlerig
