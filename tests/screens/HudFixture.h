#pragma once
// What the tests of the header, side panels, tap booster, bottom panel and menu share: a player who
// has been through the tutorial (its overlay would take every tap) coming back to the game, and
// watching the rewarded ad an information popup offers.

#include "ScreenFixture.h"

#include "persistence/PlayerPrefsHelper.h"
#include "services/SimulatedAdsService.h"
#include "ui/NavigationSystem.h"

namespace idlerig::testing {

class HudTest : public ScreenTest {
protected:
    void StartReturningPlayer(Vec2 window = {562, 1218}) {
        StartGame(window);
        PlayerPrefsHelper::SaveTutorFinished();
        ComeBackLater(window);
    }
    // Quits and starts again. A returning player is greeted by the house ad (once its banner's
    // picture has loaded, however long that takes) or, with bot lines after a while, by the
    // welcome-back popup: put away.
    void ComeBackLater(Vec2 window = {562, 1218}) {
        RestartGame(window);
        ASSERT_TRUE(PumpUntil([this] {
            return Player().IsCustomAdAvailable() || IsShown("WelcomeBackPopup");
        })) << "no greeting after the return";
        ASSERT_TRUE(PumpUntil([this] { return !Playground().HouseAdPending(); }));
        PumpFor(0.5);
        Main().Navigation().BackToMainScreen();
        Step(Frame);
    }
    // Taps the popup's "watch" once it is up and an ad is ready; the ad is then on screen.
    void Watch() {
        ASSERT_TRUE(PumpUntil([this] { return IsShown("InfoPopup") && IsUsable("InfoPopup/CtaButton"); }));
        Tap("InfoPopup/CtaButton");
        ASSERT_TRUE(PumpUntil([this] { return app->AdsSimulator().ShownAd() != nullptr; }));
    }
};

} // namespace idlerig::testing
