// The look kit's placeholder screen: it names the screen it stands for, opens through the same
// navigation call as the real screen would and closes with its button. Depth under an opaque face
// draws only around the face's middle and gives the pixels of a depth drawn whole.

#include "engine/Clock.h"
#include "engine/MainLoop.h"
#include "screens/common/Look.h"
#include "screens/common/ViewPath.h"
#include "ui/CanvasGroup.h"
#include "ui/Display.h"
#include "ui/Image.h"
#include "ui/NavigationSystem.h"
#include "ui/RectMask.h"
#include "ui/Renderer.h"
#include "ui/ScreenPresenter.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

// A depth drawn whole: the shadow, then the rim, each over the face's full rectangle.
class WholeDepth : public Component {
public:
    Sprite shape;
    float shadowOffset = 12;
    float rim = 5;
    float shadowAlpha = 0.55f;
    void Draw(const DrawContext& ctx) override {
        auto* image = GetView().GetComponent<Image>();
        const Color face = image ? image->color : Look::Panel;
        if (face.a <= 0.001f)
            return;
        const Rect r = GetView().LocalRect();
        const float alpha = ctx.alpha * face.a;
        ctx.renderer->DrawSprite(shape, {r.x, r.y - shadowOffset, r.w, r.h}, ctx.world,
                                 Color{0, 0.02f, 0.03f, shadowAlpha * alpha});
        const Color lighter{face.r + (1 - face.r) * 0.28f, face.g + (1 - face.g) * 0.28f,
                            face.b + (1 - face.b) * 0.28f, alpha};
        if (rim > 0)
            ctx.renderer->DrawSprite(shape, {r.x, r.y + rim, r.w, r.h}, ctx.world, lighter);
    }
};

// Cards of many kinds as the screens have them: opaque and translucent faces, fractional places,
// a pulsing (scaled) one, one in a clipping list, one under a fading group, a small one whose
// corners meet, a disc and a card whose depth has no rim.
template <typename DepthKind> std::vector<std::uint32_t> DrawCards() {
    MainLoop loop(std::make_shared<ManualClock>());
    UiScene scene(loop);
    scene.SetWindowSize({562, 1218});
    View& list = scene.Root().AddChild("List");
    list.Place({0.5f, 0}, {0.5f, 0}, {0, 80}, {900, 500});
    list.AddComponent<RectMask>();
    View& fading = scene.Root().AddChild("Fading");
    fading.Stretch();
    fading.AddComponent<CanvasGroup>().alpha = 0.6f;
    struct Card {
        View* parent;
        Vec2 position, size;
        Color fill;
        float radius, rim, displayScale;
        bool disc;
    };
    const Card cards[] = {
        {&scene.Root(), {40.3f, 1900.7f}, {980, 300}, Look::Panel, 44, 5, 1, false},
        {&scene.Root(), {61.5f, 1500.25f}, {340, 304}, Look::Accent, 44, 5, 1, false},
        {&scene.Root(), {500.8f, 1480}, {250, 250}, Look::PanelRaised, 40, 5, 1.07f, false},
        {&scene.Root(), {150, 1200.5f}, {700, 180}, Look::Gold.WithAlpha(0.7f), 44, 5, 1, false},
        {&scene.Root(), {820, 1150}, {70, 60}, Look::Pink, 44, 5, 1, false},
        {&scene.Root(), {120, 900}, {300, 124}, Look::PanelRaised, 62, 0, 1, false},
        {&scene.Root(), {600, 880}, {200, 200}, Look::Blue, 0, 5, 1, true},
        {&list, {-60, -90}, {500, 260}, Look::Panel, 44, 5, 1, false},
        {&fading, {200, 600}, {640, 220}, Look::Accent, 44, 5, 1, false},
    };
    for (const Card& c : cards) {
        View& v = c.parent->AddChild("Card");
        v.Place({0, 0}, {0, 0}, c.position, c.size);
        v.SetDisplayScale(c.displayScale);
        auto& depth = v.AddComponent<DepthKind>();
        depth.shape = c.disc ? Sprites::Disc() : Sprites::Rounded(c.radius);
        depth.rim = c.rim;
        v.AddComponent<Image>(depth.shape, c.fill).preserveAspect = false;
    }
    loop.StepFrames(2, 1.0 / 60);
    auto display = Display::Open({562, 1218, "depth", true, false});
    EXPECT_TRUE(display);
    if (!display)
        return {};
    display->GetRenderer().Clear(Look::Background);
    scene.Draw(display->GetRenderer());
    std::vector<std::uint32_t> pixels;
    EXPECT_TRUE(display->GetRenderer().ReadPixels(pixels));
    return pixels;
}

TEST(LookKitTest, DepthDrawnAroundAnOpaqueFaceGivesThePixelsOfADepthDrawnWhole) {
    const auto whole = DrawCards<WholeDepth>();
    const auto around = DrawCards<Look::Depth>();
    ASSERT_EQ(whole.size(), around.size());
    std::size_t differ = 0, first = 0, shaded = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (whole[i] != around[i] && differ++ == 0)
            first = i;
        shaded += whole[i] != whole[0];
    }
    EXPECT_EQ(differ, 0u) << "first at (" << first % 562 << ", " << first / 562 << ")";
    EXPECT_GT(shaded, whole.size() / 4); // the cards are there
}

} // namespace
} // namespace idlerig
