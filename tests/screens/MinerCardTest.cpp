// The miner cards as a player uses them, through taps on the real views: the first minutes of a
// new player through the first tutorial phase, buying rigs with each buy modifier, a bot line,
// and the state of the cards after quitting and starting again.

#include "ScreenFixture.h"

#include "economy/BuyRigModifier.h"
#include "numbers/ITextField.h"
#include "numbers/Utils.h"
#include "persistence/PlayerPrefsHelper.h"
#include "screens/common/Tutorial.h"
#include "screens/miner/MinerPresenter.h"
#include <algorithm>

namespace idlerig::testing {
namespace {

// A text field that keeps what the display helpers write.
struct Field : ITextField {
    std::string text;
    void SetText(std::string t) override { text = std::move(t); }
    const std::string& GetText() const override { return text; }
};

class MinerCardTest : public ScreenTest {
protected:
    // The card's text of a BTC price in USD: the number with "$".
    static std::string UsdText(const LargeNumber& btc) {
        Field number, unit;
        Utils::PlaceLNToTMP(Utils::ExchangeBtcToUsd(btc), &number, &unit, false);
        return number.text + "$";
    }
    // Whether the tutorial's step showing points at the view.
    bool Highlights(const std::string& path) const {
        View* view = Find(path);
        const auto& controls = Main().Tutor().HighlightedControls();
        return view && std::find(controls.begin(), controls.end(), view) != controls.end();
    }
    // A player past the first-run tutorial (it is marked finished once, then the app starts again).
    void StartPastTheTutorial() {
        StartGame();
        PlayerPrefsHelper::SaveTutorFinished();
        RestartGame();
        PutAwayTheHouseAd();
    }
    MinerPresenter& Card(std::size_t i) const { return *Playground().MinerPresenters().at(i); }
    void SetModifier(BuyRigModifier modifier) {
        while (Player().CurrentBuyRigModifier().Value() != static_cast<std::int32_t>(modifier))
            Player().SwitchBuyRigModifier();
        Step(Frame);
    }
    // Taps the line's rig and lets its cycle run out.
    void MineOnce(const std::string& card, double period) {
        Tap(card + "/ActivateMinerButton");
        Step(period + 0.2);
    }
};

TEST_F(MinerCardTest, ANewPlayersFirstMinutesRunThroughTheFirstTutorialPhaseByTaps) {
    StartGame();
    ASSERT_FALSE(PlayerPrefsHelper::IsTutorFinished());
    EXPECT_TRUE(Main().Tutor().IsHardTutorial());
    EXPECT_FALSE(Player().IsAutoExchange().Value());
    EXPECT_TRUE(Highlights("MinerJunkcoin/ActivateMinerButton"));
    // While the tutorial runs, NEM is offered for 0.001 BTC.
    EXPECT_EQ(TextOf("MinerNEM/InactivePriceText"), UsdText(LargeNumber(0.001)));

    // Three taps on the phone, each after the last cycle ended.
    for (int tap = 0; tap < 3; ++tap) {
        EXPECT_TRUE(Highlights("MinerJunkcoin/ActivateMinerButton")) << "tap " << tap;
        MineOnce("MinerJunkcoin", Line(0).GetCurrentPeriod().Value());
    }
    EXPECT_EQ(Events("first_miner_clicked").size(), 3u);
    // Then the header's exchange, and the buy button.
    ASSERT_TRUE(Highlights("HeaderRoot/ExchangeButton"));
    Tap("HeaderRoot/ExchangeButton");
    Step(0.5);
    EXPECT_TRUE(Player().BtcAmount().Value() == LargeNumber());
    ASSERT_TRUE(Highlights("MinerJunkcoin/BuyNewRigsButton"));
    ASSERT_TRUE(IsUsable("MinerJunkcoin/BuyNewRigsButton"));
    Tap("MinerJunkcoin/BuyNewRigsButton");
    Step(0.5);
    EXPECT_EQ(Line(0).GetMinerCount().Value(), 2);
    EXPECT_TRUE(Player().IsAutoExchange().Value());
    EXPECT_TRUE(PlayerPrefsHelper::IsAutoExchange());
    const auto bought = Events("bought_rigs");
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0]["currency_name"], "Junkcoin");
    EXPECT_EQ(bought[0]["rigs_amount"], 1);

    // NEM's unlock at its tutorial price (what is left of the exchange pays for it).
    if (!IsUsable("MinerNEM/InactiveButton"))
        GiveUsd(LargeNumber(0.002));
    const LargeNumber usd = Player().UsdAmount().Value();
    Tap("MinerNEM/InactiveButton");
    EXPECT_TRUE(Player().UsdAmount().Value() == usd - Utils::ExchangeBtcToUsd(LargeNumber(0.001)));
    EXPECT_TRUE(Line(1).IsOwned().Value());
    EXPECT_TRUE(IsActive("MinerNEM/ActiveStateObject"));
    EXPECT_FALSE(IsActive("MinerNEM/InactiveStateObject"));
    const auto unlocked = Events("unlocked_currency");
    ASSERT_EQ(unlocked.size(), 1u);
    EXPECT_EQ(unlocked[0]["currency_name"], "NEM");
}

