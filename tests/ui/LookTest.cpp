// The look of the core widgets, measured on the pixels of frames drawn off-screen.

#include "FakeMinerManager.h"
#include "PixelProbe.h"
#include "UiTestFixture.h"

#include "services/SimulatedStore.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/ColorManager.h"
#include "ui/Display.h"
#include "ui/Gallery.h"
#include "ui/Image.h"
#include "ui/InfoPopupPresenter.h"
#include "ui/InfoPopupView.h"
#include "ui/LineChart.h"
#include "ui/MinerProgressHelper.h"
#include "ui/PurchaseDialogView.h"
#include "ui/RectMask.h"
#include "ui/ScreenPresenter.h"
#include "ui/ScrollView.h"
#include "ui/TestModeViewer.h"
#include "ui/ViewBuilder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace idlerig {
namespace {

// Adds an off-screen display to the UI fixture, with helpers that turn a drawn frame into
// contrast, colour and coverage checks.
class Look : public UiTest {
protected:
    // Open returns null when it finds no usable font. A constructor cannot stop a test with
    // ASSERT_TRUE, so the tests that need the display check it first.
    Look() : display(Display::Open({562, 1218, "look", true, false})) {}
    // Clearing first keeps an earlier frame's pixels out of the measurement. The scene is drawn as
    // it stands, so step it beforehand when layout or animation has to settle.
    test::Frame Draw() {
        display->GetRenderer().Clear(Color::Black());
        scene.Draw(display->GetRenderer());
        return test::Frame::Read(display->GetRenderer());
    }
    // Returns the name, text and ratio of each label below 4.5, or an empty string when there are
    // none. Comparing that with "" makes one failure list all the poor labels of a page together.
    std::string LowContrastTexts(View& root, const test::Frame& frame) {
        std::vector<Text*> texts;
        test::VisibleTexts(root, texts);
        std::ostringstream out;
        for (Text* t : texts) {
            const Rect b = t->GetView().WorldBounds();
            if (b.x < 0 || b.x + b.w > 562 || b.y < 0 || b.y + b.h > 1218 || Covered(*t))
                continue; // out of the window, or under something drawn later (not meant to be read)
            const double ratio = test::TextContrast(frame, *t);
            // A ratio of zero or less is not reported as low contrast.
            if (ratio > 0 && ratio < 4.5)
                out << t->GetView().Name() << " \"" << t->VisibleText() << "\" " << ratio << "; ";
        }
        return out.str();
    }
    // Whether something not holding the label takes a tap at its centre or its corners.
    bool Covered(const Text& t) const {
        const Rect b = t.GetView().WorldBounds();
        // Points lie two pixels inside the edges so that they hit the label's own area and not its
        // neighbour's. A point where the raycast finds nothing says nothing about cover and is
        // passed over.
        for (Vec2 p : {b.Center(), Vec2{b.x + 2, b.y + 2}, Vec2{b.x + b.w - 2, b.y + b.h - 2}}) {
            const View* hit = scene.Raycast(p);
            if (!hit)
                continue;
            // Climbs from the label to the root. A hit on the label or one of its ancestors, such
            // as the button around a caption, does not cover it; a hit on any other view does.
            bool holds = false;
            for (const View* v = &t.GetView(); v && !holds; v = v->Parent())
                holds = v == hit;
            if (!holds)
                return true;
        }
        return false;
    }
    // Packs a colour as 0xRRGGBB for comparison with frame pixels. Clamping comes first because
    // converting a negative value to unsigned would wrap; a channel of 0.5 gives 127.5, which
    // rounds to 128.
    static std::uint32_t Rgb(Color c) {
        auto byte = [](float v) {
            return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
        };
        return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
    }
    // Compares channel by channel and ignores bits above the lowest 24. With the default tolerance
    // 0xFF2266 matches 0xF92266, which is 6 away in red, but not 0xF82266.
    static bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 6) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
                tolerance)
                return false;
        return true;
    }
    std::unique_ptr<Display> display;
};

// Every label of the gallery's pages (the widgets, the line cards, the chart) and of every kind of the
// information popup reads at 4.5 : 1 or better against what is drawn behind it.
TEST_F(Look, EveryLabelReadsAtLeastFourAndAHalfToOne) {
    ASSERT_TRUE(display);
    Gallery gallery(scene, {});
    for (std::size_t page = 0; page < gallery.PageCount(); ++page) {
        gallery.ShowPage(page);
        // Gives the page's animations time to move on before its pixels are measured.
        StepSeconds(1);
        const test::Frame frame = Draw();
        // Finding the popup is not enough, since it can be in the scene while transparent. When it
        // is practically opaque only its own labels are measured, because those behind it are not
        // meant to be read.
        View* popup = scene.Find("InfoPopup");
        const bool popupShown = popup && popup->GetComponent<CanvasGroup>()->alpha >= 0.99f;
        View& checked = popupShown ? *popup : scene.Root();
        EXPECT_EQ(LowContrastTexts(checked, frame), "") << gallery.PageName(page);
    }
}

