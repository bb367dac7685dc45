/*
 * Checks how push tokens reach the server, with the push SDK simulated and the transport answering
 * only on request. A test runs the dependency check, delivers tokens or messages through the SDK,
 * steps the main loop so they are handled, then inspects the requests sent and replies to them by
 * index. Uploads go on until one is accepted; after that, new tokens are stored but no longer
 * sent.
 */
#include "NetFixture.h"

#include "net/FCMHelper.h"
#include "net/SimulatedPushSdk.h"

#include <gtest/gtest.h>

namespace idlerig::testing {
namespace {

class FCMHelperTest : public NetFixture {
protected:
    // Runs the dependency check to its end on the main thread.
    void Initialize() {
        // The check ends off the frame loop: WaitIdle lets the SDK finish, and the frame after it
        // runs what was queued for the main thread. Swapping these two would step before the
        // result is there.
        fcm.InitializeFirebase();
        sdk.WaitIdle();
        loop.StepFrame(0.016);
    }
    std::size_t DeviceRequests() const {
        std::size_t n = 0;
        for (auto& s : transport.sent)
            n += s.request.url.ends_with("/devices/create") ? 1 : 0;
        return n;
    }

    SimulatedPushSdk sdk{SimulatedPushSdk::Settings{DependencyStatus::Available, "", false}};
    int pushMarks = 0;
    // Declared last, so it is built after the sdk and destroyed before it.
    FCMHelper fcm{api, sdk, loop, [this] { ++pushMarks; }};
};

TEST_F(FCMHelperTest, TokensAreSentUntilOneIsAccepted) {
    Initialize();
    EXPECT_TRUE(Logged("FIR TRY TO INITIALIZE"));
    EXPECT_TRUE(Logged("FIR success check dependencies"));
    EXPECT_EQ(pushMarks, 1);

    sdk.DeliverToken("token-one-aaaa");
    sdk.DeliverToken("token-two-bbbb");
    loop.StepFrame(0.016);
    ASSERT_EQ(DeviceRequests(), 2U); // both sent before any answer
    EXPECT_EQ(DecodeForm(transport.sent[0].request.body), (HttpFields{{"device[token]", "token-one-aaaa"}}));
    EXPECT_EQ(fcm.fcmToken(), "token-two-bbbb");
    EXPECT_FALSE(Logged("token-one-aaaa")); // the token itself is not logged

    transport.Reply(0, 500, "<html>");
    EXPECT_FALSE(fcm.deviceSendDone()); // a failed upload changes nothing
    // The first upload failed, so this one decides. Any order of replies is possible because each
    // is addressed by its index in transport.sent.
    transport.Reply(1, 201, "");
    EXPECT_TRUE(fcm.deviceSendDone());
    EXPECT_TRUE(Logged("FIR device sent done"));
    EXPECT_EQ(pushMarks, 2);

    sdk.DeliverToken("token-three-cccc");
    loop.StepFrame(0.016);
    fcm.SendDeviceCall();
    EXPECT_EQ(DeviceRequests(), 2U);
    EXPECT_EQ(fcm.fcmToken(), "token-three-cccc");
}

TEST_F(FCMHelperTest, AFailedUploadIsRetriedByTheNextCall) {
    fcm.SendDeviceCall(); // no token yet: nothing
    EXPECT_EQ(DeviceRequests(), 0U);
    Initialize();
    sdk.DeliverToken("token-one-aaaa");
    loop.StepFrame(0.016);
    transport.ReplyLast(422, R"({"error":{"type":"something_wrong"}})");
    EXPECT_FALSE(fcm.deviceSendDone());
    fcm.SendDeviceCall();
    ASSERT_EQ(DeviceRequests(), 2U);
    transport.ReplyLast(200, "ok");
    EXPECT_TRUE(fcm.deviceSendDone());
}

TEST_F(FCMHelperTest, ASecondInitializationKeepsOneHandler) {
    Initialize();
    // Without a guard, two handlers would upload the same token twice; one handler and one request
    // are expected below.
    Initialize();
    EXPECT_EQ(sdk.TokenHandlerCount(), 1U);
    sdk.DeliverToken("token-one-aaaa");
    loop.StepFrame(0.016);
    EXPECT_EQ(DeviceRequests(), 1U);

    sdk.DeliverMessage({"sender-7", "m1", "hello"});
    loop.StepFrame(0.016);
    EXPECT_TRUE(Logged("Received a new message from: sender-7"));
}

TEST_F(FCMHelperTest, UnavailableOrRefusedSdkRegistersNothing) {
    sdk.SetSettings({DependencyStatus::UnavailableUpdaterequired, "token-x", false});
    Initialize();
    EXPECT_TRUE(Logged("FIR Could not resolve all Firebase dependencies: UnavailableUpdaterequired"));
    EXPECT_EQ(sdk.TokenHandlerCount(), 0U);

    sdk.SetSettings({DependencyStatus::Available, "token-x", true});
    Initialize();
    EXPECT_TRUE(Logged("FIR exception push registration refused"));
    EXPECT_EQ(pushMarks, 0);
    EXPECT_EQ(DeviceRequests(), 0U);
}

TEST_F(FCMHelperTest, TheCurrentTokenIsDeliveredOnRegistration) {
    sdk.SetSettings({DependencyStatus::Available, "token-at-start", false});
    Initialize();
    // Registration happens in the frame inside Initialize; this further frame handles the token
    // that registration delivered.
    loop.StepFrame(0.016);
    ASSERT_EQ(DeviceRequests(), 1U);
    EXPECT_EQ(fcm.fcmToken(), "token-at-start");
}

} // namespace
} // namespace idlerig::testing
