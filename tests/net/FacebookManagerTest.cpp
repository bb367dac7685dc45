/*
 * Drives the Facebook start-up against a simulated SDK whose timers belong to the main loop, so
 * results arrive as frames are stepped. A first call initializes and then sends the activation
 * event, a repeated call after success sends just that event, and one after a failure initializes
 * again.
 */
#include "NetFixture.h"

#include <gtest/gtest.h>

namespace idlerig::testing {
namespace {

using FacebookManagerTest = NetFixture;

TEST_F(FacebookManagerTest, InitializesOnceThenOnlyActivates) {
    auto sdk =
        std::make_shared<SimulatedSocialSdk>(loop.GetTimers(), SimulatedSocialSdk::Settings{0.3, true, 0.2});
    std::vector<double> scales;
    FacebookManager facebook(sdk, [&](double scale) { scales.push_back(scale); });

    facebook.Initialize();
    EXPECT_TRUE(Logged("Facebook SDK Initialized = false"));
    EXPECT_TRUE(Logged("Facebook SDK Try To Initialize"));
    EXPECT_EQ(scales, std::vector<double>{0.0}); // covered by the SDK
    // Five frames of 0.1 s make 0.5 s of simulated time, enough for the SDK to answer and for the
    // scale to return from 0 to 1.
    loop.StepFrames(5, 0.1);
    EXPECT_EQ(scales, (std::vector<double>{0.0, 1.0}));
    EXPECT_TRUE(sdk->IsInitialized());
    EXPECT_EQ(sdk->Events(), std::vector<std::string>{"activate_app"});
    EXPECT_TRUE(Logged("Facebook SDK Initialized = true"));

    facebook.Initialize();
    EXPECT_EQ(sdk->InitCalls(), 1);
    EXPECT_EQ(sdk->Events(), (std::vector<std::string>{"activate_app", "activate_app"}));
}

TEST_F(FacebookManagerTest, AFailedInitializationIsAWarning) {
    auto sdk =
        std::make_shared<SimulatedSocialSdk>(loop.GetTimers(), SimulatedSocialSdk::Settings{0.3, false, 0});
    FacebookManager facebook(sdk, {});
    facebook.Initialize();
    loop.StepFrames(5, 0.1);
    EXPECT_TRUE(Logged("Failed to Initialize the Facebook SDK"));
    EXPECT_TRUE(sdk->Events().empty());
    facebook.Initialize(); // tries again
    EXPECT_EQ(sdk->InitCalls(), 2);
}

} // namespace
} // namespace idlerig::testing