// Covers two failures: with no font at all, opening the display fails and logs an error; with only
// a fallback font it succeeds, but the log names the missing face.
TEST_F(Look, MissingFontsAreAClearErrorAndNeverBlankLabels) {
    test::TempFolderForFonts empty;
    display.reset();
    setenv("IDLERIG_FONT_DIR", empty.Path().c_str(), 1);
    // The font registry is shared by the whole process and may already hold fonts found by earlier
    // tests. Resetting it makes the next Open search the folder just set.
    Fonts::Instance().Reset();
    EXPECT_EQ(Display::Open({562, 1218, "look", true, false}), nullptr);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("E ") && l.find("no font") != std::string::npos &&
               l.find("fonts-quicksand") != std::string::npos;
    }));

    // Only DejaVu there: the missing display face is named, and labels are drawn with DejaVu.
    lines.clear();
    std::filesystem::create_symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                    empty.Path() / "DejaVuSans.ttf");
    // The folder's contents have changed since the last search, so the registry is reset again
    // before the display is reopened.
    Fonts::Instance().Reset();
    display = Display::Open({562, 1218, "look", true, false});
    ASSERT_TRUE(display);
    View& label = Child(scene.Root(), "Label", {900, 200});
    label.AddComponent<Text>("Still readable").SetFontSize(90);
    const test::Frame frame = Draw();
    EXPECT_GT(test::TextContrast(frame, *label.GetComponent<Text>()), 4.5);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("E ") && l.find("Quicksand-Medium.ttf") != std::string::npos;
    }));
    // The environment variable and the registry outlive this test. Undoing both lets later tests
    // find the normal fonts again.
    unsetenv("IDLERIG_FONT_DIR");
    Fonts::Instance().Reset();
}

// Checks two ways of showing progress on the same kind of track: a helper that is given the
// progress, and an image whose fill is cut horizontally. Both must obey the same limits.
TEST_F(Look, ProgressFillsStayInsideTheirRoundedTrack) {
    ASSERT_TRUE(display);
    const Color behind = ColorManager::GetDarkColor(), track = Color::Hex(0x8fc2c7),
                fill = Color::Hex(0xff2266);
    scene.Root().AddComponent<Image>(nullptr, behind);
    View& slide = ViewBuilder::ProgressTrack(
        scene.Root(), "Slide", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {800, 100}}, track, fill, behind);
    auto& progress = slide.FindChild("SlideFill")->AddComponent<MinerProgressHelper>();
    View& cut = ViewBuilder::ProgressTrack(
        scene.Root(), "Cut", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -300}, {800, 100}}, track, fill, behind);
    auto& cutFill = *cut.FindChild("CutFill")->GetComponent<Image>();
    cutFill.fillMethod = FillMethod::Horizontal;
    Step();
    // Counts fill-coloured pixels in an upright slice of the view, given as fractions of its
    // width. The wide tolerance of 40 admits blended pixels but not the track, whose red alone is
    // 0xFF - 0x8F = 112 away.
    auto fillPixels = [&](const test::Frame& f, const View& v, float from, float to) {
        const Rect b = v.WorldBounds();
        int n = 0;
        f.ForEach({b.x + b.w * from, b.y, b.w * (to - from), b.h},
                  [&](std::uint32_t px, Vec2) { n += Near(px & 0xFFFFFF, Rgb(fill), 40) ? 1 : 0; });
        return n;
    };
    // On a track 800 units wide, 0.002 is 1.6 units, little enough that it must be drawn as
    // nothing.
    for (float amount : {0.f, 0.002f}) { // nothing at 0 %, not even a sliver at the edge
        progress.Progress(amount);
        cutFill.fillAmount = amount;
        Step();
        const test::Frame f = Draw();
        EXPECT_EQ(fillPixels(f, slide, 0, 1), 0) << amount;
        EXPECT_EQ(fillPixels(f, cut, 0, 1), 0) << amount;
    }
    progress.Progress(0.5f);
    cutFill.fillAmount = 0.5f;
    Step();
    const test::Frame f = Draw();
    for (View* v : {&slide, &cut}) {
        // At one half the slices stop at 0.45 and start again at 0.55, leaving the fill's edge out
        // of the count.
        EXPECT_GT(fillPixels(f, *v, 0.1f, 0.45f), 1000) << v->Name();
        EXPECT_EQ(fillPixels(f, *v, 0.55f, 1), 0) << v->Name();
        // The corners outside the rounded track show what is behind it, not the fill.
        const Rect b = v->WorldBounds();
        // Only the left corners are sampled, since a half-full bar has its fill on that side and
        // would spill over there.
        for (Vec2 corner : {Vec2{b.x + 2, b.y + 2}, Vec2{b.x + 2, b.y + b.h - 3}})
            EXPECT_TRUE(Near(f.At(corner), Rgb(behind))) << v->Name() << std::hex << " " << f.At(corner);
    }
}

