/*
 * Checks how a tree of views is placed, updated, hit-tested and torn down, mostly by building a
 * small tree in the fixture's scene, stepping frames or sending pointer input, and reading back
 * geometry, counters or log lines. Layout is given in canvas units, while world bounds, the safe
 * area and pointer positions are window pixels with y up, so expected values are multiplied or
 * divided by the canvas scale. Components take effect through the stepped frames; taps and drags
 * are sent to the scene directly. The last test builds its own loop and scene and draws them to a
 * display.
 */
#include "UiTestFixture.h"

#include "engine/DeviceInfo.h"
#include "engine/Routine.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/ColorManager.h"
#include "ui/Display.h"
#include "ui/Image.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"

#include <SDL.h>

#include <filesystem>
#include <stdexcept>

namespace idlerig {
namespace {

using ViewTree = UiTest;

TEST_F(ViewTree, AnchorsPivotAndStretchGiveTheRectangle) {
    // The canvas is 1125 units wide; 562 pixels wide makes 0.4996 pixels per unit.
    View& panel = scene.Root().AddChild("panel");
    panel.Place({0, 1}, {0, 1}, {50, -100}, {400, 300}); // top-left corner, 50 in and 100 down
    View& fill = panel.AddChild("fill");
    // Stretch(10) insets each side by 10, so the size is 400 - 20 by 300 - 20, or 380 by 280. The
    // left edge lies at 50 + 10 = 60 units and the top edge at 100 + 10 = 110 units below the
    // canvas top.
    fill.Stretch(10);
    EXPECT_EQ(fill.Size(), (Vec2{380, 280}));
    Rect bounds = fill.WorldBounds();
    float s = scene.CanvasScale();
    Vec2 canvas = scene.CanvasSize();
    EXPECT_NEAR(bounds.x, 60 * s, 1e-3);
    // World y runs up, so the top edge is y + h and the distance from the top is taken off the
    // canvas height.
    EXPECT_NEAR(bounds.y + bounds.h, (canvas.y - 110) * s, 1e-2);
    EXPECT_NEAR(bounds.w, 380 * s, 1e-3);

    panel.SetSize({600, 300}); // equal anchors: the size is the size delta
    EXPECT_EQ(panel.SizeDelta(), (Vec2{600, 300}));
    // The stretched child follows its parent without a call of its own: 600 - 20 = 580, with the
    // height still 280.
    EXPECT_EQ(fill.Size(), (Vec2{580, 280}));
}

TEST_F(ViewTree, SafeAreaAndKeysFollowTheWindow) {
    // The rectangle is in window pixels measured from the bottom: it starts at 40 and is 1088
    // high, which puts its top at 1128, 90 below the window's top edge.
    scene.SetSafeArea({0, 40, 562, 1218 - 40 - 90}); // a home bar below, a notch above
    View& safe = scene.Root().AddChild("safe");
    safe.AddComponent<SafeAreaFitter>();
    Step();
    Rect b = safe.WorldBounds();
    EXPECT_NEAR(b.y, 40, 1e-2);
    EXPECT_NEAR(b.y + b.h, 1218 - 90, 1e-2);

    // A key pressed between frames is down during the next frame only.
    struct KeyWatcher : Component {
        // Holds one entry for each frame in which the key counted as newly pressed, so a key that
        // stayed down for several frames would show as extra entries.
        std::vector<std::uint64_t> frames;
        void Update(double) override {
            if (Scene().GetKeyDown(Key::T))
                frames.push_back(Scene().FrameCount());
        }
    };
    auto& watcher = safe.AddComponent<KeyWatcher>();
    // One frame runs before the key press so that the watcher is already being updated; of the
    // three frames after it, exactly one may record the key.
    Step();
    scene.KeyDown(Key::T);
    Step(3);
    ASSERT_EQ(watcher.frames.size(), 1u);
}

// A layout made for the reference resolution (a header at the top, a body in the middle, a footer at
// the bottom) holds on every phone shape and a tablet: nothing overlaps and nothing leaves the window.
TEST_F(ViewTree, TheCanvasScalesByTheShorterFitAndTheLayoutHolds) {
    struct Case {
        const char* shape;
        Vec2 window;
    };
    // The shapes cover both limits of the fit. At 1080x2400 the width decides: 0.96 against 0.985,
    // giving a canvas of 1125 by 2500 units. At 1200x1600 the height decides: 0.657 against 1.067,
    // giving about 1827 by 2436.
    const Case cases[] = {{"reference", {1125, 2436}}, {"default window", {562, 1218}},
                          {"16:9", {750, 1334}},       {"19.5:9", {1170, 2532}},
                          {"20:9", {1080, 2400}},      {"3:4 tablet", {1200, 1600}}};
    View& header = Child(scene.Root(), "Header");
    header.Place({0.5f, 1}, {0.5f, 1}, {0, 0}, {1125, 380});
    View& body = Child(scene.Root(), "Body");
    // The body is centred while the header and footer hold to their edges, so the gaps are
    // smallest on a canvas 2436 high. There the body spans 418 to 2018, the footer ends at 270 and
    // the header begins at 2056.
    body.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1125, 1600});
    View& footer = Child(scene.Root(), "Footer");
    footer.Place({0.5f, 0}, {0.5f, 0}, {0, 0}, {1125, 270});
    for (const Case& c : cases) {
        scene.SetWindowSize(c.window);
        const float s = scene.CanvasScale();
        EXPECT_FLOAT_EQ(s, std::min(c.window.x / 1125, c.window.y / 2436)) << c.shape;
        const Vec2 canvas = scene.CanvasSize();
        // The smaller of the two ratios sets the scale, so neither canvas side falls below its
        // reference length; the other side gains the spare room. The 0.01 allows for float
        // rounding.
        EXPECT_GE(canvas.x, 1125 - 0.01f) << c.shape;
        EXPECT_GE(canvas.y, 2436 - 0.01f) << c.shape;
        const Rect h = header.WorldBounds(), b = body.WorldBounds(), f = footer.WorldBounds();
        EXPECT_GE(h.y, b.y + b.h - 0.01f) << c.shape; // the header stays above the body
        EXPECT_GE(b.y, f.y + f.h - 0.01f) << c.shape; // and the body above the footer
        for (const Rect& r : {h, b, f}) {
            EXPECT_GE(r.x, -0.01f) << c.shape;
            EXPECT_LE(r.x + r.w, c.window.x + 0.01f) << c.shape;
            EXPECT_GE(r.y, -0.01f) << c.shape;
            EXPECT_LE(r.y + r.h, c.window.y + 0.01f) << c.shape;
        }
    }

