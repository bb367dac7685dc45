// The header, side panels, tap booster, bottom panel, menu and tutorial as drawn, on the phone
// shapes we support and a 3:4 tablet, in the states a player meets: auto exchange counting, the tap
// booster running and then cooling down, the menu with its badges, the tutorial's first step. Every
// label reads at 4.5 : 1 or better on the pixels behind it and fits its box on one line where it
// is meant to; the AUTO caption keeps clear of the toggle's knob. Frames are saved for people to
// look at (screenshots/ in the test's working folder).

#include "HudFixture.h"

#include "../ui/PixelProbe.h"
#include "screens/clickbooster/ClickBoosterPresenter.h"
#include "screens/menu/MenuButton.h"
#include "screens/menu/MenuScreenPresenter.h"
#include "ui/Display.h"

#include <sstream>

namespace idlerig::testing {
namespace {

struct Shape {
    const char* name;
    int width, height;
};
void PrintTo(const Shape& shape, std::ostream* out) {
    *out << shape.name;
}

class PlaygroundPanelsLookTest : public HudTest, public ::testing::WithParamInterface<Shape> {
protected:
    Vec2 Window() const {
        return {static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)};
    }
    test::Frame Draw(Display& display, const std::string& state) {
        display.GetRenderer().Clear(Color::Black());
        Ui().Draw(display.GetRenderer());
        std::filesystem::create_directories("screenshots");
        display.SaveScreenshot("screenshots/panels_" + state + "_" + GetParam().name + ".png");
        return test::Frame::Read(display.GetRenderer());
    }
    // Labels under the views named `roots` that read below 4.5 : 1 or overflow their box.
    std::string Faults(const test::Frame& frame, std::initializer_list<const char*> roots) const {
        std::ostringstream out;
        for (const char* root : roots) {
            std::vector<Text*> texts;
            test::VisibleTexts(*Find(root), texts);
            for (Text* t : texts) {
                const std::string name = t->GetView().Name() + " \"" + t->VisibleText() + "\"";
                const double ratio = test::TextContrast(frame, *t);
                if (ratio > 0 && ratio < 4.5)
                    out << name << " reads at " << ratio << "; ";
                const Vec2 size = t->Layout().size, box = t->GetView().Size();
                if (size.x > box.x + 2 || size.y > box.y + 2)
                    out << name << " overflows its box; ";
                const Rect window{0, 0, Ui().WindowSize().x, Ui().WindowSize().y};
                if (!Inside(t->GetView().WorldBounds(), window))
                    out << name << " leaves the screen; ";
            }
        }
        return out.str();
    }
    static bool Overlap(const Rect& a, const Rect& b) { return a.Intersect(b).w > 1 && a.Intersect(b).h > 1; }
    static bool Inside(const Rect& inner, const Rect& outer) {
        return inner.x >= outer.x - 1 && inner.y >= outer.y - 1 &&
               inner.x + inner.w <= outer.x + outer.w + 1 && inner.y + inner.h <= outer.y + outer.h + 1;
    }
};

TEST_P(PlaygroundPanelsLookTest, EveryLabelReadsInEveryStateOfThePanels) {
    auto display = Display::Open({GetParam().width, GetParam().height, "panels", true, false});
    ASSERT_TRUE(display);

    // The tutorial's first step, for a new player.
    StartGame(Window());
    Step(1.0);
    EXPECT_EQ(Faults(Draw(*display, "tutorial"), {"TutorScreen"}), "");

    // A returning player with a bot line, auto exchange on and the tap booster running.
    PlayerPrefsHelper::SaveTutorFinished();
    Line(0).SetAutomaticMiner(true);
    ComeBackLater(Window());
    Tap("AutoExchangeToggle");
    GiveUsd(Line(0).GetBotPrice() * 2.0);
    Tap("ClickBoosterButton");
    ASSERT_TRUE(PumpUntil([this] {
        return static_cast<ClickBoosterPresenter&>(*Main().parts.clickBooster).ActiveBooster().has_value();
    }));
    Step(1.0);
    const auto panels = {"HeaderRoot", "TopSidePanelRoot", "BottomSidePanelRoot", "ClickBoosterRoot",
                         "BottomPanelRoot"};
    EXPECT_EQ(Faults(Draw(*display, "running"), panels), "");
    for (const char* look : {"AutoExchangeOn", "AutoExchangeOff"})
        EXPECT_FALSE(Overlap(Find(std::string(look) + "Text")->WorldBounds(),
                             Find(std::string(look) + "Knob")->WorldBounds()))
            << look;
    const Rect quick = Find("ForgottenMinerButton")->WorldBounds();
    for (const char* other : {"AutoExchangeToggle", "SwitchBuyRigModifier"})
        EXPECT_FALSE(Overlap(quick, Find(other)->WorldBounds())) << "the quick-run button covers " << other;

    // The tap booster cooling down, and the menu with a badge.
    Step(16);
    EXPECT_EQ(Faults(Draw(*display, "cooldown"), panels), "");
    Tap("MenuButton");
    Step(0.6);
    static_cast<MenuScreenPresenter&>(*Main().parts.menuScreen).upgradesButton->SetButtonAccent();
    const test::Frame menu = Draw(*display, "menu");
    EXPECT_EQ(Faults(menu, {"MenuScreen"}), "");
    // An entry's picture stands out from the face around it in both looks (an upgrade affordable).
    for (const char* entry : {"BotsButton", "UpgradesButton", "ShopButton"}) {
        const Rect icon = Find(std::string("MenuScreen/") + entry + "Icon")->WorldBounds();
        const Vec2 middle = icon.Center(), beside{icon.x + 0.1F * icon.w, middle.y};
        EXPECT_GE(test::Contrast(menu.At(middle), menu.At(beside)), 3.0) << entry;
    }
    const Rect card = Find("MenuScreen/Content")->WorldBounds();
    for (const char* entry :
         {"ShopButton", "LeaderboardsButton", "ProofOfStakeButton", "MediationSettingsButton"}) {
        View* v = Find(std::string("MenuScreen/") + entry);
        if (v && v->ActiveInHierarchy()) {
            EXPECT_TRUE(card.Intersect(v->WorldBounds()) == v->WorldBounds())
                << entry << " leaves the menu's card";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PlaygroundPanelsLookTest,
                         ::testing::Values(Shape{"19_5x9", 562, 1218}, Shape{"16x9", 720, 1280},
                                           Shape{"20x9", 720, 1600}, Shape{"3x4", 900, 1200}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace idlerig::testing
