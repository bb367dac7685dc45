// The support popup: the version, the music and sound switches (stored, applied to the sound
// manager at once, and the same after a restart), and the five links, each opened and reported.

#include "PopupsFixture.h"

#include "services/SoundManager.h"
#include "ui/CustomToggle.h"
#include "ui/NavigationSystem.h"

namespace idlerig::testing {
namespace {

// Helpers for the popup over a running main scene, so a test has to start the game past the
// tutorial before using them. The sound manager is looked up in the app's container on each call,
// so no reference to it is held across a restart.
class SupportPopupPresenterTest : public PopupsTest {
protected:
    // The ASSERT ends only this helper, not the test that called it: after a failure here the
    // test's later lines still run.
    void OpenSupport() {
        Main().Navigation().ShowSupportPopup();
        Step(0.5);
        ASSERT_TRUE(IsShown("SupportPopup"));
    }
    // Reads the toggle's own state, apart from the sound manager's flag and the stored value. The
    // name must be that of a CustomToggle under the popup, since the result is dereferenced
    // directly.
    bool SwitchIsOn(const std::string& name) const {
        return Find("SupportPopup/" + name)->GetComponent<CustomToggle>()->IsOn;
    }
    SoundManager& Sound() const { return *app->Container().Resolve<SoundManager>(); }
};

TEST_F(SupportPopupPresenterTest, TheSwitchesAreAppliedAtOnceStoredAndTheSameAfterARestart) {
    StartPastTutorial(server->BaseAddress());
    OpenSupport();
    EXPECT_EQ(TextOf("SupportPopup/AppVersionText"), "Version " + Device().AppVersion());
    EXPECT_EQ(Events("support_showed").size(), 1u);
    EXPECT_TRUE(SwitchIsOn("MusicToggle"));
    EXPECT_TRUE(SwitchIsOn("SoundsToggle"));
    // Music must be playing here, or the check that the switch stops it would pass without proving
    // anything.
    ASSERT_TRUE(Sound().musicSource().IsPlaying());
    Screenshot("support.png");

    Tap("SupportPopup/MusicToggle");
    EXPECT_FALSE(Sound().musicSource().IsPlaying()) << "the music stops at once";
    EXPECT_FALSE(SoundManager::IsMusicEnabled);
    EXPECT_FALSE(PlayerPrefsHelper::IsMusicEnabled());
    Tap("SupportPopup/SoundsToggle");
    EXPECT_FALSE(SoundManager::IsSoundEnabled) << "effects are muted from now on";
    EXPECT_FALSE(PlayerPrefsHelper::IsSoundEnabled());

    RestartGame();
    EXPECT_FALSE(SoundManager::IsMusicEnabled);
    EXPECT_FALSE(SoundManager::IsSoundEnabled);
    EXPECT_FALSE(Sound().musicSource().IsPlaying()) << "the main scene does not start switched-off music";
    OpenSupport();
    EXPECT_FALSE(SwitchIsOn("MusicToggle"));
    EXPECT_FALSE(SwitchIsOn("SoundsToggle"));

    // Turning the switch on must start the music in the running scene, with no second restart.
    Tap("SupportPopup/MusicToggle");
    EXPECT_TRUE(Sound().musicSource().IsPlaying());
    EXPECT_TRUE(PlayerPrefsHelper::IsMusicEnabled());
    Tap("SupportPopup/SoundsToggle");
    EXPECT_TRUE(SoundManager::IsSoundEnabled);
}

TEST_F(SupportPopupPresenterTest, EachLinkOpensItsAddressAndIsReported) {
    StartPastTutorial(server->BaseAddress());
    OpenSupport();
    const std::string pages = server->BaseAddress() + "/pages/";
    const struct {
        const char* button;
        std::string url;
        const char* event;
    } links[] = {
        {"SendEmailButton", "mailto:support@idlerig.example", "clicked_send_email"},
        {"RateAppButton", "market://details?id=" + Device().PackageId(), "clicked_rate_app"},
        {"PrivacyButton", pages + "privacy_policy", "clicked_privacy_policy"},
        {"TermsButton", pages + "terms", "clicked_terms_of_use"},
        {"LicencesButton", pages + "licenses", "clicked_licenses"},
    };
    for (const auto& link : links) {
        // Counted anew for each link, because the list grows through the loop: with two addresses
        // before the tap there must be three after it, so back() is this link's own.
        const std::size_t opened = OpenedUrls().size();
        Tap(std::string("SupportPopup/") + link.button);
        ASSERT_EQ(OpenedUrls().size(), opened + 1) << link.button;
        EXPECT_EQ(OpenedUrls().back(), link.url);
        EXPECT_EQ(Events(link.event).size(), 1u) << link.event;
    }
    // The loop taps all five links without reopening the popup, so it has to stay open until this
    // tap.
    Tap("SupportPopup/CloseButton");
    Step(0.5);
    EXPECT_FALSE(IsShown("SupportPopup"));
}

} // namespace
} // namespace idlerig::testing