    // The safe area in canvas units: a 44-pixel notch and a 34-pixel home bar on a 750-wide window.
    scene.SetWindowSize({750, 1334});
    // Here the height decides the scale, 1334 / 2436 = 0.5476, so the 34-pixel bar becomes about
    // 62 canvas units and the 44-pixel notch about 80.
    scene.SetSafeArea({0, 34, 750, 1334 - 34 - 44});
    const float s = scene.CanvasScale();
    const Rect safe = scene.SafeAreaInCanvas();
    EXPECT_NEAR(safe.y, 34 / s, 1e-3);
    EXPECT_NEAR(scene.CanvasSize().y - (safe.y + safe.h), 44 / s, 1e-3);
    EXPECT_NEAR(safe.w, scene.CanvasSize().x, 1e-3);
}

// A component that throws is logged and the frame goes on; the scene is not left busy, so views
// are still destroyed afterwards (a scene left busy re-queued its destroys for ever).
TEST_F(ViewTree, AThrowingComponentIsLoggedAndLeavesTheSceneUsable) {
    struct Throws : Component {
        void Update(double) override { throw std::runtime_error("component broke"); }
    };
    struct Counts : Component {
        int updates = 0;
        void Update(double) override { ++updates; }
    };
    View& bad = Child(scene.Root(), "bad");
    bad.AddComponent<Throws>();
    // This view comes after the throwing one among the siblings; its count shows that the
    // exception did not cut the frame short for the others.
    auto& counter = Child(scene.Root(), "good").AddComponent<Counts>();
    View& button = Child(scene.Root(), "button");
    button.AddComponent<Image>();
    button.AddComponent<Button>().AddListener([] { throw std::runtime_error("listener broke"); });
    Step();
    EXPECT_EQ(counter.updates, 1);
    scene.Tap(button);
    EXPECT_TRUE(Logged("E Exception in component: component broke"));
    EXPECT_TRUE(Logged("E Exception in pointer handler: listener broke"));

    // Destroyed between frames, the view must be gone at once, with no step before the lookup.
    bad.Destroy();
    EXPECT_EQ(scene.Find("bad"), nullptr);
    struct DestroysInUpdate : Component {
        // The view destroys itself while the scene is updating components, and must still be gone
        // once that same step ends.
        void Update(double) override { GetView().Destroy(); }
    };
    Child(scene.Root(), "later").AddComponent<DestroysInUpdate>();
    Step();
    EXPECT_EQ(scene.Find("later"), nullptr);
    // Two steps, two updates: neither the tap nor the destroys ran an extra update on the
    // surviving component.
    EXPECT_EQ(counter.updates, 2);
}

