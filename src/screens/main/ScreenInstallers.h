#pragma once
// Every screen folder's install function, in the order the main scene calls them (see
// MainSceneBuilder.h for what an installer does). The screens and popups of the navigation come
// first, in NavigationSystem's field order, so their views keep that order in the screens layer;
// the playground's panels and the tutorial follow. Until a folder is built its installer puts a
// placeholder in its place.

namespace idlerig {

class MainSceneBuilder;
struct LoadingSceneParts;

// Screens and popups of the navigation, in this order.
void InstallWelcomeBackPopup(MainSceneBuilder& builder);  // welcomeback/
void InstallMenuScreen(MainSceneBuilder& builder);        // menu/
void InstallUpgradeScreen(MainSceneBuilder& builder);     // upgrades/
void InstallBotsScreen(MainSceneBuilder& builder);        // bots/
void InstallInvestorsScreen(MainSceneBuilder& builder);   // investors/
void InstallExchangePopup(MainSceneBuilder& builder);     // exchange/
void InstallSupportPopup(MainSceneBuilder& builder);      // support/
void InstallShopScreen(MainSceneBuilder& builder);        // shop/
void InstallContestScreen(MainSceneBuilder& builder);     // contest/
void InstallLeaderboardScreen(MainSceneBuilder& builder); // leaderboard/
void InstallRewardPopup(MainSceneBuilder& builder);       // welcomeback/
void InstallCustomAdPopup(MainSceneBuilder& builder);     // housead/

// The playground and its panels.
void InstallPlayground(MainSceneBuilder& builder);   // playground/ (with miner/)
void InstallHeader(MainSceneBuilder& builder);       // header/ (header and both side panels)
void InstallClickBooster(MainSceneBuilder& builder); // clickbooster/
void InstallBottomPanel(MainSceneBuilder& builder);  // menu/
void InstallTutorial(MainSceneBuilder& builder);     // tutorial/

// The loading scene's start-up popups (no internet, forced update, no access).
void InstallStartupPopups(LoadingSceneParts& parts); // support/

} // namespace idlerig