TEST_F(Look, ButtonsAnswerEveryTapAndGreyOutWhenUnusable) {
    ASSERT_TRUE(display);
    View& usable =
        ViewBuilder::TextButton(scene.Root(), "Usable", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {600, 180}},
                                "BUY", ColorManager::GetAccentBlue(), ColorManager::GetDarkTextColor());
    View& unusable =
        ViewBuilder::TextButton(scene.Root(), "Unusable", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -300}, {600, 180}},
                                "UNUSABLE", ColorManager::GetAccentBlue(), ColorManager::GetDarkTextColor());
    ViewBuilder::Picture(unusable, "Icon", {{0, 0.5f}, {0, 0.5f}, {20, 0}, {120, 120}}, Sprites::Disc(),
                         ColorManager::GetGold());
    unusable.GetComponent<Button>()->interactable = false;
    std::vector<Button*> tapped;
    Subscription taps = scene.ButtonTapped().Subscribe([&](Button* const& b) { tapped.push_back(b); });
    Step();

    // Pressed: smaller while held; after the click a pop above full size, then back to it.
    scene.PointerDown(usable.WorldBounds().Center());
    // The pointer is pressed and released in separate calls so that the held state can be measured
    // in between.
    EXPECT_LT(usable.DisplayScale(), 1);
    scene.PointerUp(usable.WorldBounds().Center());
    // Keeps the largest scale seen over 30 steps, because the pop is brief and its peak may fall
    // on any of them. By the last step the scale must be exactly 1 again.
    float top = 0;
    for (int i = 0; i < 30; ++i) {
        Step();
        top = std::max(top, usable.DisplayScale());
    }
    EXPECT_GT(top, 1.04f);
    EXPECT_FLOAT_EQ(usable.DisplayScale(), 1);
    scene.Tap(unusable);
    // The single entry comes from the press and release above; the tap on the unusable button must
    // add nothing.
    EXPECT_EQ(tapped, (std::vector<Button*>{usable.GetComponent<Button>()}));
    EXPECT_FLOAT_EQ(unusable.DisplayScale(), 1); // an unusable button does not move

    // Unusable: a grey face and picture, a light-grey caption that still reads.
    const test::Frame f = Draw();
    const Rect u = unusable.WorldBounds(), ok = usable.WorldBounds();
    // Nine tenths of the way across is the button's face, to the right of its centred caption.
    EXPECT_LT(test::Saturation(f.At({u.x + u.w * 0.9f, u.y + u.h / 2})), 0.12);
    // The icon starts 20 units from the left and is 120 wide, so its centre is at 20 + 60 = 80
    // units. Multiplying by the canvas scale turns that into frame pixels.
    EXPECT_LT(test::Saturation(f.At({u.x + (20 + 60) * scene.CanvasScale(), u.y + u.h / 2})), 0.12);
    // The usable button has the same face colour and must stay vivid; this shows that the grey
    // comes from the unusable state.
    EXPECT_GT(test::Saturation(f.At({ok.x + ok.w * 0.9f, ok.y + ok.h / 2})), 0.8);
    EXPECT_GE(test::TextContrast(f, *unusable.FindChild("UnusableText")->GetComponent<Text>()), 4.5);
}

