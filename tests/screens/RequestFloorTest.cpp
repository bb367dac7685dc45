// Requests against a server that answers nothing useful, in fast-forwarded runs as the headless
// game drives them: whatever the callers do on each reply, no endpoint is asked more often than the
// server client's floor allows, and the run goes on.

#include "PopupsFixture.h"

#include "ui/NavigationSystem.h"

#include <map>

namespace idlerig::testing {
namespace {

class RequestFloorTest : public PopupsTest {
protected:
    static constexpr double Floor = 2; // the server client's floor between requests of one endpoint

    // The requests per path sent since `before` (counts of outage->Counts()).
    std::map<std::string, int> SentSince(const std::map<std::string, int>& before) const {
        std::map<std::string, int> sent;
        for (const auto& [path, count] : outage->Counts()) {
            const auto it = before.find(path);
            sent[path] = count - (it == before.end() ? 0 : it->second);
        }
        return sent;
    }
};

// The server goes away mid-run and the player presses RECONNECT whenever it can be pressed (as the
// built-in player does): each press asks for the user record, whose failure makes the button
// usable again at once.
TEST_F(RequestFloorTest, AServerGoneMidRunIsAskedNoMoreThanEveryFewSeconds) {
    withOutageTransport = true;
    StartPastTutorial(server->BaseAddress());
    outage->down = true;
    Player().TryToGetMe();
    ASSERT_TRUE(PumpUntil([&] { return Main().Navigation().noInternetPopupShows; }));
    const auto before = outage->Counts();
    constexpr double Seconds = 60;
    const double played = FastForwardFor(Seconds, [&] {
        if (IsUsable("InfoPopup/CtaButton"))
            ViewPath::Tap(Ui(), "InfoPopup/CtaButton");
    });
    ASSERT_NEAR(played, Seconds, Frame) << "the fast-forwarded run went on";
    const auto sent = SentSince(before);
    for (const auto& [path, count] : sent)
        EXPECT_LE(count, Seconds / Floor + 1) << path;
    EXPECT_GE(sent.at("/api/v2/users/me"), Seconds / Floor / 2) << "the presses were still tried";

    outage->down = false; // back: the next press reconnects and the popup goes
    ASSERT_TRUE(PumpUntil([&] {
        if (IsUsable("InfoPopup/CtaButton"))
            ViewPath::Tap(Ui(), "InfoPopup/CtaButton");
        return !Main().Navigation().noInternetPopupShows;
    }));
}

} // namespace
} // namespace idlerig::testing
