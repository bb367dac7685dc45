// The bots screen as a player uses it, by taps on its views: an offer per line without a bot, its
// price and usability, buying a bot, the placeholder once every line has one and the offers back
// after an investors reset, and the tutorial's "buy bot" step.

#include "ScreenFixture.h"

#include "numbers/Utils.h"
#include "persistence/PlayerPrefsHelper.h"
#include "screens/bots/BotsButton.h"
#include "screens/common/Tutorial.h"
#include "ui/CanvasGroup.h"
#include "ui/NavigationSystem.h"

#include <cmath>

namespace idlerig::testing {
namespace {

class BotsScreenTest : public ScreenTest {
protected:
    void Open() {
        Main().Navigation().ShowBotsScreen();
        Step(0.5);
        ASSERT_TRUE(IsShown("BotsScreen"));
    }
    // The tutorial's arrow label ("TutorText"), or the hint of the plain stand-in tutorial.
    bool TutorialPointsWith(const std::string& label) const {
        return TextOf("TutorText") == label || TextOf("TutorHintText") == label;
    }
    std::string Offer(std::size_t line) const {
        return "BotsScreen/BotsButton" + std::string(MinerTypeName(Line(line).GetMinerType()));
    }
};

TEST_F(BotsScreenTest, ADoubleTapInOneFrameBuysOneBot) {
    StartGame();
    PlayerPrefsHelper::SaveTutorFinished();
    RestartGame();
    Open();
    const LargeNumber price = BotsButton::getBotPriceInUsd(Line(0));
    GiveUsd(Utils::ExchangeUsdToBtc(price) * 3.0);
    const LargeNumber usd = Player().UsdAmount().Value();
    // Both taps reach the offer before the frame that hides it (a slow frame gathers them).
    View* buy = Find(Offer(0) + "/BuyBotButton");
    ASSERT_NE(buy, nullptr);
    EXPECT_TRUE(ViewPath::Tap(Ui(), *buy));
    EXPECT_TRUE(ViewPath::Tap(Ui(), *buy));
    Step(Frame);
    EXPECT_TRUE(Line(0).IsAutoMiner());
    EXPECT_TRUE(Player().UsdAmount().Value() == usd - price) << "paid " << usd - Player().UsdAmount().Value();
    EXPECT_EQ(Events("purchase_bot").size(), 1u);
}

TEST_F(BotsScreenTest, ABoughtBotTakesItsOfferAwayAndAResetBringsEveryOfferBack) {
    // A player past the tutorial (whose overlay would take the taps).
    StartGame();
    PlayerPrefsHelper::SaveTutorFinished();
    RestartGame();
    Line(1).SetAutomaticMiner(true); // a bot granted elsewhere
    Player().SetAutoExchange(false); // its exchange of the bot's BTC would move the USD counted here
    Open();
    EXPECT_TRUE(IsActive(Offer(0)));
    EXPECT_FALSE(IsActive(Offer(1)));
    EXPECT_FALSE(IsActive("BotsScreen/BotsPlaceholder"));
    EXPECT_EQ(TextOf(Offer(0) + "/BotName"), "Junkcoin bot");
    const LargeNumber price = BotsButton::getBotPriceInUsd(Line(0));
    EXPECT_FALSE(IsUsable(Offer(0) + "/BuyBotButton"));
    EXPECT_FLOAT_EQ(Find(Offer(0) + "/BuyBotButton")->GetComponent<CanvasGroup>()->alpha, 0.5f);

    // Exactly the price is not enough; a little more is.
    GiveUsd(price * 2.0);
    Player().TryToBuyForUsd(Player().UsdAmount().Value() - price, [] {});
    Step(Frame);
    ASSERT_TRUE(Player().UsdAmount().Value() == price);
    EXPECT_FALSE(IsUsable(Offer(0) + "/BuyBotButton"));
    GiveUsd(Utils::ExchangeUsdToBtc(price) * 0.01); // one per cent more
    ASSERT_TRUE(IsUsable(Offer(0) + "/BuyBotButton"));
    EXPECT_FLOAT_EQ(Find(Offer(0) + "/BuyBotButton")->GetComponent<CanvasGroup>()->alpha, 1.f);
    const LargeNumber usd = Player().UsdAmount().Value();
    Tap(Offer(0) + "/BuyBotButton");
    EXPECT_TRUE(Line(0).IsAutoMiner());
    EXPECT_TRUE(Player().UsdAmount().Value() == usd - price);
    Step(Frame);
    EXPECT_FALSE(IsActive(Offer(0)));
    const auto bought = Events("purchase_bot");
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0]["currency_name"], "Junkcoin");

    // Every line automated: no offer, the placeholder instead.
    for (std::size_t i = 0; i < app->Generators().size(); ++i)
        Line(i).SetAutomaticMiner(true);
    Step(Frame);
    for (std::size_t i = 0; i < app->Generators().size(); ++i)
        EXPECT_FALSE(IsActive(Offer(i))) << i;
    EXPECT_TRUE(IsActive("BotsScreen/BotsPlaceholder"));

    Player().PerformPrestige(LargeNumber(1));
    Step(Frame);
    for (std::size_t i = 0; i < app->Generators().size(); ++i)
        EXPECT_TRUE(IsActive(Offer(i))) << i;
    EXPECT_FALSE(IsActive("BotsScreen/BotsPlaceholder"));
}

TEST_F(BotsScreenTest, TheBuyBotStepPointsAtTheFirstOfferAndEndsWithItsPurchase) {
    StartGame();
    PlayerPrefsHelper::SaveTutorFinished();
    RestartGame();
    GiveUsd(BotsButton::getBotPriceInUsd(Line(0)) * 2.0);
    Open();
    // As the controller's bot tutorial asks it, in the tutorial's hard mode.
    Main().Tutor().SetIsHardTutorial(true);
    bool done = false;
    Main().parts.botsScreen->ShowBuyBotTutor([&done] { done = true; });
    Step(0.3);
    EXPECT_FALSE(TutorialPointsWith("buy\nbot")); // the step waits half a second
    Step(0.3);
    EXPECT_TRUE(TutorialPointsWith("buy\nbot"));
    if (View* arrow = Find("TutorArrowObject")) {
        const float shift = app->Controller()->GetTutorShift(Ui().WindowSize().x);
        // The overlay may move the label to another side of the button, off its price; it stays
        // beside the first offer's button.
        const Vec2 d = arrow->WorldPosition() - Find(Offer(0) + "/BuyBotButton")->WorldBounds().Center();
        EXPECT_LT(std::hypot(d.x, d.y), 2.f * shift);
    }
    EXPECT_FALSE(done);
    Tap(Offer(0) + "/BuyBotButton");
    EXPECT_TRUE(done);
    EXPECT_TRUE(Line(0).IsAutoMiner());
    EXPECT_FALSE(Main().Tutor().IsHardTutorial());
}

} // namespace
} // namespace idlerig::testing
