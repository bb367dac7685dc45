/*
 * Tests the rewarded-ad manager against a simulated ads service, without real waiting. The manager
 * and the service share the timers of one FrameStepper, so loads, retries and callbacks move on
 * only when a test runs frames. A typical test initializes, runs long enough for an ad to load,
 * shows it, ends it through the service and counts the callbacks. The last test covers the consent
 * settings button with a service of its own.
 */
#include "services/ApplovinManager.h"
#include "services/SimulatedAdsService.h"

#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace idlerig {
namespace {

using test::FrameStepper;
using test::LogCapture;

// Seconds that one simulated load takes. The expected gaps between loads are built on it.
constexpr double kLoad = 1.0;

class ApplovinManagerTest : public ::testing::Test {
protected:
    ApplovinManagerTest() {
        SimulatedAdsSettings settings;
        settings.initializeSeconds = 0.5;
        settings.loadSeconds = kLoad;
        settings.adSeconds = 5;
        ads = std::make_shared<SimulatedAdsService>(frames.timers, settings);
        manager = std::make_unique<ApplovinManager>(ads, frames.timers,
                                                    ApplovinSettings{"sdk-key", "0123456789abcdef"});
        // The times at which loads are asked for, read from the service's counter every frame.
        watch = frames.timers.EveryFrame([this](double) {
            // A load is stamped with the time of the frame that notices it, hence the tolerances
            // in the tests. Several requests within one frame would give a single entry.
            if (ads->LoadRequests() != seenLoads) {
                seenLoads = ads->LoadRequests();
                loadTimes.push_back(frames.now);
            }
        });
    }

    // Runs 0.5 + 1 + 0.2 = 1.7 seconds: initialization, one load and a small margin. It may be
    // called again on an initialized manager to wait for the next ad.
    void InitializeAndLoad() {
        manager->Initialize();
        frames.Run(0.5 + kLoad + 0.2);
        ASSERT_TRUE(manager->IsAdsReady());
    }

    // Counts instead of flags, so that a callback called twice is noticed.
    struct Outcomes {
        int rewards = 0;
        int skips = 0;
    };
    // The callbacks keep a reference to the outcomes, which must therefore live until the showing
    // has ended. The extra frame lets the show take effect.
    void Show(Outcomes& outcomes) {
        manager->ShowRewardedAd([&outcomes] { ++outcomes.rewards; }, [&outcomes] { ++outcomes.skips; });
        frames.Frame();
    }

