// The playground's answer to an absence (the offline earnings the game controller hands it): the
// BTC is always credited; the welcome-back popup opens only after more than a minute away with at
// least one bot line and the server reachable.

#include "ScreenFixture.h"

#include "engine/ServerTime.h"
#include "persistence/PlayerPrefsHelper.h"
#include "ui/NavigationSystem.h"

#include <algorithm>

namespace idlerig::testing {
namespace {

class PlaygroundTest : public ScreenTest {
protected:
    bool WelcomeBackOnStack() const {
        const auto& navigation = Main().Navigation();
        return std::find(navigation.navigationStack.begin(), navigation.navigationStack.end(),
                         navigation.welcomeBackPopup) != navigation.navigationStack.end();
    }
};

TEST_F(PlaygroundTest, AnAbsenceOfMoreThanAMinuteWithABotOpensTheWelcomeBackPopup) {
    struct Case {
        std::int64_t away;
        bool bot;
        bool welcomeBack;
    };
    StartGame();
    PlayerPrefsHelper::SaveTutorFinished();
    for (const Case c : {Case{61, true, true}, Case{60, true, false}, Case{3600, false, false}}) {
        Main().Navigation().BackToMainScreen();
        Line(0).SetAutomaticMiner(c.bot);
        const LargeNumber lifetime = Player().GetLifetimeBtc();
        Playground().CalculateOfflineEarnings(c.away, ServerTime::UtcNowTotalSeconds - c.away);
        Step(0.5);
        if (c.bot) { // a manual line mines nothing while away
            EXPECT_TRUE(Player().GetLifetimeBtc() > lifetime) << c.away << " s away";
        }
        EXPECT_EQ(WelcomeBackOnStack(), c.welcomeBack) << c.away << " s away, bot " << c.bot;
    }
}

} // namespace
} // namespace idlerig::testing
