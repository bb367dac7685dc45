// The main screen as drawn, on the phone shapes we support (16:9, 19.5:9, 20:9) and a 3:4 tablet:
// its parts stay inside the safe area without overlapping, and every label reads at 4.5 : 1 or
// better on the pixels behind it. The frames are saved for people to look at (screenshots/ in the
// test's working folder).

#include "ScreenFixture.h"

#include "../ui/PixelProbe.h"
#include "persistence/PlayerPrefsHelper.h"
#include "screens/main/MainSceneLayout.h"
#include "ui/CanvasGroup.h"
#include "ui/Display.h"
#include "ui/RectMask.h"

#include <sstream>

namespace idlerig::testing {
namespace {

struct Shape {
    const char* name;
    int width, height;
};
// Printed by name: the default printer shows the bytes of the pointers inside.
void PrintTo(const Shape& value, std::ostream* out) {
    *out << value.name;
}

class ScreenLookTest : public ScreenTest, public ::testing::WithParamInterface<Shape> {
protected:
    test::Frame Draw(Display& display, const std::string& file) {
        display.GetRenderer().Clear(Color::Black());
        Ui().Draw(display.GetRenderer());
        std::filesystem::create_directories("screenshots");
        display.SaveScreenshot("screenshots/" + file);
        return test::Frame::Read(display.GetRenderer());
    }
    // Labels under `root` that read below 4.5 : 1, as "name "text" ratio; ".
    std::string LowContrastTexts(View& root, const test::Frame& frame) const {
        std::vector<Text*> texts;
        test::VisibleTexts(root, texts);
        std::ostringstream out;
        const Vec2 window = Ui().WindowSize();
        for (Text* t : texts) {
            const Rect b = t->GetView().WorldBounds();
            if (b.x < 0 || b.x + b.w > window.x || b.y < 0 || b.y + b.h > window.y || Covered(*t))
                continue;
            const double ratio = test::TextContrast(frame, *t);
            if (ratio > 0 && ratio < 4.5)
                out << t->GetView().Parent()->Name() << "/" << t->GetView().Name() << " \""
                    << t->VisibleText() << "\" " << ratio << "; ";
        }
        return out.str();
    }
    // Under something drawn later (a view not holding the label takes the tap at its centre or a
    // corner), or outside a mask that clips it (a card scrolled partly out of the list).
    bool Covered(const Text& t) const {
        const Rect b = t.GetView().WorldBounds();
        for (const View* v = t.GetView().Parent(); v; v = v->Parent())
            if (v->GetComponent<RectMask>() && !Inside(b, v->WorldBounds()))
                return true;
        for (Vec2 p : {b.Center(), Vec2{b.x + 2, b.y + 2}, Vec2{b.x + b.w - 2, b.y + b.h - 2},
                       Vec2{b.x + 2, b.y + b.h - 2}, Vec2{b.x + b.w - 2, b.y + 2}}) {
            const View* hit = Ui().Raycast(p);
            bool holds = false;
            for (const View* v = &t.GetView(); v && !holds; v = v->Parent())
                holds = v == hit;
            if (!holds && hit != nullptr && !IsInsideScrollContent(*hit, t))
                return true;
        }
        return false;
    }
    static bool IsInsideScrollContent(const View& hit, const Text& t) {
        // A label on a card takes no taps itself; the card's face under it does.
        for (const View* v = &t.GetView(); v; v = v->Parent())
            if (v->Name().rfind("Miner", 0) == 0)
                for (const View* h = &hit; h; h = h->Parent())
                    if (h == v)
                        return true;
        return false;
    }
    static bool Inside(const Rect& inner, const Rect& outer) {
        const float e = 1.5f;
        return inner.x >= outer.x - e && inner.y >= outer.y - e &&
               inner.x + inner.w <= outer.x + outer.w + e && inner.y + inner.h <= outer.y + outer.h + e;
    }
    static bool Overlap(const Rect& a, const Rect& b) { return a.Intersect(b).w > 1 && a.Intersect(b).h > 1; }
};

TEST_P(ScreenLookTest, TheMainScreenHoldsInsideTheSafeAreaAndEveryLabelReads) {
    const Shape shape = GetParam();
    auto display = Display::Open({shape.width, shape.height, "look", true, false});
    ASSERT_TRUE(display);
    StartGame({static_cast<float>(shape.width), static_cast<float>(shape.height)});
    PlayerPrefsHelper::SaveTutorFinished();
    RestartGame({static_cast<float>(shape.width), static_cast<float>(shape.height)}); // past the tutorial
    PutAwayTheHouseAd();
    GiveUsd(LargeNumber(0.05));
    Tap("MinerNEM/InactiveButton");
    Step(1.5);
    const auto& layout = Main().Layout();
    const Rect safe = Ui().SafeArea();
    for (View* part : {layout.header, layout.topSidePanel, layout.bottomSidePanel, layout.clickBooster,
                       layout.bottomPanel, layout.playground})
        EXPECT_TRUE(Inside(part->WorldBounds(), safe)) << part->Name() << " leaves the safe area";
    EXPECT_FALSE(Overlap(layout.header->WorldBounds(), layout.playground->WorldBounds()));
    EXPECT_FALSE(Overlap(layout.bottomPanel->WorldBounds(), layout.playground->WorldBounds()));
    EXPECT_FALSE(Overlap(layout.topSidePanel->WorldBounds(), layout.bottomSidePanel->WorldBounds()));
    // The first card fits the list's width.
    EXPECT_TRUE(Inside(Find("MinerJunkcoin")->WorldBounds(), layout.minersScroll->WorldBounds()));

    const auto frame = Draw(*display, std::string("main_") + shape.name + ".png");
    EXPECT_EQ(LowContrastTexts(*layout.mainScreen, frame), "");
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenLookTest,
                         ::testing::Values(Shape{"19_5x9", 562, 1218}, Shape{"16x9", 720, 1280},
                                           Shape{"20x9", 720, 1600}, Shape{"3x4", 900, 1200}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace idlerig::testing
