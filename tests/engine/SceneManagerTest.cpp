/*
 * Covers switching scenes on a stepped main loop, together with operation watching, Unix time
 * conversion and height fitting. The fixture registers two scenes whose setup binds an eager
 * service and starts a routine; the service logs its destruction and the routine counts frames,
 * which makes a scene's lifetime visible from outside. Loading takes frames, so tests call
 * LoadScene and then FinishLoad before looking at the result. The remaining tests use their own
 * objects without the fixture.
 */
#include "engine/SceneManager.h"

#include "di/ServiceContainer.h"
#include "engine/Extension.h"
#include "engine/MainLoop.h"
#include "engine/ScaleToFitHeight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace idlerig {
namespace {

// A main-scene service that records when it ends.
struct SceneService {
    SceneService(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    // Writing from the destructor puts the end of the service in the same list as the making of
    // scenes, so their order can be compared.
    ~SceneService() { log->push_back(name + " ended"); }
    std::vector<std::string>* log;
    std::string name;
};
struct AppService {
    int value = 7;
};

Routine SceneRoutine(int* frames) {
    for (;;) {
        co_await NextFrame();
        ++*frames;
    }
}

class SceneManagerTest : public ::testing::Test {
protected:
    std::vector<std::string> log; // outlives the scenes that write to it
    int routineFrames = 0;
    MainLoop loop;
    ServiceContainer app;
    // Declared last and so destroyed first, while the loop, container and log that its scenes use
    // still exist.
    MySceneManager scenes{loop, app};

    void SetUp() override {
        app.BindSingle<AppService>([](ServiceContainer&) { return std::make_shared<AppService>(); });
        for (auto id : {Scenes::LoadingScene, Scenes::MainScene})
            scenes.RegisterScene(id, [this, id](Scene& scene) {
                auto name = std::string(ToString(id));
                log.push_back(name + " made");
                // No test resolves this service itself, so its "ended" entry depends on the eager
                // creation along with the scene.
                scene.Container()
                    .BindSingle<SceneService>([this, name](ServiceContainer& c) {
                        c.Resolve<AppService>(); // scene services see the app-wide ones
                        return std::make_shared<SceneService>(&log, name + " service");
                    })
                    .Eager();
                scene.Routines().Start(SceneRoutine(&routineFrames));
            });
    }
    // Steps frames until the running load ends (at most 10).
    void FinishLoad() {
        // The limit turns a load that never ends into failed checks instead of an endless loop.
        for (int i = 0; i < 10 && scenes.isSceneLoading; ++i)
            loop.StepFrame(0.016);
    }
};

TEST_F(SceneManagerTest, LoadsByNameWithProgressAndReplacesTheScene) {
    std::vector<float> progress;
    bool completed = false;
    auto op = scenes.LoadScene(Scenes::LoadingScene, true, true);
    ASSERT_NE(op, nullptr);
    auto watch = Extension::ToObservable(
        op, [&](float p) { progress.push_back(p); }, [&] { completed = true; });
    EXPECT_TRUE(scenes.isSceneLoading);
    FinishLoad();
    EXPECT_TRUE(completed);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(progress.back(), 1.0f);
    // is_sorted accepts equal neighbours, so repeated values pass and only a step backwards fails.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(scenes.IsScene(Scenes::LoadingScene));
    EXPECT_EQ(scenes.ActiveSceneName(), "LoadingScene");

    scenes.LoadScene(Scenes::MainScene);
    FinishLoad();
    EXPECT_TRUE(scenes.IsScene(Scenes::MainScene));
    // The old scene's services ended before the new scene was made.
    EXPECT_EQ(
        log, (std::vector<std::string>{"LoadingScene made", "LoadingScene service ended", "MainScene made"}));
}

TEST_F(SceneManagerTest, LoadingTheActiveSceneOrDuringALoadDoesNothing) {
    scenes.LoadScene(Scenes::MainScene);
    EXPECT_EQ(scenes.LoadScene(Scenes::LoadingScene), nullptr); // a load runs
    FinishLoad();
    EXPECT_EQ(scenes.LoadScene(Scenes::MainScene), nullptr); // already active
    EXPECT_FALSE(scenes.isSceneLoading);
    // A single entry shows that neither refused call was queued or ran a setup again.
    EXPECT_EQ(log, (std::vector<std::string>{"MainScene made"}));
    EXPECT_TRUE(scenes.IsScene(Scenes::MainScene));
}

TEST_F(SceneManagerTest, ASceneServicesAndRoutinesEndWithIt) {
    scenes.LoadScene(Scenes::MainScene);
    FinishLoad();
    loop.StepFrames(3, 0.016);
    const int beforeSwitch = routineFrames;
    EXPECT_GT(beforeSwitch, 0);
    scenes.LoadScene(Scenes::LoadingScene);
    FinishLoad();
    // Taken after the switch, so the frames spent loading are left out and only the three stepped
    // below count.
    const int afterSwitch = routineFrames;
    loop.StepFrames(3, 0.016);
    // Only the new scene's routine counts now: one per frame, not two.
    EXPECT_EQ(routineFrames - afterSwitch, 3);
    EXPECT_NE(std::find(log.begin(), log.end(), "MainScene service ended"), log.end());
    EXPECT_NE(app.TryResolve<AppService>(), nullptr); // app-wide services stay
}

TEST(Extension, ToObservableNeedsAnOperationAndStopsWhenCancelled) {
    EXPECT_THROW(
        {
            try {
                (void)Extension::ToObservable(nullptr, [](float) {});
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), "asyncOperation");
                // Rethrown so that EXPECT_THROW still sees the exception after its message has
                // been checked.
                throw;
            }
        },
        std::invalid_argument);

