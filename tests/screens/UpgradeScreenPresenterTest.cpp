// The upgrades screen as a player uses it, by taps on its views: the ten offers in price order,
// the names of the upgrade steps, buying the cheapest step and the list sorted again, a balance
// equal to the price, and the order after an investors reset.

#include "ScreenFixture.h"

#include "numbers/Utils.h"
#include "persistence/PlayerPrefsHelper.h"
#include "screens/upgrades/UpgradeButton.h"
#include "screens/upgrades/UpgradeScreenPresenter.h"
#include "ui/CanvasGroup.h"
#include "ui/NavigationSystem.h"

namespace idlerig::testing {
namespace {

class UpgradeScreenTest : public ScreenTest {
protected:
    void Open() {
        // A player past the tutorial (whose overlay would take the taps).
        StartGame();
        PlayerPrefsHelper::SaveTutorFinished();
        RestartGame();
        Main().Navigation().ShowUpgradeScreen();
        Step(0.5);
        ASSERT_TRUE(IsShown("UpgradeScreen"));
    }
    UpgradeScreenPresenter& Screen() const { return *Main().Container().Resolve<UpgradeScreenPresenter>(); }
    // The offers in the order they are drawn, by line name, and whether their prices ascend.
    std::vector<std::string> DrawnOrder() const {
        std::vector<std::string> names;
        View& list = Ui().Get("UpgradeListContent");
        for (std::size_t i = 0; i < list.ChildCount(); ++i)
            names.push_back(list.Child(i).Name());
        return names;
    }
    void ExpectSortedByPrice() const {
        const auto& buttons = Screen().Buttons();
        ASSERT_EQ(buttons.size(), 10u);
        for (std::size_t i = 1; i < buttons.size(); ++i)
            EXPECT_FALSE(buttons[i]->GetPrice() < buttons[i - 1]->GetPrice()) << "at " << i;
        const auto order = DrawnOrder();
        for (std::size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(order[i], buttons[i]->GetView().Name());
    }
};

TEST_F(UpgradeScreenTest, BuyingTheCheapestStepRaisesItsLineAndSortsTheListAgain) {
    Open();
    ExpectSortedByPrice();
    // Every line, owned or not, is offered its first step; a fresh line's next step is the Tablet.
    EXPECT_EQ(TextOf("UpgradeButtonBitcoin_Cash/UpgradeDescription"), "Bitcoin Cash PROFIT X3");
    EXPECT_EQ(TextOf("UpgradeButtonJunkcoin/UpgradeName"), "Tablet");
    EXPECT_FALSE(IsUsable("UpgradeButtonJunkcoin/BuyUpgradeButton"));

    UpgradeButton& cheapest = *Screen().Buttons().front();
    ASSERT_EQ(cheapest.GetView().Name(), "UpgradeButtonJunkcoin");
    const LargeNumber price = cheapest.GetPrice();
    GiveUsd(UpgradeButton::GetUpgradePriceUsd(Line(0)) * 1000.0);
    ASSERT_TRUE(IsUsable("UpgradeButtonJunkcoin/BuyUpgradeButton"));
    const LargeNumber usd = Player().UsdAmount().Value();
    Tap("UpgradeButtonJunkcoin/BuyUpgradeButton");

    EXPECT_EQ(Line(0).GetUpgradeLevel().Value(), 1);
    EXPECT_TRUE(Player().UsdAmount().Value() == usd - price);
    EXPECT_EQ(TextOf("UpgradeButtonJunkcoin/UpgradeName"), "Console");
    EXPECT_TRUE(price < cheapest.GetPrice());
    ExpectSortedByPrice();
    const auto bought = Events("purchased_upgrade");
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0]["currency_name"], "Junkcoin");
    EXPECT_EQ(bought[0]["rig_name"], "Console"); // the name shown after the purchase

    // Bought again and again, the line's offer moves down past dearer lines.
    for (int i = 0; i < 6; ++i) {
        GiveUsd(UpgradeButton::GetUpgradePriceUsd(Line(0)) * 2.0);
        Tap("UpgradeButtonJunkcoin/BuyUpgradeButton");
    }
    EXPECT_EQ(Line(0).GetUpgradeLevel().Value(), 7);
    ExpectSortedByPrice();
    EXPECT_NE(DrawnOrder().front(), "UpgradeButtonJunkcoin");
    EXPECT_EQ(Events("purchased_upgrade").size(), 7u);
}

TEST_F(UpgradeScreenTest, TheOfferNamesTheNextStep) {
    Open();
    const struct {
        std::int32_t level;
        const char* offered;
    } cases[] = {{0, "Tablet"},           {3, "USB Miner I"},  {8, "GPU "},   {9, "GPU I"},
                 {47, "Cloud Mining IX"}, {48, "Mining Pool"}, {49, "Phone"}, {60, "Phone"}};
    for (const auto& c : cases) {
        Line(2).IncrementUpgradeLevel(c.level - Line(2).GetUpgradeLevel().Value());
        Step(Frame);
        EXPECT_EQ(TextOf("UpgradeButtonKomodo/UpgradeName"), c.offered) << "level " << c.level;
    }
}

TEST_F(UpgradeScreenTest, ABalanceEqualToThePriceLeavesTheButtonUnusableAtHalfOpacity) {
    Open();
    const LargeNumber price = UpgradeButton::GetUpgradePriceUsd(Line(0));
    GiveUsd(price * 2.0);
    Player().TryToBuyForUsd(Player().UsdAmount().Value() - price, [] {});
    Step(Frame);
    ASSERT_TRUE(Player().UsdAmount().Value() == price);
    EXPECT_FALSE(IsUsable("UpgradeButtonJunkcoin/BuyUpgradeButton"));
    EXPECT_FLOAT_EQ(Find("UpgradeButtonJunkcoin/BuyUpgradeButton")->GetComponent<CanvasGroup>()->alpha, 0.5f);
    Tap("UpgradeButtonJunkcoin/BuyUpgradeButton");
    EXPECT_EQ(Line(0).GetUpgradeLevel().Value(), 0);
    EXPECT_TRUE(Events("purchased_upgrade").empty());

    GiveUsd(Utils::ExchangeUsdToBtc(price) * 0.01); // one per cent more
    EXPECT_TRUE(IsUsable("UpgradeButtonJunkcoin/BuyUpgradeButton"));
    EXPECT_FLOAT_EQ(Find("UpgradeButtonJunkcoin/BuyUpgradeButton")->GetComponent<CanvasGroup>()->alpha, 1.f);
}

TEST_F(UpgradeScreenTest, AnInvestorsResetSortsTheListByTheNewPrices) {
    Open();
    // The cheapest line made the dearest by its level; the reset brings every level back to 0.
    Line(0).IncrementUpgradeLevel(40);
    Screen().SortByPrice();
    ASSERT_EQ(DrawnOrder().back(), "UpgradeButtonJunkcoin");
    Player().PerformPrestige(LargeNumber(1));
    Step(Frame);
    EXPECT_EQ(Line(0).GetUpgradeLevel().Value(), 0);
    EXPECT_EQ(DrawnOrder().front(), "UpgradeButtonJunkcoin");
    ExpectSortedByPrice();
}

} // namespace
} // namespace idlerig::testing