TEST_F(Look, TheInfoPopupFitsItsContentAndStandsOutFromTheDimmedScreen) {
    ASSERT_TRUE(display);
    FakeMinerManager miners;
    NavigationSystem nav;
    scene.Root().AddComponent<Image>(nullptr, ColorManager::GetDarkColor()); // the screen behind
    auto& popup = InfoPopupView::Build(scene.Root());
    // No ad manager is passed, as none of the kinds shown in this test is an ad invite.
    popup.Construct(nav, &miners, nullptr);
    nav.infoPopupPresenter = &popup;
    Step();
    View& card = *scene.Find("InfoPopup")->FindChild("Content");
    // Steps half a second so that the card can resize to its new content before it is measured.
    // The height is in canvas units, not pixels.
    auto cardHeight = [&] {
        StepSeconds(0.5);
        return card.Size().y;
    };
    nav.ShowInfoPopup({}, "Not enough gems", "Visit the shop.", "OK");
    const float plain = cardHeight();
    nav.BackToMainScreen();
    nav.ShowTimeWarpReward({}, LargeNumber(12.35, 2), true, true);
    const float reward = cardHeight();
    EXPECT_LT(plain + 250, reward); // the logo and the reward block make it taller
    // Every visible block lies inside the card, one under the other.
    const Rect c = card.WorldBounds();
    // Holds the lower edge of the block before, starting with the card's top. World y grows
    // upwards, so each block's top must not rise above it; half a pixel is allowed for rounding.
    float above = c.y + c.h;
    for (const char* name : {"Logo", "Title", "TimeSkipReward", "CtaButton"}) {
        const Rect b = card.FindChild(name)->WorldBounds();
        EXPECT_LE(b.y + b.h, above + 0.5f) << name;
        EXPECT_GE(b.y, c.y) << name;
        above = b.y;
    }
    const test::Frame f = Draw();
    // The first sample lies 12 pixels above the middle of the card's lower edge, on the bare
    // panel, and the second near a corner of the window, on the dimmed screen.
    const std::uint32_t panel = f.At({c.x + c.w / 2, c.y + 12}), dimmed = f.At({4, 4});
    EXPECT_GT(test::Contrast(panel, dimmed), 1.6) << std::hex << panel << " " << dimmed;

    // A shop boost's title follows the booster that was applied, not the multiplier passed.
    auto booster = std::make_shared<FiniteBooster>();
    booster->id = 7;
    booster->coof = 2;
    miners.Apply(booster);
    // Booster 7 was applied with 2, so the passed 3 is overruled. Booster 8 was not announced,
    // which leaves the passed value as the only source.
    nav.ShowBoostShopReward({}, 7, 3);
    EXPECT_EQ(popup.title->GetText(), "enjoy your 2X boost!");
    nav.ShowBoostShopReward({}, 8, 3); // a booster it has not seen
    EXPECT_EQ(popup.title->GetText(), "enjoy your 3X boost!");
}

TEST_F(Look, TheRateChartHasRoundTicksAndKeepsItsLabelsInside) {
    ASSERT_TRUE(display);
    View& v = Child(scene.Root(), "Chart", {1000, 800});
    auto& chart = v.AddComponent<LineChart>();
    // Floats of this size are 128 apart. Both the start and the day's length are multiples of 128,
    // so each sum of start and whole days is exact and no point drifts off its tick.
    const float day = 86400, start = 1766016000;
    for (int i = 0; i < 7; ++i)
        chart.dataSets[0].points.push_back({start + i * day, 41200.f + 450 * i});
    chart.axisY = {39000, 46000, " $", 5};
    chart.axisX = {start, start + 6 * day, day, true};
    chart.SetDirty();
    Step();
    // The ticks are multiples of 2000 inside the range: 39000 is not one and is left out, while
    // 46000 is one and is kept though it is the very end.
    EXPECT_EQ(chart.Ticks(), (std::vector<float>{40000, 42000, 44000, 46000}));
    struct Case {
        float minimum, maximum;
        int lines;
        std::vector<float> ticks;
    };
    // The requested number of lines is a guide, not a limit: 98 to 103 asks for 5 and gets 6 ticks
    // with a step of 1. An empty range such as 5 to 5 gives no ticks.
    for (const Case& c :
         {Case{39000, 45000, 5, {40000, 42000, 44000}}, Case{0, 1, 5, {0, 0.25f, 0.5f, 0.75f, 1}},
          Case{98, 103, 5, {98, 99, 100, 101, 102, 103}}, Case{5, 5, 5, {}}})
        EXPECT_EQ(LineChart::RoundTicks(c.minimum, c.maximum, c.lines), c.ticks)
            << c.minimum << ".." << c.maximum;
    const Rect whole = v.WorldBounds();
    std::vector<Text*> labels;
    v.GetComponentsInChildren(labels);
    // Four value labels, one for each tick found above, and seven along the time axis, one for
    // each day from the first to the last inclusive.
    ASSERT_EQ(labels.size(), 4u + 7u);
    for (Text* t : labels) {
        const TextLayout& layout = t->Layout();
        const Rect b = t->GetView().WorldBounds();
        // Layout sizes are in canvas units while world bounds are in pixels, so the width is
        // scaled before the two are compared. Measuring the drawn text rather than its box catches
        // words that run over the box's edges.
        const float s = scene.CanvasScale(), w = layout.size.x * s;
        const float left = t->GetView().WorldBounds().Center().x - w / 2;
        if (t->VisibleText().find('$') != std::string::npos)
            continue; // value labels are right-aligned beside the plot
        EXPECT_GE(left, whole.x) << t->VisibleText();
        EXPECT_LE(left + w, whole.x + whole.w) << t->VisibleText();
        EXPECT_GE(b.y, whole.y) << t->VisibleText();
    }
}