TEST_F(MinerCardTest, EachBuyModifierBuysTheCountItShows) {
    StartPastTheTutorial();
    GiveUsd(LargeNumber(1.0e4));
    struct Case {
        BuyRigModifier modifier;
        std::int32_t expected; // rigs the next tap buys, from the count before it
    };
    // The first line starts with one rig; NEXT fills up to the next milestone.
    const Case cases[] = {{BuyRigModifier::X1, 1},
                          {BuyRigModifier::X10, 10},
                          {BuyRigModifier::NEXT, 25 - 12},
                          {BuyRigModifier::X100, 100}};
    for (const auto& c : cases) {
        SetModifier(c.modifier);
        const auto before = Line(0).GetMinerCount().Value();
        EXPECT_EQ(TextOf("MinerJunkcoin/RigBuyCountText"), "BUY X" + std::to_string(c.expected));
        Tap("MinerJunkcoin/BuyNewRigsButton");
        EXPECT_EQ(Line(0).GetMinerCount().Value(), before + c.expected) << static_cast<int>(c.modifier);
    }
    // MAX offers what the whole balance pays for, and buys exactly that.
    SetModifier(BuyRigModifier::MAX);
    const auto maxCount = Card(0).WantToBuyRigCount();
    EXPECT_GT(maxCount, 1);
    const auto before = Line(0).GetMinerCount().Value();
    Tap("MinerJunkcoin/BuyNewRigsButton");
    EXPECT_EQ(Line(0).GetMinerCount().Value(), before + maxCount);
    // Afterwards one more is not affordable: MAX offers one rig, unusable.
    EXPECT_EQ(TextOf("MinerJunkcoin/RigBuyCountText"), "BUY X1");
    EXPECT_FALSE(IsUsable("MinerJunkcoin/BuyNewRigsButton"));
}

TEST_F(MinerCardTest, ABalanceEqualToThePriceDoesNotBuy) {
    StartPastTheTutorial();
    SetModifier(BuyRigModifier::X100);
    const LargeNumber price = Card(0).rigsCost;
    GiveUsd(price * 2.0);
    // Spend down to exactly the price of the hundred rigs offered.
    Player().TryToBuyForUsd(Player().UsdAmount().Value() - price, [] {});
    Step(Frame);
    ASSERT_TRUE(Player().UsdAmount().Value() == price);
    EXPECT_FALSE(IsUsable("MinerJunkcoin/BuyNewRigsButton"));
    Tap("MinerJunkcoin/BuyNewRigsButton");
    EXPECT_EQ(Line(0).GetMinerCount().Value(), 1);
}

TEST_F(MinerCardTest, ABotLineMinesByItselfAndAFastOneShowsTheRunningBar) {
    StartPastTheTutorial();
    Line(0).SetAutomaticMiner(true);
    const LargeNumber before = Player().GetLifetimeBtc();
    Step(5);
    EXPECT_TRUE(Player().GetLifetimeBtc() > before);
    EXPECT_TRUE(IsActive("MinerJunkcoin/ProgressTrack"));
    EXPECT_FALSE(IsActive("MinerJunkcoin/Autobar"));
    // Enough rigs to pass every milestone: the cycle falls under 0.3 s.
    Line(0).IncrementMinerCount(450);
    Step(1);
    ASSERT_LT(Line(0).GetCurrentPeriod().Value(), 0.3);
    EXPECT_TRUE(IsActive("MinerJunkcoin/Autobar"));
    EXPECT_FALSE(IsActive("MinerJunkcoin/ProgressTrack"));
    EXPECT_EQ(TextOf("MinerJunkcoin/RigCountText"), "451");
}

TEST_F(MinerCardTest, TheCardsShowTheSameGameAfterQuittingAndStartingAgain) {
    StartPastTheTutorial();
    SetModifier(BuyRigModifier::X10);
    GiveUsd(Utils::ExchangeUsdToBtc(Card(0).rigsCost) + Line(1).GetBasePrice() * 1.5);
    Tap("MinerJunkcoin/BuyNewRigsButton");
    Tap("MinerNEM/InactiveButton");
    ASSERT_TRUE(Line(1).IsOwned().Value());
    const auto usd = Player().UsdAmount().Value();
    PumpFor(2.5); // the deferred save

    RestartGame();
    EXPECT_EQ(TextOf("MinerJunkcoin/RigCountText"), "11/25");
    EXPECT_TRUE(IsActive("MinerNEM/ActiveStateObject"));
    EXPECT_EQ(TextOf("MinerNEM/RigCountText"), "1/25");
    EXPECT_FALSE(IsActive("MinerKomodo/ActiveStateObject"));
    EXPECT_TRUE(Player().UsdAmount().Value() == usd); // stored as a 32-bit coefficient
}

} // namespace
} // namespace idlerig::testing
