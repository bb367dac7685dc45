// The investors screen as a player uses it, by taps on its views: the expected investors cut to a
// whole coefficient (below one the reset is off), the confirmation, the reset and the reload of
// the game with the investors kept, also after quitting and starting again.

#include "ScreenFixture.h"

#include "mining/SettingsSO.h"
#include "numbers/Utils.h"
#include "persistence/PlayerPrefsHelper.h"
#include "screens/investors/InvestorsPresenter.h"
#include "ui/NavigationSystem.h"

#include <cmath>
#include <fmt/format.h>

namespace idlerig::testing {
namespace {

class InvestorsScreenTest : public ScreenTest {
protected:
    void StartPlayedGame() {
        StartGame();
        PlayerPrefsHelper::SaveTutorFinished();
        RestartGame(); // past the tutorial, whose overlay would take the taps
    }
    void Open() {
        Main().Navigation().ShowInvestorsScreen();
        Step(0.5);
        ASSERT_TRUE(IsShown("InvestorsScreen"));
    }
    // This run's BTC raised until a reset would bring `investors` (150 × √(BTC × 10⁻¹⁴) with the
    // server's coefficients).
    void MineUntilExpected(double investors) {
        const double btc = std::pow(investors / 150, 2) * 1e14;
        const LargeNumber more = LargeNumber(btc) - Player().GetThisRunBtc();
        Player().AddMinedAmount(more);
        Step(Frame);
    }
    std::string Bonus(const LargeNumber& investors) const {
        const double coef = app->Container().Resolve<SettingsSO>()->coreProtoSettings->prestigeCoef;
        return fmt::format("+{}%", Utils::LNToString(investors * coef * 100.0, 2));
    }
};

TEST_F(InvestorsScreenTest, TheExpectedAmountIsCutToAWholeCoefficientAndBelowOneTheResetIsOff) {
    StartPlayedGame();
    Open();
    EXPECT_EQ(TextOf("InvestorsScreen/ExpectedInvestorText"), "0");
    EXPECT_FALSE(IsUsable("InvestorsScreen/RestartButton"));
    EXPECT_EQ(TextOf("InvestorsScreen/TotalInvestorsText"), "0");
    EXPECT_EQ(TextOf("InvestorsScreen/ProfitBonusText"), Bonus(LargeNumber()));

    const struct {
        double expected;
        const char* shown;
        bool usable;
    } cases[] = {{0.6, "0", false}, {1.9, "1", true}, {12.7, "12", true}, {12700, "12 Thousand", true}};
    for (const auto& c : cases) {
        MineUntilExpected(c.expected);
        EXPECT_EQ(TextOf("InvestorsScreen/ExpectedInvestorText"), c.shown) << c.expected;
        EXPECT_EQ(IsUsable("InvestorsScreen/RestartButton"), c.usable) << c.expected;
    }
    // Closing the confirmation without its button resets nothing.
    Tap("InvestorsScreen/RestartButton");
    Step(0.5);
    ASSERT_TRUE(IsShown("InfoPopup"));
    Tap("InfoPopup/CancelButton");
    Step(0.5);
    EXPECT_FALSE(IsShown("InfoPopup"));
    EXPECT_TRUE(Player().PrestigeAmount().Value() == LargeNumber());
    EXPECT_TRUE(Events("presige_performed").empty());
}

TEST_F(InvestorsScreenTest, TheConfirmedResetGrantsTheShownInvestorsAndReloadsTheGameWithThem) {
    StartPlayedGame();
    GiveUsd(Line(1).GetBasePrice() * 2.0);
    Tap("MinerNEM/InactiveButton");
    ASSERT_TRUE(Line(1).IsOwned().Value());
    Line(0).SetAutomaticMiner(true);
    Open();
    MineUntilExpected(1500); // shown and granted as 1 Thousand
    const LargeNumber lifetime = Player().GetLifetimeBtc();
    ASSERT_EQ(TextOf("InvestorsScreen/ExpectedInvestorText"), "1 Thousand");
    Tap("InvestorsScreen/RestartButton");
    Step(0.5);
    ASSERT_TRUE(IsShown("InfoPopup"));
    EXPECT_EQ(TextOf("InfoPopup/Title"), "CLAIM INVESTORS");
    EXPECT_EQ(TextOf("InfoPopup/Subtitle"),
              "Your current progress will be reset in exchange for Whale Investors.");
    EXPECT_EQ(TextOf("InfoPopup/CtaButtonText"), "RESET");

    const auto loads = app->MainSceneLoads();
    Tap("InfoPopup/CtaButton");
    const auto reset = Events("presige_performed");
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_EQ(reset[0]["investors_earned"], LargeNumber(1000).ToString());
    ASSERT_TRUE(PumpUntil([&] {
        return app->MainSceneLoads() > loads && app->InMainScene() && Playground().MinerStatesConfigured();
    })) << "the game did not reload";
    Step(0.2);

    const LargeNumber granted(1000);
    EXPECT_TRUE(Player().PrestigeAmount().Value() == granted);
    EXPECT_TRUE(Player().BtcAmount().Value() == LargeNumber());
    EXPECT_TRUE(Player().UsdAmount().Value() == LargeNumber());
    EXPECT_TRUE(Player().GetThisRunBtc() == LargeNumber());
    EXPECT_TRUE(Player().GetLifetimeBtc() == lifetime);
    EXPECT_EQ(Line(0).GetMinerCount().Value(), 1);
    EXPECT_FALSE(Line(0).IsAutoMiner());
    EXPECT_FALSE(Line(1).IsOwned().Value());
    Open();
    EXPECT_EQ(TextOf("InvestorsScreen/TotalInvestorsText"), Utils::LNToString(granted, 2));
    EXPECT_EQ(TextOf("InvestorsScreen/ProfitBonusText"), Bonus(granted));
    EXPECT_EQ(TextOf("InvestorsScreen/ExpectedInvestorText"), "0");

    // The server and the local file keep them.
    RestartGame();
    EXPECT_TRUE(Player().PrestigeAmount().Value() == granted);
}

} // namespace
} // namespace idlerig::testing
