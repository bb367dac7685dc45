#include "engine/Clock.h"
#include "engine/MainLoop.h"
#include "ui/CanvasGroup.h"
#include "ui/Display.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/UiScene.h"
#include "ui/View.h"

#include <gtest/gtest.h>

namespace idlerig {
namespace {

TEST(ViewTree, Smoke) {
    MainLoop loop(std::make_shared<ManualClock>());
    UiScene scene(loop);
    auto& bg = scene.Root().AddChild("bg");
    bg.Stretch();
    bg.AddComponent<Image>(nullptr, Color::Hex(0x003a3f));
    auto& card = scene.Root().AddChild("card");
    card.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 400});
    card.AddComponent<Image>(Sprites::Rounded(40), Color::Hex(0x0df8f5));
    auto& label = card.AddChild("label");
    label.Stretch(20);
    auto& t = label.AddComponent<Text>("Hello <b>rig</b> <color=#ff00e6>pink</color> world of mining text wrapping");
    t.SetColor(Color::Hex(0x002126));
    auto display = Display::Open({});
    ASSERT_TRUE(display);
    loop.StepFrame(1.0 / 60);
    display->GetRenderer().Clear(Color::Black());
    scene.Draw(display->GetRenderer());
    EXPECT_TRUE(display->SaveScreenshot("/tmp/ui_smoke.png"));
}

} // namespace
} // namespace idlerig