    // Declared first, so its timers exist before the service, the manager and the watch that use
    // them, and are destroyed after them.
    FrameStepper frames;
    std::shared_ptr<SimulatedAdsService> ads;
    std::unique_ptr<ApplovinManager> manager;
    Subscription watch;
    int seenLoads = 0;
    std::vector<double> loadTimes;
};

TEST_F(ApplovinManagerTest, NothingIsReadyBeforeInitializationAndAShowThenIsSkipped) {
    frames.Run(10);
    EXPECT_FALSE(manager->IsRewardedAdReady().Value());
    EXPECT_FALSE(manager->IsAdsReady());
    EXPECT_EQ(ads->LoadRequests(), 0);

    Outcomes early;
    Show(early);
    EXPECT_EQ(early.skips, 1);
    InitializeAndLoad(); // an early show leaves nothing behind that blocks later ones
    Outcomes later;
    Show(later);
    ads->CompleteShownAd();
    frames.Run(0.5);
    EXPECT_EQ(later.rewards, 1);
    // The early show had its one outcome, and the later reward must not reach its callbacks.
    EXPECT_EQ(early.rewards + early.skips, 1);
}

TEST_F(ApplovinManagerTest, RetryDelaysGrowToSixtyFourSeconds) {
    // The delay doubles with each attempt, 2 to the power of the attempt, up to the sixth: 2^6 =
    // 64. Attempt 50 shows that the cap holds where doubling on would give an enormous number.
    const std::pair<int, double> cases[] = {{1, 2},  {2, 4},  {3, 8},  {4, 16},
                                            {5, 32}, {6, 64}, {7, 64}, {50, 64}};
    for (auto [attempt, delay] : cases)
        EXPECT_EQ(ApplovinManager::RetryDelaySeconds(attempt), delay) << attempt;
}

TEST_F(ApplovinManagerTest, FailedLoadsRetryAfterTwoFourEightAndASuccessResetsTheCounter) {
    ads->FailNextLoads(3);
    std::vector<bool> readiness;
    auto subscription =
        manager->IsRewardedAdReady().SubscribeToChanges([&](bool ready) { readiness.push_back(ready); });
    manager->Initialize();
    // The parts add up to 19 seconds: initialization, three failed loads, waits of 2, 4 and 8, the
    // successful load and a margin. The short frames keep the measured times precise.
    frames.Run(0.5 + 3 * kLoad + 2 + 4 + 8 + kLoad + 0.5, 0.02);

    ASSERT_EQ(loadTimes.size(), 4u);
    // Measured from request to request, so the failed load itself counts: 3, 5 and 9 seconds.
    const double gaps[] = {kLoad + 2, kLoad + 4, kLoad + 8};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(loadTimes[i + 1] - loadTimes[i], gaps[i], 0.1) << "retry " << i + 1;
    EXPECT_TRUE(manager->IsRewardedAdReady().Value());
    EXPECT_EQ(manager->RetryAttempt(), 0);
    // Every load notifies "not ready", even when it already was; the success notifies "ready".
    EXPECT_EQ(readiness, (std::vector<bool>{false, false, false, false, true}));

    // After a show the next load fails: it waits 2 s again, not 16.
    ads->FailNextLoads(1);
    ads->CompleteShownAd(); // nothing is open: no effect
    // Empty callbacks are allowed, and the show must still lead to a reload.
    manager->ShowRewardedAd({}, {});
    frames.Frame();
    ads->SkipShownAd();
    const double reloadAsked = frames.now;
    frames.Run(kLoad + 2 + 0.3, 0.02);
    // Four loads came before the show. The fifth follows the closing at once and fails, and the
    // sixth comes 1 + 2 seconds later.
    ASSERT_EQ(loadTimes.size(), 6u);
    EXPECT_NEAR(loadTimes[4], reloadAsked, 0.15);
    EXPECT_NEAR(loadTimes[5] - loadTimes[4], kLoad + 2, 0.1);
}

TEST_F(ApplovinManagerTest, EachShowingEndsInExactlyOneOutcomeAndRequestsANewAd) {
    enum class End { WatchedToTheEnd, ClosedEarly, DisplayFailed, RewardThenCountdownClose };
    struct Case {
        End end;
        int rewards;
        int skips;
    };
    const Case cases[] = {
        {End::WatchedToTheEnd, 1, 0},
        {End::ClosedEarly, 0, 1},
        {End::DisplayFailed, 0, 1},
        {End::RewardThenCountdownClose, 1, 0},
    };
    // All cases use the same manager, so anything a showing left behind would disturb the next
    // one.
    for (const auto& c : cases) {
        InitializeAndLoad();
        const int loadsBefore = ads->LoadRequests();
        // Has to be set before the show, because it applies to the next one.
        if (c.end == End::DisplayFailed)
            ads->FailNextShow();
        Outcomes outcomes;
        Show(outcomes);
        switch (c.end) {
        case End::WatchedToTheEnd:
            ads->CompleteShownAd();
            break;
        case End::ClosedEarly:
            ads->SkipShownAd();
            break;
        case End::DisplayFailed:
            break;
        case End::RewardThenCountdownClose:
            // The ad lasts 5 seconds, so after 6 the reward is earned while the ad is still open.
            // Closing it then must not count as a skip.
            frames.Run(6); // the countdown grants the reward; the player closes afterwards
            ASSERT_NE(ads->ShownAd(), nullptr);
            EXPECT_TRUE(ads->ShownAd()->IsRewardEarned());
            ads->ShownAd()->Close();
            break;
        }
        frames.Run(1);
        ads->SkipShownAd(); // stray callbacks after the end change nothing
        frames.Run(1);
        EXPECT_EQ(outcomes.rewards, c.rewards) << static_cast<int>(c.end);
        EXPECT_EQ(outcomes.skips, c.skips) << static_cast<int>(c.end);
        EXPECT_GT(ads->LoadRequests(), loadsBefore) << static_cast<int>(c.end);
    }
}

TEST_F(ApplovinManagerTest, ASecondShowAfterTheFirstCallsOnlyItsOwnCallbacks) {
    InitializeAndLoad();
    Outcomes first, second;
    Show(first);
    ads->SkipShownAd();
    // Gives the replacement ad its 1 second to load, with a margin, so the second show has
    // something to open.
    frames.Run(kLoad + 0.2);
    Show(second);
    ads->CompleteShownAd();
    frames.Run(0.5);
    EXPECT_EQ(first.rewards, 0);
    EXPECT_EQ(first.skips, 1);
    EXPECT_EQ(second.rewards, 1);
    EXPECT_EQ(second.skips, 0);
}

TEST_F(ApplovinManagerTest, AShowAskedForWhileOneIsOpenIsSkippedAloneAndTheOpenOneStillRewards) {
    InitializeAndLoad();
    Outcomes open, doubleTap;
    Show(open);
    Show(doubleTap);
    // Far shorter than the 5 seconds of the ad, so the first showing is still open when the skip
    // of the second is checked.
    frames.Run(0.5);
    EXPECT_EQ(doubleTap.skips, 1);
    EXPECT_EQ(open.skips, 0);
    ads->CompleteShownAd();
    frames.Run(0.5);
    EXPECT_EQ(open.rewards, 1);
    EXPECT_EQ(open.skips, 0);
    EXPECT_EQ(doubleTap.rewards, 0);
}

TEST_F(ApplovinManagerTest, InitializingTwiceLeavesOneSetOfHandlers) {
    // Initialization takes 0.5 seconds, so the call at 0.2 falls before the service reports and
    // the third one after it.
    manager->Initialize();
    frames.Run(0.2);
    manager->Initialize(); // a second sign-in, before and after the service reported
    frames.Run(0.5 + kLoad + 0.5);
    manager->Initialize();
    frames.Run(0.5 + kLoad + 0.5);
    // If every call subscribed again, there would be three handlers here and one watched ad would
    // be rewarded three times.
    const auto& events = ads->Rewarded();
    EXPECT_EQ(events.loaded.SubscriberCount(), 1u);
    EXPECT_EQ(events.receivedReward.SubscriberCount(), 1u);
    EXPECT_EQ(events.hidden.SubscriberCount(), 1u);
    EXPECT_EQ(ads->Initialized().SubscriberCount(), 1u);
    ASSERT_TRUE(manager->IsAdsReady());

    Outcomes outcomes;
    Show(outcomes);
    ads->CompleteShownAd();
    frames.Run(0.5);
    EXPECT_EQ(outcomes.rewards, 1);
    EXPECT_EQ(outcomes.skips, 0);
}

TEST_F(ApplovinManagerTest, ARandomFailureRateStillEndsWithAnAdReady) {
    ads->Settings().failureRate = 0.5;
    manager->Initialize();
    // Even if every load failed, with waits of up to 64 seconds, there would be a dozen or more
    // attempts in 600 seconds, so at a rate of one half an ad is all but certain.
    frames.Run(600, 0.5);
    EXPECT_TRUE(manager->IsRewardedAdReady().Value());
    EXPECT_TRUE(manager->IsAdsReady());
}

TEST(UiUmpSettingsButtonTest, ActiveOnlyInTheGdprRegionAndConsentErrorsAreLogged) {
    const std::pair<ConsentFlowUserGeography, bool> cases[] = {
        {ConsentFlowUserGeography::Unknown, false},
        {ConsentFlowUserGeography::Gdpr, true},
        {ConsentFlowUserGeography::Other, false},
    };
    for (auto [geography, active] : cases) {
        FrameStepper frames;
        SimulatedAdsSettings settings;
        settings.geography = geography;
        // The error is set for every region, so a log without it shows that the click opened no
        // form.
        settings.consentFormError = AdError{7, "form unavailable"};
        SimulatedAdsService ads(frames.timers, settings);
        UiUmpSettingsButton button(ads);
        button.Start();
        EXPECT_EQ(button.IsActive(), active);

        LogCapture log;
        button.OnClick();
        frames.Run(0.3);
        // The same flag serves for both checks: an inactive button ignores the click, and an
        // active one logs the error.
        EXPECT_EQ(log.Contains("form unavailable"), active);
    }
}

} // namespace
} // namespace idlerig
