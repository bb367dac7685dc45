// The main scene as a player meets it: the loading view's bar, then the cards in line order.

#include "ScreenFixture.h"

#include "screens/loading/LoadingView.h"
#include "ui/NavigationSystem.h"

namespace idlerig::testing {
namespace {

class MainSceneTest : public ScreenTest {};

TEST_F(MainSceneTest, TheLoadingBarFillsInOneSecondAndTheCardsFollowTheLineOrder) {
    Launch();
    ASSERT_TRUE(PumpUntil([this] { return screens->Loading() != nullptr; }));
    Step(0.5);
    if (screens->Loading()) { // the data may be ready sooner than the bar
        EXPECT_NEAR(screens->Loading()->Progress(), 0.5, 0.05);
    }

    ASSERT_TRUE(PumpUntil([this] { return CardsShown(); }));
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

} // namespace
} // namespace idlerig::testing