TEST_F(ViewTree, WorldPositionRoundTripsThroughScaleAndRotation) {
    View& parent = Child(scene.Root(), "parent");
    parent.SetRotation(90);
    parent.SetLocalScale(2);
    parent.SetAnchoredPosition({100, 50});
    View& child = Child(parent, "child");
    // The target is in window pixels, so the local position has to be solved back through the
    // canvas scale and the parent's offset, scale of 2 and quarter turn.
    child.SetWorldPosition({300, 400});
    EXPECT_NEAR(child.WorldPosition().x, 300, 1e-3);
    EXPECT_NEAR(child.WorldPosition().y, 400, 1e-3);
    // Rotating the parent a quarter turn maps the child's +x offset to +y in the world.
    Vec2 before = child.WorldPosition();
    child.SetLocalPosition(child.LocalPosition() + Vec2{10, 0});
    Vec2 moved = child.WorldPosition() - before;
    EXPECT_NEAR(moved.x, 0, 1e-3);
    // The 10 local units are doubled by the parent's scale, then turned into pixels by the canvas
    // scale.
    EXPECT_NEAR(moved.y, 20 * scene.CanvasScale(), 1e-3);
}

TEST_F(ViewTree, SiblingOrderDecidesDrawingAndHitTesting) {
    View& a = Child(scene.Root(), "a");
    View& b = Child(scene.Root(), "b");
    a.AddComponent<Image>();
    b.AddComponent<Image>();
    // Both views cover this point, so sibling order alone decides which one the raycast returns.
    Vec2 centre = a.WorldBounds().Center();
    EXPECT_EQ(scene.Raycast(centre), &b); // drawn last, on top
    a.SetAsLastSibling();
    EXPECT_EQ(a.GetSiblingIndex(), 1);
    EXPECT_EQ(scene.Raycast(centre), &a);
    a.SetSiblingIndex(-5); // clamped
    EXPECT_EQ(a.GetSiblingIndex(), 0);
}

// One tap on two overlapping buttons: the state of the upper one and its group, and the clicks
// each button should receive. A target that is inactive or does not block lets the tap through to
// the lower button; one that blocks but is not interactable swallows it, so neither button counts
// a click.
struct HitCase {
    const char* name;
    bool topActive;
    bool groupBlocks;
    bool topUsable;
    bool groupInteractable;
    int topClicks;
    int bottomClicks;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HitCase; without it a failing case would be printed as raw bytes.
void PrintTo(const HitCase& c, std::ostream* out) {
    *out << c.name;
}

class HitTesting : public UiTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTesting, TapsReachTheTopmostTargetThatTakesThem) {
    const HitCase& c = GetParam();
    View& bottom = Child(scene.Root(), "bottom");
    bottom.AddComponent<Image>();
    int bottomClicks = 0, topClicks = 0;
    bottom.AddComponent<Button>().AddListener([&] { ++bottomClicks; });
    View& group = Child(scene.Root(), "group");
    auto& cg = group.AddComponent<CanvasGroup>();
    cg.blocksRaycasts = c.groupBlocks;
    cg.interactable = c.groupInteractable;
    View& top = Child(group, "top");
    top.AddComponent<Image>();
    auto& button = top.AddComponent<Button>();
    button.interactable = c.topUsable;
    button.AddListener([&] { ++topClicks; });
    top.SetActive(c.topActive);
    // The view given to Tap only supplies the position: in the "visible" case the click goes to
    // the upper button, though the lower one is named.
    scene.Tap(bottom);
    EXPECT_EQ(topClicks, c.topClicks);
    EXPECT_EQ(bottomClicks, c.bottomClicks);
}