    auto op = std::make_shared<AsyncOperation>();
    int values = 0;
    bool completed = false;
    auto watch = Extension::ToObservable(
        op, [&](float) { ++values; }, [&] { completed = true; });
    op->Report(0.5f);
    // Disposed after one report, so neither the completion nor further progress from Finish
    // arrives and values stays at 1.
    watch.Dispose();
    op->Finish();
    EXPECT_EQ(values, 1);
    EXPECT_FALSE(completed);

    // A finished operation gives its final progress and completion at once.
    values = 0;
    auto late = Extension::ToObservable(
        op, [&](float p) { values += p == 1.0f; }, [&] { completed = true; });
    EXPECT_EQ(values, 1);
    EXPECT_TRUE(completed);
}

TEST(Extension, ConvertsUnixTime) {
    struct Case {
        double stamp;
        DateTime utc;
        std::int64_t total;
    };
    // The last DateTime field is milliseconds, so .75 becomes 750. For -1.5 the date goes back to
    // 23:59:58.500, while the total drops the fraction and gives -1 where rounding down would give
    // -2.
    const Case cases[] = {
        {0, {1970, 1, 1, 0, 0, 0, 0}, 0},
        {1700000000.75, {2023, 11, 14, 22, 13, 20, 750}, 1700000000},
        {-1.5, {1969, 12, 31, 23, 59, 58, 500}, -1}, // truncated toward zero
        {2147483647, {2038, 1, 19, 3, 14, 7, 0}, 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Extension::UnixTimeStampToDateTime(c.stamp), c.utc) << c.stamp;
        EXPECT_EQ(Extension::TotalSeconds(c.utc), c.total) << c.stamp;
    }
    EXPECT_EQ(
        Extension::TotalSeconds(std::chrono::system_clock::time_point(std::chrono::seconds(1234567890))),
        1234567890);
}

TEST(ScaleToFitHeight, ShrinksToFitButNeverGrowsOneFrameAfterStart) {
    struct Case {
        float height;
        float expected;
    };
    // The expected values fit a reference height of 1150: 575 / 1150 is 0.5, and 2000 / 1150 is
    // capped at 1. A height of 0 gives 0.
    for (auto c : {Case{575, 0.5f}, Case{2000, 1.0f}, Case{1150, 1.0f}, Case{0, 0.0f}}) {
        MainLoop loop;
        ScaleToFitHeight fit;
        // No case yields -1, so it shows that the setter has not run before the first frame.
        float scale = -1;
        fit.Start(
            loop.Routines(), [&] { return c.height; }, [&](float s) { scale = s; });
        EXPECT_EQ(scale, -1.0f);
        loop.StepFrame(0.016);
        EXPECT_FLOAT_EQ(scale, c.expected) << c.height;
    }
    EXPECT_FLOAT_EQ(ScaleToFitHeight::ScaleFor(500, 1000), 0.5f);
}

} // namespace
} // namespace idlerig