// The overlay claims a band at the top of the window and gives it back when destroyed. A view
// fitted to the safe area shows whether the rest of the interface makes room for it.
TEST_F(Look, TheTestOverlayKeepsOffTheSafeAreaAndItsInfoLineFits) {
    ASSERT_TRUE(display);
    View& overlay = scene.Root().AddChild("TestModeViewer");
    // The long version suffix makes the information line wide enough to put its fit to the test.
    auto& viewer = overlay.AddComponent<TestModeViewer>(TestModeInfo{
        true, "2026-12-25 03:35 UTC", "LocalHost", "0.1.0-with-a-long-suffix", "b2323bd0c0ffee"});
    View& safe = Child(scene.Root(), "Safe");
    safe.AddComponent<SafeAreaFitter>();
    viewer.ToggleInfo();
    Step(2);
    const Rect button = overlay.FindChild("FpsButton")->WorldBounds();
    EXPECT_LE(safe.WorldBounds().y + safe.WorldBounds().h, button.y); // the header starts below it
    Text& info = *overlay.FindChild("InfoBox")->Child(0).GetComponent<Text>();
    // Both widths are in canvas units here, so no scaling is needed; half a unit is allowed for
    // rounding.
    EXPECT_LE(info.Layout().size.x, info.GetView().Size().x + 0.5f);
    overlay.Destroy(); // gone: the band is the safe area's again
    // No step comes between destroying the overlay and this check, so the band has to be released
    // by the destruction itself.
    EXPECT_EQ(scene.SafeArea().h, scene.WindowSize().y);
}

TEST_F(Look, TheStoreSheetShowsTheProductsTitleNotItsId) {
    SimulatedStoreSettings settings;
    settings.initializeSeconds = 0;
    // Prices are in cents: 499 is shown as $4.99. The gem pack is deliberately absent from the
    // titles, so its name and description have to be formed from the amount in its id.
    settings.catalogue = {{"idlerig.gems.120", 499}, {"starter_pack", 199}};
    settings.titles = {{"starter_pack", "Starter Pack"}};
    auto store = std::make_shared<SimulatedStore>(loop.GetTimers(), settings);
    // The store needs a listener to initialize, but this test looks only at the sheet, so the
    // callbacks are empty and a purchase is simply reported as complete.
    struct Listener : IStoreListener {
        void OnInitialized(std::shared_ptr<IStoreController>) override {}
        void OnInitializeFailed(InitializationFailureReason, const std::string&) override {}
        PurchaseProcessingResult ProcessPurchase(const StoreProduct&) override {
            return PurchaseProcessingResult::Complete;
        }
        void OnPurchaseFailed(const StoreProduct&, PurchaseFailureReason) override {}
    } listener;
    store->Initialize(listener, {{"idlerig.gems.120"}, {"starter_pack"}});
    auto& sheet = PurchaseDialogView::Build(scene.Root());
    // The sheet is bound before the first purchase starts, so it is already listening when the
    // store announces a dialog.
    sheet.Bind(store->DialogShown());
    Step(2);
    store->InitiatePurchase("idlerig.gems.120");
    EXPECT_EQ(sheet.product->GetText(), "120 Gems");
    EXPECT_EQ(sheet.description->GetText(), "A pack of 120 gems.");
    EXPECT_EQ(sheet.price->GetText(), "$4.99");
    // The first purchase is cancelled and time stepped before the second begins, so that the sheet
    // is free to show another product.
    sheet.Cancel();
    Step(2);
    store->InitiatePurchase("starter_pack");
    EXPECT_EQ(sheet.product->GetText(), "Starter Pack");
}

} // namespace
} // namespace idlerig

// Our SVG art with text goes through librsvg, pango and fontconfig, whose font caches live as long
// as the process and are never freed: not leaks of ours, so the leak checker skips them.
extern "C" const char* __lsan_default_suppressions() {
    // The leak checker compares this pattern with the function, source and module names in a
    // leak's allocation stack, so one frame from that library is enough to skip the leak. Further
    // patterns would each need a line of their own.
    return "leak:libfontconfig.so\n";
}
