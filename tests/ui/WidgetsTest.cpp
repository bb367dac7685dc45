/*
 * Drives the widgets on the stepped scene: toggles and option groups, the arrow, progress and
 * stripe movement, particles, the frame rate overlay and the mining bench. Toggles report to a
 * shared list of strings, so the tests check the order and number of calls as well as the final
 * states. Public fields are mostly filled in before the first step, since the components take them
 * up when they start. Movements are checked by stepping a known time and comparing positions
 * within a tolerance.
 */
#include "UiTestFixture.h"

#include "ui/Animation.h"
#include "ui/AutobarAnim.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/CustomToggle.h"
#include "ui/GameLogic.h"
#include "ui/Image.h"
#include "ui/MinerProgressHelper.h"
#include "ui/ParticleStopper.h"
#include "ui/ParticleSystem.h"
#include "ui/RectMask.h"
#include "ui/TestModeViewer.h"
#include "ui/Text.h"
#include "ui/TutorArrow.h"

#include <stdexcept>

namespace idlerig {
namespace {

class Widgets : public UiTest {
protected:
    // Builds a toggle with the two canvas groups it fades between. The listener keeps the pointer
    // to the list, so the list must exist for as long as the toggle can change.
    CustomToggle& MakeToggle(View& parent, const std::string& name, bool on,
                             std::vector<std::string>* heard = nullptr) {
        View& v = Child(parent, name);
        // The new view is already counted, so the first toggle stands at 220 - 600 = -380 and the
        // next at -160. Steps of 220 keep views 200 wide apart, so that a tap meets one toggle
        // only.
        v.SetAnchoredPosition({static_cast<float>(parent.ChildCount()) * 220 - 600, 0});
        v.AddComponent<Image>();
        View& active = Child(v, name + "On");
        View& inactive = Child(v, name + "Off");
        auto& t = v.AddComponent<CustomToggle>();
        t.ActiveCG = &active.AddComponent<CanvasGroup>();
        t.InactiveCG = &inactive.AddComponent<CanvasGroup>();
        // Set as a plain field before the listener is added, so the starting state itself is not
        // reported.
        t.IsOn = on;
        if (heard)
            t.AddListener([heard, name](bool b) { heard->push_back(name + (b ? " on" : " off")); });
        return t;
    }
};

TEST_F(Widgets, ToggleCallsListenersOnlyOnChangeAndFades) {
    std::vector<std::string> heard;
    auto& t = MakeToggle(scene.Root(), "A", false, &heard);
    t.transitionDuration = 0.2f;
    Step();
    t.Toggle(false, false);
    EXPECT_TRUE(heard.empty());
    t.Toggle(true, false);
    t.Toggle(true, false);
    // Three calls, one entry: asking for the state the toggle already has calls nobody.
    EXPECT_EQ(heard, (std::vector<std::string>{"A on"}));
    EXPECT_TRUE(t.IsEnabled());
    Step(6); // 0.1 s of 0.2 s
    EXPECT_NEAR(t.ActiveCG->alpha, 0.5f, 0.1f);
    Step(12);
    // After 18 frames, 0.3 s, the fade of 0.2 s is over and must have stopped exactly at its end
    // values.
    EXPECT_FLOAT_EQ(t.ActiveCG->alpha, 1);
    EXPECT_FLOAT_EQ(t.InactiveCG->alpha, 0);
    // Caps the opacity of the inactive group: switched off, it fades in to 0.6 instead of 1.
    t.MaxInactiveOpacity = 0.6f;
    t.Toggle(false, false);
    Step(20);
    EXPECT_FLOAT_EQ(t.InactiveCG->alpha, 0.6f);
    EXPECT_FLOAT_EQ(t.ActiveCG->alpha, 0);
}

TEST_F(Widgets, LinkedToggleMirrorsAndBlockedToggleIgnoresTaps) {
    std::vector<std::string> heard;
    auto& a = MakeToggle(scene.Root(), "A", false, &heard);
    auto& b = MakeToggle(scene.Root(), "B", false, &heard);
    a.LinkedToggle = &b;
    Step();
    scene.Tap(a.GetView());
    // The link runs from A to B only, and the linked toggle changes and reports before A calls its
    // own listeners.
    EXPECT_EQ(heard, (std::vector<std::string>{"B on", "A on"}));
    a.IsBlocked = true;
    scene.Tap(a.GetView());
    EXPECT_TRUE(a.IsOn);
}

TEST_F(Widgets, RemovedListenerStillHearsChangesOfTheSameFrame) {
    auto& t = MakeToggle(scene.Root(), "A", false);
    Step();
    int calls = 0;
    // Declared before the listener is added because the callback captures it by reference and
    // reads the id that is assigned afterwards.
    ICustomToggle::ListenerId id = 0;
    id = t.AddListener([&](bool) {
        ++calls;
        t.RemoveListener(id); // asks for its own removal while being called
    });
    t.Toggle(true, false);
    t.Toggle(false, false);
    // The removal waits for the next frame, so the second change, made before any step, is still
    // heard. After the step the listener is gone.
    EXPECT_EQ(calls, 2);
    Step();
    t.Toggle(true, false);
    EXPECT_EQ(calls, 2);
    t.AddListener([&](bool) { ++calls; });
    // Unlike a single removal, clearing works at once: no step lies between it and the next
    // change.
    t.ClearListeners();
    t.Toggle(false, false);
    EXPECT_EQ(calls, 2);
}

class OptionGroups : public Widgets {
protected:
    // Makes one toggle for each entry, at most four as there are four names. The step at the end
    // lets the group settle its starting states. Both lists only grow, so after a second call
    // States() covers the toggles of both groups.
    CustomOptionGroup& MakeGroup(std::vector<bool> on, bool always, bool two) {
        View& g = Child(scene.Root(), "Group", {1000, 200});
        auto& group = g.AddComponent<CustomOptionGroup>();
        group.ShooldAllwaysActive = always;
        group.IsTwoTogglesActive = two;
        const char* names[] = {"A", "B", "C", "D"};
        for (std::size_t i = 0; i < on.size(); ++i) {
            auto& t = MakeToggle(g, names[i], on[i], &heard);
            // Must be set before the first step, in which the group puts its toggles in order.
            t.customOptionGroup = &group;
            toggles.push_back(&t);
        }
        Step();
        return group;
    }
    std::vector<bool> States() const {
        std::vector<bool> s;
        for (auto* t : toggles)
            s.push_back(t->IsOn);
        return s;
    }
    std::vector<CustomToggle*> toggles;
    std::vector<std::string> heard;
};

TEST_F(OptionGroups, AllwaysActiveGroupSwitchesTheFirstOnAndOthersOff) {
    MakeGroup({false, false, false}, true, false);
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(heard, (std::vector<std::string>{"A on"}));
    heard.clear();
    MakeGroup({false, true, true}, false, false); // a second group: first on stays, others go off
}

TEST_F(OptionGroups, StartKeepsOnlyTheFirstToggleThatIsOn) {
    auto& g = MakeGroup({false, true, true}, false, false);
    EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
    // The group also remembers the toggle it kept as the last active one.
    EXPECT_EQ(g.lastActieCustomToggle, toggles[1]);
}

TEST_F(OptionGroups, TappingTheChosenOptionChangesNothing) {
    MakeGroup({true, false, false}, true, false);
    heard.clear();
    scene.Tap(toggles[0]->GetView());
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(heard.empty());
    scene.Tap(toggles[2]->GetView());
    EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
    // The old option reports off before the new one reports on.
    EXPECT_EQ(heard, (std::vector<std::string>{"A off", "C on"}));
}

TEST_F(OptionGroups, TwoActiveGroupKeepsThePreviousChoice) {
    auto& g = MakeGroup({true, false, false}, false, true);
    scene.Tap(toggles[1]->GetView());
    scene.Tap(toggles[2]->GetView());
    // A is on at first, then B and C are tapped: the two latest choices stay on and A goes off.
    EXPECT_EQ(States(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(g.lastActieCustomToggle, toggles[2]);
    heard.clear();
    scene.Tap(toggles[2]->GetView()); // the chosen one again: listeners hear true once more
    EXPECT_EQ(heard, (std::vector<std::string>{"B off", "C on"}));
    // Tapping C twice pushes B out, so a single option remains although the group allows two.
    EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
}

TEST_F(Widgets, ToggleTapPlaysItsClip) {
    auto& t = MakeToggle(scene.Root(), "A", false);
    // Added to the toggle's own view, where the tap has to find it.
    auto& animation = t.GetView().AddComponent<Animation>();
    animation.AddClip(AnimationClip::Punch("autoClickAnim"));
    Step();
    scene.Tap(t.GetView());
    EXPECT_TRUE(animation.IsPlaying());
    EXPECT_EQ(animation.CurrentClip(), "autoClickAnim");
    StepSeconds(0.5);
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_EQ(t.GetView().LocalScale(), (Vec2{1, 1})); // back at rest
}

TEST_F(Widgets, TutorArrowStandsOnTheSideAndBounces) {
    struct Case {
        ArrowPosition dir;
        float rotation;
        Vec2 anchor;
        Vec2 bounce;
    };
    // Angles turn anticlockwise and the arrow points right at 0, so it stands unturned on the
    // left, points up from below at 90, left at 180 and down from above at 270. Each bounce leads
    // away from the target.
    const Case cases[] = {{ArrowPosition::top, 270, {0.5f, 1}, {0, 30}},
                          {ArrowPosition::bottom, 90, {0.5f, 0}, {0, -30}},
                          {ArrowPosition::left, 0, {0, 0.5f}, {-30, 0}},
                          {ArrowPosition::right, 180, {1, 0.5f}, {30, 0}}};
    View& root = Child(scene.Root(), "TutorArrow", {300, 120}); // the size of the control it points at
    auto& tutor = root.AddComponent<TutorArrow>();
    tutor.arrow = &Child(root, "Arrow", {100, 60});
    tutor.tutorText = &Child(root, "Text").AddComponent<Text>();
    for (const Case& c : cases) {
        tutor.SetArrowDir({200, 300}, c.dir, "tap\nhere");
        EXPECT_EQ(tutor.arrow->Rotation(), c.rotation);
        EXPECT_EQ(tutor.arrow->AnchorMin(), c.anchor);
        // Checked before any step: a new direction resets the offset left over from the previous
        // bounce.
        EXPECT_EQ(tutor.arrow->AnchoredPosition(), (Vec2{0, 0}));
        EXPECT_NEAR(root.WorldPosition().x, 200, 1e-3);
        EXPECT_NEAR(root.WorldPosition().y, 300, 1e-3);
        StepSeconds(0.5);
        EXPECT_NEAR(tutor.arrow->AnchoredPosition().x, c.bounce.x, 0.5);
        EXPECT_NEAR(tutor.arrow->AnchoredPosition().y, c.bounce.y, 0.5);
        StepSeconds(0.5); // and back
        EXPECT_NEAR(tutor.arrow->AnchoredPosition().x, 0, 0.5);
        // The tip rests on the target's side and the bounce takes it away: never into the target.
        const Rect target = root.WorldBounds();
        // Sixty frames are one second, a whole bounce out and back, so each phase of it is
        // checked.
        for (int frame = 0; frame < 60; ++frame) {
            const Rect a = tutor.arrow->WorldBounds();
            // Two rectangles are apart if they are separated along one axis; one true condition is
            // enough. Half a pixel allows for rounding.
            const bool outside = a.y >= target.y + target.h - 0.5f || a.y + a.h <= target.y + 0.5f ||
                                 a.x >= target.x + target.w - 0.5f || a.x + a.w <= target.x + 0.5f;
            ASSERT_TRUE(outside) << "side " << static_cast<int>(c.dir) << ", frame " << frame;
            Step();
        }
    }
    EXPECT_EQ(tutor.tutorText->GetText(), "tap\nhere");
    EXPECT_THROW(tutor.SetArrowDir({}, static_cast<ArrowPosition>(7), ""), std::out_of_range);
}

TEST_F(Widgets, ProgressBarSlidesInFromTheLeft) {
    View& track = Child(scene.Root(), "Track", {200, 20});
    track.AddComponent<RectMask>();
    View& bar = Child(track, "Bar", {200, 20});
    auto& progress = bar.AddComponent<MinerProgressHelper>();
    progress.Progress(0.9f); // before the start: ignored
    Step();
    // At zero progress the bar lies one full width, 200, to the left. Half progress moves it by
    // 0.5 x 200, to -100.
    EXPECT_FLOAT_EQ(bar.LocalPosition().x, -200);
    EXPECT_FLOAT_EQ(progress.startPosition, -200);
    progress.Progress(0.5f);
    Step();
    EXPECT_FLOAT_EQ(bar.LocalPosition().x, -100);
    progress._defaultSprite = Sprites::Rounded(10);
    progress._eventSprite = Sprites::Rounded(12);
    bar.AddComponent<Image>();
    progress.SetProgressSprite("event");
    EXPECT_EQ(bar.GetComponent<Image>()->sprite, progress._eventSprite);
    // A name that is not known chooses the default sprite.
    progress.SetProgressSprite("anything");
    EXPECT_EQ(bar.GetComponent<Image>()->sprite, progress._defaultSprite);
}

TEST_F(Widgets, AutobarStripesRunHalfACycleApart) {
    View& bar = Child(scene.Root(), "Autobar", {516, 40});
    auto& anim = bar.AddComponent<AutobarAnim>();
    anim.duration = 2;
    anim.autoPart1 = &Child(bar, "Part1", {50, 40});
    anim.autoPart2 = &Child(bar, "Part2", {50, 40});
    anim.orangeSprite = Sprites::Art("stripe");
    bar.AddComponent<Image>();
    Step();
    StepSeconds(1);
    // A stripe crosses 516 units in 2 s, 258 per second, so the first is halfway after 1 s while
    // the second is only setting off. The extra step before is worth at most 4.3 units, within the
    // tolerance of 5.
    EXPECT_NEAR(anim.autoPart1->LocalPosition().x, 258, 5);
    EXPECT_NEAR(anim.autoPart2->LocalPosition().x, 0, 5);
    StepSeconds(1.5);
    // After 2.5 s the first stripe is 0.5 s into its second run: 0.5 x 258 = 129.
    EXPECT_NEAR(anim.autoPart1->LocalPosition().x, 129, 5); // restarted
    anim.SetOrange();
    EXPECT_EQ(bar.GetComponent<Image>()->sprite, anim.orangeSprite);
}

TEST_F(Widgets, ParticleStopperLogsTheEndOfABurstAndTriggers) {
    View& emitter = Child(scene.Root(), "Particles", {10, 10});
    auto& particles = emitter.AddComponent<ParticleSystem>();
    // Without gravity or spread and with a single speed, the particles fly straight at the trigger
    // instead of meeting it by chance.
    particles.gravity = 0;
    particles.spreadDegrees = 0;
    particles.minSpeed = particles.maxSpeed = 1000;
    View& trigger = Child(scene.Root(), "Trigger", {200, 200});
    trigger.SetAnchoredPosition({0, 300});
    particles.trigger = &trigger;
    emitter.AddComponent<ParticleStopper>();
    Step();
    particles.Play();
    EXPECT_TRUE(particles.IsPlaying());
    StepSeconds(1);
    EXPECT_FALSE(particles.IsPlaying());
    EXPECT_TRUE(Logged("I particle system stopped"));
    // Whole lines are compared, so the spelling has to stay the same as in the logged message.
    EXPECT_TRUE(Logged("I partile trigger"));
}

TEST_F(Widgets, TestOverlayAveragesFrameRatesAndIsOffOutsideTestBuilds) {
    View& off = scene.Root().AddChild("Off");
    off.AddComponent<TestModeViewer>(TestModeInfo{});
    EXPECT_FALSE(off.ActiveSelf());

    View& on = scene.Root().AddChild("On");
    auto& viewer = on.AddComponent<TestModeViewer>(
        TestModeInfo{true, "2026-01-01 10:00", "LocalHost", "0.1.0", "abc1234"});
    EXPECT_EQ(viewer.FontPixelSize(), 20); // 40 x 562/1125 = 19.98
    EXPECT_NEAR(viewer.FpsRect().x, 30 * 562.f / 1125, 1e-3);
    Step(4, 1.0 / 50);
    EXPECT_EQ(viewer.SmallAverageFps(), 0); // the short average moves every fifth sample only
    // Three samples of 50 over four entries give 150 / 4 = 37.5, cut to 37.
    EXPECT_EQ(viewer.BigAverageFps(), 37);  // entries 0..3 over 4: entry 0 stays 0 until the ring wraps
    Step(1, 1.0 / 50);
    EXPECT_EQ(viewer.SmallAverageFps(), 50);
    Step(4, 1.0 / 25);
    // Four slower samples leave the short average alone; the fifth then replaces it with 25, with
    // nothing left of the earlier 50.
    EXPECT_EQ(viewer.SmallAverageFps(), 50);
    Step(1, 1.0 / 25);
    EXPECT_EQ(viewer.SmallAverageFps(), 25);
    EXPECT_EQ(viewer.ButtonText(), fmt::format("25 ({})", viewer.BigAverageFps()));
    EXPECT_EQ(viewer.SampleCount(), 10);

    scene.Tap(*on.FindChild("FpsButton"));
    EXPECT_TRUE(viewer.IsInfoShowing());
    EXPECT_EQ(viewer.InfoText(), "2026-01-01 10:00 | LocalHost | 0.1.0 | abc1234");
    // Returning to the app empties the samples, so the time spent away does not distort the
    // averages.
    loop.NotifyReturn();
    EXPECT_EQ(viewer.SampleCount(), 0);
    // A rate is one over the frame time, which has no value for a time of zero.
    Step(1, 0.0); // a frame without time adds no sample
    EXPECT_EQ(viewer.SampleCount(), 0);
}

TEST_F(Widgets, DeveloperBenchMinesIntoTheAmount) {
    View& page = Child(scene.Root(), "Bench");
    auto& logic = page.AddComponent<GameLogic>();
    logic.text = &Child(page, "Amount").AddComponent<Text>();
    auto& miner = page.AddComponent<MinerHelper>();
    miner.gameLogic = &logic;
    miner.initialBase = 2;
    miner.isOn = true;
    miner.AddMiner();
    miner.AddLevel(); // 2 miners at level 2: 8 per period
    Step();
    StepSeconds(1.05);
    // The period is 1 s, and 1.05 s plus the first step passes it once. The base of 2 times 2
    // miners times level 2 gives 8.
    EXPECT_EQ(logic.amount, LargeNumber(8));
    for (int i = 0; i < 15; ++i)
        miner.IncreaseSpeed();
    EXPECT_EQ(miner.SpeedUps(), 12);
    // Only 12 of the 15 requests count, each halving the interval: 1 s / 2^12 = 1/4096 s.
    EXPECT_DOUBLE_EQ(miner.interval, 1.0 / 4096);
    // Switched off so that the amount stands still while the step brings the text up to date;
    // otherwise the two could differ.
    miner.isOn = false;
    Step();
    EXPECT_EQ(logic.text->GetText(), logic.amount.ToString());
}

} // namespace
} // namespace idlerig
