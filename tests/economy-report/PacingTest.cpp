// The pacing of the shipped mining settings with the development server's offers, played by the
// built-in player in the economy report's simulation: it fails when a change to the settings (or
// to the offers) breaks the pacing the game is tuned for.

#include "EconomySimulation.h"
#include "PacingRules.h"
#include "ServerOffers.h"
#include "engine/Log.h"
#include "mining/MinerGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace idlerig {
namespace {

constexpr double kHour = 3600, kDay = 86400;

SettingsSO Shipped() {
    return SettingsSO::Load(SettingsSO::DefaultAssetPath());
}
ServerOffers Offers() {
    return ServerOffers::Load(ServerOffers::DefaultPath());
}

class Pacing : public ::testing::Test {
protected:
    void SetUp() override { Log::SetStderrEnabled(false); } // the lines log every booster they get
    void TearDown() override { Log::SetStderrEnabled(true); }
};

TEST_F(Pacing, TheShippedSettingsKeepEveryRule) {
    const PacingRules rules;
    const EconomyRun run = SimulateBuiltInPlayer(Shipped(), Offers(), PlayerHabits{}, rules.sessionSeconds);
    for (const auto& check : CheckPacing(run, rules))
        EXPECT_TRUE(check.ok) << check.rule << ": " << check.measured << " (wanted " << check.wanted << ")";
}

TEST_F(Pacing, ChangesThatBreakThePacingFailTheRuleTheyBreak) {
    struct Case {
        const char* rule;
        const char* change;
        std::function<void(SettingsSO&, ServerOffers&)> spoil;
    };
    const Case cases[] = {
        {"first reset", "every line earns a tenth",
         [](SettingsSO& s, ServerOffers&) {
             for (auto& line : s.miners)
                 line.initialRevenue /= 10;
         }},
        {"second reset comes faster", "the first line earns a hundred thousand times as much",
         [](SettingsSO& s, ServerOffers&) { s.miners.front().initialRevenue *= 1e5; }},
        {"every line bought", "the last line out of reach",
         [](SettingsSO& s, ServerOffers&) { s.miners.back().rigBaseCost *= 1e6; }},
        {"every line bought", "the last four lines cheap",
         [](SettingsSO& s, ServerOffers&) {
             for (std::size_t i = 6; i < s.miners.size(); ++i)
                 s.miners[i].rigBaseCost /= 1e5;
         }},
        {"every line bought", "the time warp for an ad offered every three days",
         [](SettingsSO&, ServerOffers& o) { o.adTimeSkip.cooldown = 3 * kDay; }},
        {"each new line while the ones before still matter", "the fourth line earns thirty times as much",
         [](SettingsSO& s, ServerOffers&) { s.miners[3].initialRevenue *= 30; }},
    };
    for (const auto& c : cases) {
        SettingsSO settings = Shipped();
        ServerOffers offers = Offers();
        c.spoil(settings, offers);
        const EconomyRun run = SimulateBuiltInPlayer(settings, offers, PlayerHabits{}, 3 * kDay);
        bool found = false;
        for (const auto& check : CheckPacing(run)) {
            if (check.rule != c.rule)
                continue;
            found = true;
            EXPECT_FALSE(check.ok) << c.change << ": " << c.rule << " still holds (" << check.measured << ")";
        }
        EXPECT_TRUE(found) << c.rule;
    }
}

TEST_F(Pacing, AdsContestsAndGemsFollowTheServersOffers) {
    const ServerOffers offers = Offers();
    PlayerHabits habits;
    habits.firstContestEnd = 0.5 * kDay;
    const EconomyRun run = SimulateBuiltInPlayer(Shipped(), offers, habits, kDay);

    // The ad booster is watched again the moment its server lets it (its end, or its cooldown if
    // longer), the ad warp each time its cooldown ends; the first of each comes once the first
    // tutorial is over, within the first minute.
    ASSERT_GT(offers.adBooster.duration, 0);
    ASSERT_GT(offers.adTimeSkip.cooldown, 0);
    const double everyBooster = std::max(offers.adBooster.duration, offers.adBooster.cooldown);
    EXPECT_EQ(run.adBoosters, static_cast<int>(std::ceil(kDay / everyBooster)));
    const int adWarps = static_cast<int>(std::ceil(kDay / offers.adTimeSkip.cooldown));

    // The contest's reward for first place at its end: its gems, its warps used at once, its
    // first booster used at once (the next of its kind waits for that one's end), and the gems
    // spent on the dearest booster they pay for.
    const auto* band = offers.RewardFor(habits.contestPlace);
    ASSERT_NE(band, nullptr);
    ASSERT_GT(band->fiveXMultiplier, 0);
    const auto* fiveX = offers.FindMarketItem(offers.contest.fiveXMultiplierKind);
    ASSERT_NE(fiveX, nullptr);
    ASSERT_GE(fiveX->duration, kDay - habits.firstContestEnd);
    EXPECT_EQ(run.gemsEarned, band->gems);
    EXPECT_EQ(run.timeWarps, adWarps + band->oneDayTimeSkip + band->fiveDayTimeSkip);
    EXPECT_EQ(run.keptItemsUsed, band->oneDayTimeSkip + band->fiveDayTimeSkip + 1);
    int dearestPaid = 0;
    for (const auto& booster : offers.marketBoosters)
        if (booster.points <= band->gems)
            dearestPaid = std::max(dearestPaid, booster.points);
    EXPECT_EQ(run.gemsSpent, dearestPaid);
}

// The first tutorial: "tap 3 times", exchange, "buy one more Phone", then "buy the first rig for
// NEM" at its tutorial price of 0.001 BTC, whose hint shows when that price becomes affordable: the
// three taps pay for the second rig, but not yet for NEM, so that moment comes after the rig.
TEST_F(Pacing, TheFirstTutorialsStepsAddUpWithTheShippedPrices) {
    const SettingsSO settings = Shipped();
    MinerGenerator first(settings.miners.front(), settings.coreProtoSettings);
    first.Own();
    const LargeNumber threeTaps = first.GetProfitPerPeriod().Value() * 3.0;
    LargeNumber secondRig;
    first.GetPriceForRigCount(secondRig, 2);
    const LargeNumber nemTutorialPrice(0.001);
    EXPECT_TRUE(secondRig <= threeTaps)
        << secondRig << " for the second rig, " << threeTaps << " from three taps";
    EXPECT_FALSE(nemTutorialPrice < threeTaps) << threeTaps << " already pays NEM's tutorial price";
    EXPECT_TRUE(nemTutorialPrice < threeTaps - secondRig + first.GetProfitPerPeriod().Value() * 2.0 * 3.0)
        << "a few more taps with two rigs pay for NEM";
    EXPECT_GT(settings.miners[1].rigBaseCost, 0.001); // the tutorial price is a discount
}

// Every upgrade offer reads "<line> PROFIT X3", so each step must triple the line's profit.
TEST_F(Pacing, EveryUpgradeStepTriplesTheProfitAsItsOfferSays) {
    const SettingsSO settings = Shipped();
    for (const auto& lineSettings : settings.miners) {
        MinerGenerator line(lineSettings, settings.coreProtoSettings);
        line.Own();
        for (int level = 0; level < 3; ++level) {
            const double before = line.GetProfitPerPeriod().Value().Standard();
            line.IncrementUpgradeLevel(1);
            EXPECT_NEAR(line.GetProfitPerPeriod().Value().Standard() / before, 3.0, 1e-9)
                << MinerTypeDisplayName(lineSettings.name) << " from level " << level;
        }
    }
}

TEST_F(Pacing, ExpectedInvestorsAreWorkedOutAsTheGameOffersThem) {
    struct Case {
        LargeNumber thisRunBtc;
        int dividerPower;
        LargeNumber expected;
    };
    // 150 x sqrt(this run's BTC x 10 x 1000^-(power / 3)), its coefficient cut to a whole number.
    const Case cases[] = {
        {LargeNumber(4.5e11), 15, LargeNumber(10.0)},       // 10.06
        {LargeNumber(4.5e11), 17, LargeNumber(10.0)},       // the power counts in whole steps of three
        {LargeNumber(), 15, LargeNumber()},                 // nothing mined, nothing expected
        {LargeNumber(7.1684e17), 15, LargeNumber(12.0, 1)}, // 12.7 thousand offered as 12 thousand
        {LargeNumber(1e16), 15, LargeNumber(1.0, 1)},       // 1.5 thousand offered as 1 thousand
    };
    for (const auto& c : cases) {
        const ServerOffers::Investors coefs{150, 10, c.dividerPower};
        EXPECT_EQ(ExpectedInvestors(c.thisRunBtc, coefs), c.expected) << c.thisRunBtc;
    }
}

TEST_F(Pacing, OffersComeFromTheServersConfigurationOrNameWhatIsMissing) {
    const ServerOffers offers = Offers();
    EXPECT_GT(offers.investors.multiplier, 0);
    EXPECT_FALSE(offers.marketBoosters.empty());
    EXPECT_FALSE(offers.contest.rewards.empty());
    try {
        ServerOffers::Parse(R"({"investors": {"multiplier": 150, "divider": 10}})", "short.json");
        ADD_FAILURE() << "a configuration without the divider power was taken";
    } catch (const OffersError& error) {
        EXPECT_NE(std::string(error.what()).find("short.json: investors.divider_power: missing"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_THROW(ServerOffers::Load("/nonexistent/devserver.json"), OffersError);
}

} // namespace
} // namespace idlerig
