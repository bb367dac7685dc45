// The start-up popups over the loading scene, each from a development server made to answer that
// way: no internet (a refused sign-in) with its retry, the forced update (a newer app version) and
// no access (a banned country), with their buttons.

#include "PopupsFixture.h"

#include "screens/loading/LoadingView.h"

namespace idlerig::testing {
namespace {

class StartupPopupsTest : public PopupsTest {
protected:
    bool InLoadingScene() const { return screens->Loading() != nullptr; }
    // Waits for the popup over the loading scene; the game goes no further meanwhile.
    bool PopupShows(const std::string& popup) {
        return PumpUntil([&] { return InLoadingScene() && IsActive(popup); });
    }
};

TEST_F(StartupPopupsTest, NoInternetTriesAgainOncePerTapAfterASecondUntilTheServerAnswers) {
    DevServerProxy proxy(*server);
    proxy.Refuse("/api/v2/users/sign_in", 503);
    Launch({562, 1218}, proxy.BaseAddress());
    ASSERT_TRUE(PopupShows("NoInternetPopup"));
    EXPECT_TRUE(IsUsable("NoInternetPopup/TryAgainButton"));
    EXPECT_FALSE(IsActive("NoInternetPopup/Loader"));
    Screenshot("startup_no_internet.png");

    const int signIns = proxy.Count("/users/sign_in");
    Tap("NoInternetPopup/TryAgainButton");
    Tap("NoInternetPopup/TryAgainButton"); // a double tap: the button waits, unusable
    EXPECT_FALSE(IsUsable("NoInternetPopup/TryAgainButton"));
    EXPECT_TRUE(IsActive("NoInternetPopup/Loader"));
    EXPECT_FALSE(IsActive("NoInternetPopup/TryAgainButtonText"));
    loop->NotifyBackground();
    loop->NotifyReturn(); // coming back while it tries makes it usable again
    Step(Frame);
    EXPECT_TRUE(IsUsable("NoInternetPopup/TryAgainButton"));
    EXPECT_FALSE(IsActive("NoInternetPopup/Loader"));
    PumpFor(0.5);
    EXPECT_EQ(proxy.Count("/users/sign_in"), signIns) << "nothing before the second is over";
    ASSERT_TRUE(PumpUntil([&] { return proxy.Answered("/users/sign_in") > signIns; }));
    PumpFor(0.5);
    EXPECT_EQ(proxy.Count("/users/sign_in"), signIns + 1) << "one try for the double tap";
    EXPECT_TRUE(IsActive("NoInternetPopup"));

    // Its close button tries again at once.
    Tap("NoInternetPopup/CloseButton");
    EXPECT_TRUE(PumpUntil([&] { return proxy.Count("/users/sign_in") == signIns + 2; }, 0.9));

    // Once that try has failed (a try that is under way is not doubled), the server answers again.
    ASSERT_TRUE(PumpUntil([&] { return proxy.Answered("/users/sign_in") == signIns + 2; }));
    PumpFor(0.3);
    proxy.Allow("/api/v2/users/sign_in");
    Tap("NoInternetPopup/TryAgainButton");
    ASSERT_TRUE(ReachMainScene()) << "the retry starts the game once the server answers";
}

TEST_F(StartupPopupsTest, ANewerVersionOnTheServerStopsTheStartWithTheUpdatePopup) {
    server = std::make_unique<DevServerProcess>(nlohmann::json{{"app_version", 3}});
    Launch({562, 1218}, server->BaseAddress());
    ASSERT_TRUE(PopupShows("ForceUpdatePopup"));
    Screenshot("startup_force_update.png");
    Tap("ForceUpdatePopup/UpdateButton");
    ASSERT_EQ(OpenedUrls().size(), 1u);
    EXPECT_EQ(OpenedUrls().back(), "market://details?id=com.idlerig.game") << "the server's update address";
    Tap("ForceUpdatePopup/CloseButton");
    EXPECT_EQ(OpenedUrls().size(), 2u) << "both buttons open the store";
    PumpFor(1.5);
    EXPECT_TRUE(IsActive("ForceUpdatePopup")) << "neither button closes it";
    EXPECT_FALSE(app->InMainScene());
}

TEST_F(StartupPopupsTest, ARefusedCountryGetsTheNoAccessPopupWithTheSupportMail) {
    server = std::make_unique<DevServerProcess>(nlohmann::json{{"banned_countries", {"US"}}});
    Launch({562, 1218}, server->BaseAddress());
    ASSERT_TRUE(PopupShows("NoAccessPopup"));
    Screenshot("startup_no_access.png");
    Tap("NoAccessPopup/ContactUsButton");
    ASSERT_EQ(OpenedUrls().size(), 1u);
    EXPECT_EQ(OpenedUrls().back(), "mailto:support@idlerig.example");
    EXPECT_EQ(Events("clicked_send_email_banned").size(), 1u);
    PumpFor(1.0);
    EXPECT_FALSE(app->InMainScene());
}

} // namespace
} // namespace idlerig::testing
