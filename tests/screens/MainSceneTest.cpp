// The main scene as a player meets it: the loading view, the cards in line order, and the
// navigation's screens (placeholders until built) opening and closing by taps.

#include "ScreenFixture.h"

#include "screens/loading/LoadingView.h"
#include "ui/NavigationSystem.h"

namespace idlerig::testing {
namespace {

class MainSceneTest : public ScreenTest {};

TEST_F(MainSceneTest, TheLoadingBarFillsInOneSecondAndTheCardsFollowTheLineOrder) {
    loop = std::make_unique<MainLoop>(std::make_shared<ManualClock>());
    screens = std::make_shared<WindowedScreens>(WindowedScreens::Settings{});
    GameAppSettings settings;
    settings.dataFolder = dataFolder;
    settings.configFile = std::filesystem::path(IDLERIG_SOURCE_DIR) / "config" / "idlerig.json";
    settings.baseAddress = server->BaseAddress();
    settings.fastSimulators = true;
    settings.screens = screens;
    app = std::make_unique<GameApp>(*loop, settings);
    app->Start();
    ASSERT_TRUE(PumpUntil([this] { return screens->Loading() != nullptr; }));
    Step(0.5);
    if (screens->Loading()) { // the data may be ready sooner than the bar
        EXPECT_NEAR(screens->Loading()->Progress(), 0.5, 0.05);
    }

    ASSERT_TRUE(PumpUntil([this] { return app->InMainScene() && Playground().MinerStatesConfigured(); }));
    Step(0.2);
    View& list = Ui().Get("MinersRoot");
    ASSERT_GE(list.ChildCount(), app->Generators().size());
    for (std::size_t i = 0; i < app->Generators().size(); ++i)
        EXPECT_EQ(list.Child(i).Name(), "Miner" + std::string(MinerTypeName(Line(i).GetMinerType())));
    // A new player owns the first line only: one face per card.
    EXPECT_TRUE(IsActive("MinerJunkcoin/ActiveStateObject"));
    EXPECT_FALSE(IsActive("MinerJunkcoin/InactiveStateObject"));
    EXPECT_FALSE(IsActive("MinerNEM/ActiveStateObject"));
    EXPECT_TRUE(IsActive("MinerNEM/InactiveStateObject"));
    EXPECT_EQ(TextOf("MinerJunkcoin/CoinName"), "Junkcoin");
}

TEST_F(MainSceneTest, APlaceholderScreenOpensThroughItsNavigationCallAndClosesByItsButton) {
    StartGame();
    Main().Navigation().ShowShopScreen();
    Step(0.5);
    EXPECT_TRUE(IsShown("ShopScreen"));
    EXPECT_EQ(TextOf("ShopScreen/Title"), "Shop");
    Tap("ShopScreen/PlaceholderOk");
    Step(0.5);
    EXPECT_FALSE(IsShown("ShopScreen"));
    EXPECT_TRUE(Main().Navigation().navigationStack.empty());
}

} // namespace
} // namespace idlerig::testing
