// The game's transport bound: requests beyond it end at once without reaching the network, and the
// requests the game waits for are counted apart from background ones.

#include "../net/FakeHttpTransport.h"

#include "engine/Clock.h"
#include "engine/MainLoop.h"
#include "game/BoundedHttpTransport.h"

#include <gtest/gtest.h>

namespace idlerig {
namespace {

// Fills the transport to its bound of three, has a fourth request refused, then frees the places
// one by one and checks both counts after the changes.
TEST(BoundedHttpTransport, RefusesRequestsBeyondItsBoundAndCountsTheAwaitedOnes) {
    MainLoop loop(std::make_shared<ManualClock>());
    auto inner = std::make_shared<testing::FakeHttpTransport>();
    BoundedHttpTransport::Settings settings;
    settings.maxInFlight = 3;
    // PUT stands for background work here: it takes up a place in the bound but is left out of the
    // awaited count.
    settings.isBackground = [](const HttpRequest& r) { return r.method == HttpMethod::Put; };
    BoundedHttpTransport transport(loop, inner, settings);

    std::vector<HttpEndState> ended;
    auto send = [&](HttpMethod method) {
        HttpRequest request;
        request.method = method;
        request.url = "http://game.test/x";
        return transport.Send(request, [&](const HttpResult& r) { ended.push_back(r.state); });
    };
    send(HttpMethod::Get);
    send(HttpMethod::Put);
    send(HttpMethod::Get);
    EXPECT_EQ(transport.InFlight(), 3u);
    EXPECT_EQ(transport.AwaitedInFlight(), 2u);

    const auto refused = send(HttpMethod::Get);
    EXPECT_EQ(inner->sent.size(), 3u) << "the fourth never reaches the network";
    EXPECT_TRUE(ended.empty()) << "its end comes on the next frame, not inside Send";
    // A frame of no length is enough to deliver the refusal.
    loop.StepFrame(0.0);
    EXPECT_EQ(ended, std::vector<HttpEndState>{HttpEndState::TransportError});
    EXPECT_TRUE(refused.IsDone());

    // The index is the request's position in the inner transport's list; the refused request has
    // none, so the later GET becomes number 3.
    inner->Reply(1, 200, ""); // the upload ends
    EXPECT_EQ(transport.InFlight(), 2u);
    EXPECT_EQ(transport.AwaitedInFlight(), 2u);
    send(HttpMethod::Get); // room again
    EXPECT_EQ(inner->sent.size(), 4u);
    inner->Reply(0, 200, "");
    // A request that fails must give back its place just as an answered one does.
    inner->EndWith(2, HttpEndState::ConnectTimeout);
    inner->Reply(3, 200, "");
    EXPECT_EQ(transport.InFlight(), 0u);
    EXPECT_EQ(transport.AwaitedInFlight(), 0u);
}

} // namespace
} // namespace idlerig
