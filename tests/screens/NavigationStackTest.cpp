// The navigation stack holds exactly the screens on show after flows that used to leave an entry
// behind (the screen tests' fixture also checks this after every test): the house ad still up when
// the welcome-back popup comes over it and opens the house ad again as it closes, and the
// no-internet popup, shown over an information popup, closed by a reconnect.

#include "PopupsFixture.h"

#include "ui/NavigationSystem.h"

namespace idlerig::testing {
namespace {

class NavigationStackTest : public PopupsTest {
protected:
    NavigationSystem& Navigation() const { return Main().Navigation(); }
};

TEST_F(NavigationStackTest, TheHouseAdOpenedAgainByTheWelcomeBackPopupClosesWithOneTap) {
    DevServerProxy proxy(*server);
    StartPastTutorial(proxy.BaseAddress());
    ASSERT_TRUE(Player().IsCustomAdAvailable());
    Line(1).Own(); // a bot line mines while the player is away
    Line(1).SetAutomaticMiner(true);
    app->Controller()->ForceSaveData();
    PumpFor(0.5);
    Navigation().ShowCustomAdPopup(); // up when the player leaves, as the playground shows it
    Step(0.5);
    ASSERT_TRUE(IsShown("CustomAdPopup"));

    loop->NotifyBackground();
    PumpFor(0.2);
    proxy.AdvanceClock(3630);
    loop->NotifyReturn();
    ASSERT_TRUE(PumpUntil([&] { return IsShown("WelcomeBackPopup"); }));
    Step(1.5);
    Tap("WelcomeBackPopup/ContinueButton");
    Step(0.5);
    ASSERT_TRUE(IsShown("CustomAdPopup"));
    Tap("CustomAdPopup/CloseButton");
    Step(0.5);
    EXPECT_FALSE(IsShown("CustomAdPopup"));
    EXPECT_TRUE(Navigation().navigationStack.empty()) << StackProblems();
}

TEST_F(NavigationStackTest, TheNoInternetPopupOverAnInformationPopupLeavesNothingAfterTheReconnect) {
    withOutageTransport = true;
    StartPastTutorial(server->BaseAddress());
    Navigation().ShowInfoPopup({}, "NOT ENOUGH GEMS", "You need more gems.", "OK");
    Step(0.5);
    ASSERT_TRUE(IsShown("InfoPopup"));

    outage->down = true; // the connection goes while the popup is up
    Player().TryToGetMe();
    ASSERT_TRUE(PumpUntil([&] { return Navigation().noInternetPopupShows; }));
    Step(0.5);
    EXPECT_EQ(TextOf("InfoPopup/CtaButtonText"), "RECONNECT");

    outage->down = false;
    Tap("InfoPopup/CtaButton");
    ASSERT_TRUE(PumpUntil([&] { return !Navigation().noInternetPopupShows; }));
    Step(0.5);
    EXPECT_FALSE(IsShown("InfoPopup"));
    EXPECT_TRUE(Navigation().navigationStack.empty()) << StackProblems();
}

} // namespace
} // namespace idlerig::testing