INSTANTIATE_TEST_SUITE_P(Cases, HitTesting,
                         ::testing::Values(HitCase{"visible", true, true, true, true, 1, 0},
                                           HitCase{"inactive", false, true, true, true, 0, 1},
                                           HitCase{"group lets input through", true, false, true, true, 0, 1},
                                           HitCase{"unusable still blocks", true, true, false, true, 0, 0},
                                           HitCase{"group not interactable blocks", true, true, true, false,
                                                   0, 0}),
                         [](const auto& info) {
                             // googletest does not accept spaces in a parameter's name, so "group
                             // lets input through" becomes "group_lets_input_through". The results
                             // must also stay unique within the suite.
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

TEST_F(ViewTree, ClickNeedsReleaseOnTheSameTargetAndHandlersMayDestroyViews) {
    View& a = Child(scene.Root(), "a");
    a.SetAnchoredPosition({-300, 0});
    View& b = Child(scene.Root(), "b");
    b.SetAnchoredPosition({300, 0});
    a.AddComponent<Image>();
    b.AddComponent<Image>();
    int clicks = 0;
    a.AddComponent<Button>().AddListener([&] {
        ++clicks;
        a.Destroy(); // the handler removes its own view
    });
    // The views sit on opposite sides of the centre, so press and release hit different targets.
    scene.PointerDown(a.WorldBounds().Center());
    scene.PointerUp(b.WorldBounds().Center()); // released elsewhere: no click
    EXPECT_EQ(clicks, 0);
    scene.Tap(a);
    EXPECT_EQ(clicks, 1);
    // Looked up by name, because the reference to the view must not be used once its handler has
    // destroyed it.
    EXPECT_EQ(scene.Find("a"), nullptr);
    // More input and a frame after the removal, to show that the scene keeps working without the
    // view that took the last press.
    scene.TapAt({0, 0});
    Step();
}

TEST_F(ViewTree, ButtonListenersAndSubscriptions) {
    View& v = Child(scene.Root(), "button");
    v.AddComponent<Image>();
    auto& button = v.AddComponent<Button>();
    std::vector<int> calls;
    button.AddListener([&] { calls.push_back(1); });
    Subscription sub = button.OnClick([&] { calls.push_back(2); });
    scene.Tap(v);
    button.RemoveAllListeners(); // the subscription made through OnClick stays
    scene.Tap(v);
    sub.Dispose();
    scene.Tap(v);
    // The first tap calls both handlers (1, 2), the second only the subscription (2), and the
    // third, after Dispose, neither.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));

    // A purchase button takes the first tap and ignores the taps of the next second.
    int purchases = 0;
    Subscription throttled = button.OnClickThrottled(1.0, [&] { ++purchases; });
    scene.Tap(v);
    StepSeconds(0.5);
    scene.Tap(v);
    StepSeconds(0.5);
    scene.Tap(v);
    // Taps come at 0, 0.5 and 1.0 seconds. The first and third count; the ignored one at 0.5 does
    // not restart the interval, or the third would be dropped too.
    EXPECT_EQ(purchases, 2);
}

TEST_F(ViewTree, ScrollViewDragsWithInertiaAndKeepsTapsForButtons) {
    View& viewport = Child(scene.Root(), "viewport", {1000, 1000});
    auto& scroll = viewport.AddComponent<ScrollView>();
    View& content = viewport.AddChild("content");
    // Anchored along the viewport's top edge with the pivot at its own top, the content is as wide
    // as the viewport, and its anchored y is the scroll offset: 0 at the top, growing as the list
    // moves up.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 3000});
    scroll.content = &content;
    View& item = Child(content, "item", {400, 200});
    item.SetAnchor({0.5f, 1});
    item.SetAnchoredPosition({0, -500});
    item.AddComponent<Image>();
    int taps = 0;
    item.AddComponent<Button>().AddListener([&] { ++taps; });
    // The content's 3000 units less the viewport's 1000 leave 2000 to scroll.
    EXPECT_EQ(scroll.MaxOffset(), 2000);

    scene.Drag(item, {0, 300}); // drag the list up by 300 pixels, starting on a button
    EXPECT_EQ(taps, 0);         // a drag is not a tap
    float afterDrag = content.AnchoredPosition().y;
    // The drag is in pixels and the offset in canvas units: at a scale of about 0.5, 300 pixels
    // move the list about 600 units.
    EXPECT_NEAR(afterDrag, 300 / scene.CanvasScale(), 1);
    Step(30);
    EXPECT_GT(content.AnchoredPosition().y, afterDrag); // inertia carries on
    Step(600);
    EXPECT_EQ(scroll.Velocity(), 0);

    scene.Drag(viewport, {0, -4000}); // past the top: springs back to the end
    Step(120);
    EXPECT_EQ(content.AnchoredPosition().y, 0);
    // The normalized position runs against the offset: 1 is the top, where the offset is 0.
    EXPECT_FLOAT_EQ(scroll.NormalizedPosition(), 1);
    scene.Wheel(viewport.WorldBounds().Center(), -100); // wheel down: clamped at the bottom
    EXPECT_EQ(content.AnchoredPosition().y, 2000);

    // With the offset at 2000, the item, placed 500 below the content's top, lies about 1500 units
    // above the viewport's top edge.
    scene.Tap(item);
    EXPECT_EQ(taps, 0); // scrolled away: the tap falls on the viewport
    scroll.SetNormalizedPosition(1);
    scene.Tap(item);
    EXPECT_EQ(taps, 1);
}

TEST_F(ViewTree, TextWrapsAndReportsTappedLinks) {
    View& v = Child(scene.Root(), "label", {600, 400});
    // One link id is quoted and the other is not; both forms must give the bare id.
    auto& text =
        v.AddComponent<Text>("Read the <link=\"terms\">terms of use</link> and the <link=privacy>privacy "
                             "policy</link> of the <b>game</b>, <color=#ff00e6>please</color>.");
    text.SetFontSize(48);
    EXPECT_EQ(text.VisibleText(), "Read the terms of use and the privacy policy of the game, please.");
    const TextLayout& layout = text.Layout();
    ASSERT_EQ(layout.linkIds, (std::vector<std::string>{"terms", "privacy"}));
    EXPECT_LE(layout.size.x, 600.5f);
    EXPECT_GT(layout.size.y, 48 * 2); // wrapped onto several lines
    std::vector<std::string> tapped;
    Subscription sub = text.LinkClicked().Subscribe([&](const std::string& id) { tapped.push_back(id); });
    Affine world = v.LocalToWorld();
    // A link broken across lines can have more than one box, so the checks below ask for at least
    // two taps and compare only the first and last ids.
    for (auto& box : layout.linkBoxes)
        scene.TapAt(world.Apply(box.rect.Center()));
    // A glyph's position is the top left of its cell with y up, so a point inside it is a little
    // to the right and below.
    scene.TapAt(world.Apply({layout.glyphs.front().x + 5, layout.glyphs.front().y - 5})); // "Read": no link
    ASSERT_GE(tapped.size(), 2u);
    EXPECT_EQ(tapped.front(), "terms");
    EXPECT_EQ(tapped.back(), "privacy");

    auto count = text.LayoutCount();
    text.SetText(text.GetText()); // unchanged: no new layout
    // Asking for the layout again makes one that SetText had merely put off show up in the count.
    text.Layout();
    EXPECT_EQ(text.LayoutCount(), count);

    // <font> picks a face by its font's name, <style> a palette colour; neither tag is shown.
    text.SetText("Watch Ad for <color=#CB36FF><font=\"Tomorrow-SemiBold\">3h</font></color> and "
                 "CLAIM <style=\"Blue\">X3</style> <font=Unknown>ok</font>");
    EXPECT_EQ(text.VisibleText(), "Watch Ad for 3h and CLAIM X3 ok");
    const TextLayout& styled = text.Layout();
    // Returns the first glyph with this code point, or a default one if there is none. The text
    // has two 3s; the one found is in "3h", inside the font and colour tags, not the one in "X3".
    auto glyph = [&](char32_t cp) {
        for (auto& g : styled.glyphs)
            if (g.codepoint == cp)
                return g;
        return PlacedGlyph{};
    };
    EXPECT_EQ(glyph('3').face, FontFace::Condensed);
    EXPECT_EQ(glyph('3').color, Color::Hex(0xCB36FF));
    EXPECT_EQ(glyph('X').color, ColorManager::GetAccentBlue());
    // An unknown font name leaves the regular face in use, and its tag is still not shown.
    EXPECT_EQ(glyph('k').face, FontFace::Regular);
    EXPECT_EQ(glyph('W').color, Color::White());
}

TEST_F(ViewTree, AutoSizeShrinksTextToFitItsWidth) {
    View& v = Child(scene.Root(), "amount", {300, 100});
    auto& text = v.AddComponent<Text>("123,456,789.00 Quadrillion");
    // With wrapping off, only a smaller font can bring the line within 300 units; the half unit in
    // the check allows for rounding.
    text.SetWrap(false);
    text.SetAutoSize(true, 10);
    EXPECT_LT(text.Layout().fontSize, 48);
    EXPECT_LE(text.Layout().size.x, 300.5f);
}

// A component whose routine and subscription must end with its scene.
class Ticker : public Component {
public:
    // Points at a counter owned by the test. It must be set before Start runs, which hands it to
    // the routine, and the counter must outlive both.
    int* ticks = nullptr;
    Subscription sub;

protected:
    void Start() override {
        // The callback captures this component, so the subscription is kept as a member and must
        // not outlive it.
        sub = Scene().Loop().OnUpdate([this](double) { ++*ticks; });
        Scene().Routines().Start(Count(ticks));
    }
    // Static and given the pointer by value, so the endless routine keeps no reference to the
    // component. It has no exit of its own; something outside has to end it.
    static Routine Count(int* ticks) {
        while (true) {
            co_await NextFrame();
            ++*ticks;
        }
    }
};

TEST_F(ViewTree, TearingDownTheSceneEndsItsComponentsSubscriptionsAndRoutines) {
    int ticks = 0;
    Child(scene.Root(), "ticker").AddComponent<Ticker>().ticks = &ticks;
    Step(3);
    EXPECT_GT(ticks, 0);
    // The loop outlives the scene and goes on stepping, so a subscription or routine left behind
    // would still raise the counter.
    owned.reset();
    int before = ticks;
    Step(5);
    EXPECT_EQ(ticks, before);
    // The unchanged counter shows that nothing ticks; this shows that the routine was removed from
    // the loop as well.
    EXPECT_EQ(loop.Routines().Count(), 0u);
}

TEST(Screenshot, DrawsOffScreenAndSavesAPng) {
    MainLoop loop(std::make_shared<ManualClock>());
    UiScene scene(loop);
    scene.Root().AddComponent<Image>(nullptr, Color::Hex(0x002126));
    View& card = scene.Root().AddChild("card");
    card.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 400});
    card.AddComponent<Image>(Sprites::Rounded(40), Color::Hex(0x0df8f5));
    card.AddChild("label").AddComponent<Text>("Screenshot");
    auto display = Display::Open({});
    ASSERT_TRUE(display);
    EXPECT_TRUE(display->IsHeadless());
    // A frame runs before drawing, as it would in the running program; the display is cleared
    // first because the scene is drawn over what is there.
    loop.StepFrame(1.0 / 60);
    display->GetRenderer().Clear(Color::Black());
    scene.Draw(display->GetRenderer());
    auto path = std::filesystem::temp_directory_path() / "idlerig_ui_screenshot.png";
    ASSERT_TRUE(display->SaveScreenshot(path.string()));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    std::filesystem::remove(path);
    // The label's text must have gone through the glyph lookup, so the saved picture is not only
    // filled shapes.
    EXPECT_GT(display->GetRenderer().GetStats().glyphLookups, 0u);

    // The display wires the device's platform calls: the screen saver follows never-sleep, and
    // headless an address is only logged.
    DeviceInfo device({}, std::filesystem::temp_directory_path());
    display->InstallDeviceHooks(device);
    device.SetNeverSleep(true);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    // SDL keeps the screen saver setting for the whole process, so turning never-sleep off again
    // also restores it for later tests.
    device.SetNeverSleep(false);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    EXPECT_FALSE(device.UsesSystemUrlOpener());
}

} // namespace
} // namespace idlerig
