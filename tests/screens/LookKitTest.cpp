// The look kit's placeholder screen: it names the screen it stands for, opens through the same
// navigation call as the real screen would and closes with its button.

#include "engine/Clock.h"
#include "engine/MainLoop.h"
#include "screens/common/Look.h"
#include "screens/common/ViewPath.h"
#include "ui/NavigationSystem.h"
#include "ui/ScreenPresenter.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <gtest/gtest.h>

namespace idlerig {
namespace {

TEST(LookKitTest, APlaceholderScreenNamesItsScreenOpensThroughTheNavigationAndClosesByItsButton) {
    MainLoop loop(std::make_shared<ManualClock>());
    UiScene scene(loop);
    NavigationSystem navigation;
    navigation.shopScreen = &Look::PlaceholderScreen(scene.Root(), "ShopScreen", "Shop");
    loop.StepFrames(2, 1.0 / 60);
    EXPECT_FALSE(navigation.shopScreen->IsShown());

    navigation.ShowShopScreen();
    loop.StepFrames(30, 1.0 / 60); // the show animation
    EXPECT_TRUE(navigation.shopScreen->IsShown());
    EXPECT_EQ(ViewPath::Find(scene, "ShopScreen/Title")->GetComponent<Text>()->GetText(), "Shop");
    EXPECT_NE(
        ViewPath::Find(scene, "ShopScreen/PlaceholderText")->GetComponent<Text>()->GetText().find("Shop"),
        std::string::npos);

    EXPECT_TRUE(ViewPath::Tap(scene, "ShopScreen/PlaceholderOk"));
    loop.StepFrames(30, 1.0 / 60); // the hide animation
    EXPECT_FALSE(navigation.shopScreen->IsShown());
    EXPECT_TRUE(navigation.navigationStack.empty());
}

} // namespace
} // namespace idlerig
