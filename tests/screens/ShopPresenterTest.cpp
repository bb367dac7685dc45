// The shop as a player uses it, by taps on its views, against the development server: a booster
// and a time warp bought with gems and used at once (the gems leave once, on the screen and on the
// server), kept boosters used from their count, not enough gems, a refused purchase and one that
// gets no answer (nothing changes, the overlay lifts), the warps shown only with a bot, and gem
// packs bought, refused and cancelled through the store simulator and the server's receipt check.

#include "DevServerProxy.h"
#include "ScreenFixture.h"

#include "mining/IMinerManager.h"
#include "net/ApiInterface.h"
#include "numbers/ITextField.h"
#include "numbers/Utils.h"
#include "persistence/AvailableBoosterResponse.h"
#include "persistence/PlayerPrefsHelper.h"
#include "services/Purchaser.h"
#include "services/SimulatedStoreKey.h"
#include "ui/CanvasGroup.h"
#include "ui/NavigationSystem.h"

namespace idlerig::testing {
namespace {

struct Field : ITextField {
    std::string text;
    void SetText(std::string t) override { text = std::move(t); }
    const std::string& GetText() const override { return text; }
};

// The development server's market: booster 11 is x2 for a day at 40 gems, booster 12 x5 at 90;
// warp 21 is a day for 30 gems; gem pack 2 is "Pouch of Gems", 120 gems for 4.99 USD.
constexpr const char* Booster = "ShopScreen/BoostShopButton11";
constexpr const char* KeptBooster = "ShopScreen/BoostShopButton12";
constexpr const char* Warp = "ShopScreen/WarpShopButton21";
constexpr const char* GemPack = "ShopScreen/GemsShopButton2";

class ShopTest : public ScreenTest {
protected:
    void StartPlayedGame() {
        StartGame();
        PlayerPrefsHelper::SaveTutorFinished();
        RestartGame(); // past the tutorial, whose overlay would take the taps
    }
    void OpenShop() {
        Main().Navigation().ShowShopScreen();
        // Each showing asks for a fresh catalogue, which rebuilds the lists.
        const auto before = Player().MarketRP().Value();
        ASSERT_TRUE(PumpUntil([&] { return Player().MarketRP().Value() != before; }));
        Step(0.5);
        ASSERT_TRUE(IsShown("ShopScreen"));
    }
    void CloseShop() {
        Tap("ShopScreen/CloseButton");
        Step(0.5);
    }
    std::string UserId() const { return std::to_string(Player().GetLastUserResponse()->user->id); }
    // Gems granted on the server, then the user record read again (the server's number wins).
    void GrantGems(int amount) {
        server->Admin({"grant-gems", "--user", UserId(), "--amount", std::to_string(amount)});
        ASSERT_EQ(ServerGems(), Player().PremiumCredits().Value() + amount);
    }
    // The user record read again: the server's gem balance, now also the game's.
    int ServerGems() {
        int pushes = 0;
        auto counting = Player().UserResponseSubject.Subscribe([&](const auto&) { ++pushes; });
        Player().TryToGetMe();
        EXPECT_TRUE(PumpUntil([&] { return pushes > 0; }));
        return Player().PremiumCredits().Value();
    }
    bool OverlayUp() const { return Main().Navigation().overlayController->blocksRaycasts; }
    // Waits for the requests of a purchase to end: the overlay lifts.
    bool WaitForOverlay() {
        return PumpUntil([&] { return !OverlayUp(); });
    }
    void BuyKept(std::int32_t offer) {
        bool bought = false;
        app->Api().BuyBooster(offer, [&](std::shared_ptr<AvailableBoosterResponse>) { bought = true; }, {});
        ASSERT_TRUE(PumpUntil([&] { return bought; }));
    }
    std::string Cta(const std::string& offer) const { return TextOf(offer + "/ActiveButtonText"); }
};

TEST_F(ShopTest, ABoosterBoughtWithGemsRunsAtOnceAndItsGemsLeaveOnce) {
    StartPlayedGame();
    GrantGems(100);
    OpenShop();
    EXPECT_EQ(TextOf(std::string(Booster) + "/BoostText"), "x2");
    EXPECT_EQ(TextOf(std::string(Booster) + "/SubtitleText"), "Daily x2 Multiplier");
    EXPECT_EQ(Cta(Booster), "40 Gems");
    EXPECT_FALSE(IsActive(std::string(Booster) + "/Badge"));
    EXPECT_FALSE(IsActive(std::string(Booster) + "/InactiveButton"));
    EXPECT_EQ(Events("shop_showed").size(), 1u);

    Tap(std::string(Booster) + "/ActiveButton");
    // A second tap at once meets the overlay that holds the shop while the purchase runs.
    EXPECT_FALSE(ViewPath::Tap(Ui(), *Find(std::string(Booster) + "/ActiveButton")));
    Step(Frame);
    EXPECT_EQ(Player().PremiumCredits().Value(), 60);
    ASSERT_TRUE(PumpUntil([&] { return IsShown("InfoPopup"); }));
    EXPECT_FALSE(OverlayUp());
    EXPECT_EQ(TextOf("InfoPopup/Title"), "enjoy your 2X boost!");
    const auto used = Events("purchased_booster");
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0]["duration"], 86400);
    EXPECT_EQ(used[0]["price"], 40);

    // The refreshed catalogue shows the booster running with its time left.
    ASSERT_TRUE(PumpUntil([&] { return IsActive(std::string(Booster) + "/InactiveButton"); }));
    EXPECT_FALSE(IsActive(std::string(Booster) + "/ActiveButton"));
    // A day less the seconds since the purchase: none yet on a fast machine, one or two on a slow one.
    const std::string timeLeft = TextOf(std::string(Booster) + "/TimerText");
    EXPECT_TRUE(timeLeft == "23h 59m" || timeLeft == "24h 0m") << timeLeft;
    EXPECT_EQ(ServerGems(), 60);
}

TEST_F(ShopTest, KeptBoostersShowTheirCountAndAreUsedWithoutGems) {
    StartPlayedGame();
    GrantGems(270);
    for (int i = 0; i < 3; ++i)
        BuyKept(12);
    ASSERT_EQ(ServerGems(), 0);
    OpenShop();
    EXPECT_EQ(Cta(KeptBooster), "USE");
    ASSERT_TRUE(IsActive(std::string(KeptBooster) + "/Badge"));
    EXPECT_EQ(TextOf(std::string(KeptBooster) + "/BadgeText"), "3");

    Tap(std::string(KeptBooster) + "/ActiveButton");
    ASSERT_TRUE(PumpUntil([&] { return IsShown("InfoPopup"); }));
    EXPECT_EQ(TextOf("InfoPopup/Title"), "enjoy your 5X boost!");
    EXPECT_EQ(Player().PremiumCredits().Value(), 0);
    EXPECT_EQ(Events("purchased_booster").back()["price"], 90);
    // Two kept and one running: the count, "USE", and the running state.
    ASSERT_TRUE(PumpUntil([&] { return TextOf(std::string(KeptBooster) + "/BadgeText") == "2"; }));
    EXPECT_EQ(Cta(KeptBooster), "USE");
    EXPECT_TRUE(IsActive(std::string(KeptBooster) + "/InactiveButton"));
}

TEST_F(ShopTest, WithTooFewGemsThePopupSaysSoAndNothingIsSpentOrAsked) {
    StartPlayedGame();
    GrantGems(35 - Player().PremiumCredits().Value()); // 35: a warp (30) but no booster (40)
    OpenShop();
    std::vector<std::string> told; // what the headless game prints of the popup
    Main().Navigation().onInfoPopupShown = [&](const std::string& title, const std::string& subtitle) {
        told.push_back(title + " / " + subtitle);
    };
    Tap(std::string(Booster) + "/ActiveButton");
    Step(0.5);
    ASSERT_TRUE(IsShown("InfoPopup"));
    EXPECT_EQ(TextOf("InfoPopup/Title"), "NOT ENOUGH GEMS");
    EXPECT_EQ(told, std::vector<std::string>{"NOT ENOUGH GEMS / You don't have enough Gems to buy it."});
    EXPECT_EQ(TextOf("InfoPopup/Subtitle"), "You don't have enough Gems to buy it.");
    EXPECT_EQ(TextOf("InfoPopup/CtaButtonText"), "OK");
    EXPECT_EQ(Player().PremiumCredits().Value(), 35);
    EXPECT_FALSE(OverlayUp());
    Tap("InfoPopup/CtaButton");
    EXPECT_FALSE(IsShown("InfoPopup"));
    EXPECT_TRUE(IsShown("ShopScreen"));
    EXPECT_EQ(ServerGems(), 35);
    EXPECT_TRUE(Player().GetMarketProducts()->boosters.front()->available.empty());
}

TEST_F(ShopTest, AWarpShowsWithABotAndMinesItsDayAtOnce) {
    StartPlayedGame();
    GrantGems(100);
    OpenShop();
    EXPECT_FALSE(IsActive("ShopScreen/WarpContainer")); // no bot yet
    CloseShop();
    Line(0).SetAutomaticMiner(true);
    OpenShop();
    ASSERT_TRUE(IsActive("ShopScreen/WarpContainer"));
    EXPECT_EQ(TextOf(std::string(Warp) + "/PeriodText"), "1-DAY");
    EXPECT_EQ(TextOf(std::string(Warp) + "/SubtitleText"), "1-DAY Time Warp");
    EXPECT_EQ(Cta(Warp), "30 Gems");
    const LargeNumber forecast = Main().MinerManager().ForecastSkipMining(86400);
    Field number, unit;
    Utils::PlaceLNToTMP(forecast, &number, &unit, false);
    EXPECT_EQ(TextOf(std::string(Warp) + "/ProfitText"), number.text);
    EXPECT_EQ(TextOf(std::string(Warp) + "/ProfitTextDescription"), unit.text);

    const LargeNumber lifetime = Player().GetLifetimeBtc();
    LargeNumber skipped;
    auto skips =
        Main().MinerManager().GetSkipMinedResult().Subscribe([&](const LargeNumber& r) { skipped = r; });
    Tap(std::string(Warp) + "/ActiveButton");
    EXPECT_EQ(Player().PremiumCredits().Value(), 70);
    EXPECT_TRUE(OverlayUp());
    ASSERT_TRUE(PumpUntil([&] { return IsShown("InfoPopup"); }));
    EXPECT_FALSE(OverlayUp());
    EXPECT_EQ(TextOf("InfoPopup/Title"), "enjoy your reward!");
    const auto used = Events("purchased_time_warp");
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0]["duration"], 86400);
    EXPECT_EQ(used[0]["price"], 30);
    EXPECT_TRUE(skipped > LargeNumber());
    EXPECT_EQ(used[0]["profit"], skipped.ToString());
    EXPECT_FALSE(Player().GetLifetimeBtc() < lifetime + skipped); // credited to the balance
    EXPECT_EQ(ServerGems(), 70);
}

TEST_F(ShopTest, ARefusedOrUnansweredPurchaseChangesNothingAndLiftsTheOverlay) {
    StartPlayedGame();
    Line(0).SetAutomaticMiner(true);
    ASSERT_EQ(Player().PremiumCredits().Value(), 0);
    // Gems the game believes in but the server does not hold: the server refuses the purchase.
    Player().AddPremiumAmount(100);
    OpenShop();
    ASSERT_TRUE(PumpUntil([&] { return app->RequestsInFlight() == 0; }));
    // The bot line goes on mining (and auto-exchanging) meanwhile, so the balance may move: what
    // must not happen is a warp's earnings.
    int warpsMined = 0;
    auto warps =
        Main().MinerManager().GetSkipMinedResult().Subscribe([&](const LargeNumber&) { ++warpsMined; });
    Tap(std::string(Warp) + "/ActiveButton");
    EXPECT_TRUE(OverlayUp());
    ASSERT_TRUE(WaitForOverlay());
    EXPECT_EQ(Player().PremiumCredits().Value(), 100);
    EXPECT_FALSE(IsShown("InfoPopup"));
    EXPECT_TRUE(Events("purchased_time_warp").empty());
    EXPECT_EQ(warpsMined, 0);
    EXPECT_TRUE(Player().GetMarketProducts()->skippers.front()->available.empty());

    // With the server gone the request ends without an answer: the shop does not stay blocked.
    Step(1.1);
    server.reset();
    Tap(std::string(Warp) + "/ActiveButton");
    EXPECT_TRUE(OverlayUp());
    EXPECT_TRUE(WaitForOverlay());
}

TEST_F(ShopTest, WhileABoosterPurchaseRunsTheShopWaitsBehindTheOverlay) {
    DevServerProxy proxy(*server);
    for (int run = 0; run < 2; ++run) { // the second run is past the tutorial
        Launch({562, 1218}, proxy.BaseAddress());
        ASSERT_TRUE(PumpUntil([this] { return CardsShown(); }));
        PlayerPrefsHelper::SaveTutorFinished();
        if (run == 0) {
            loop->NotifyQuit();
            PumpFor(1.0);
        }
    }
    Step(0.2);
    GrantGems(100);
    OpenShop();
    proxy.Delay("/api/v2/market/buy_booster", 2.0); // a slow server
    Tap(std::string(Booster) + "/ActiveButton");
    EXPECT_TRUE(OverlayUp());
    PumpFor(1.5); // past the button's one-second throttle, the answer still on its way
    View* buy = Find(std::string(Booster) + "/ActiveButton");
    ASSERT_NE(buy, nullptr);
    EXPECT_FALSE(ViewPath::Tap(Ui(), *buy)) << "the second tap reached the offer";
    Step(Frame);
    EXPECT_EQ(Player().PremiumCredits().Value(), 60);
    ASSERT_TRUE(PumpUntil([&] { return IsShown("InfoPopup"); }));
    EXPECT_EQ(ServerGems(), 60);
}

// A gem pack through the store's sheet: paid and accepted by the server, paid but refused by the
// server (it holds no key to check receipts with), or cancelled on the sheet.
struct GemPackCase {
    const char* name;
    bool serverChecksReceipts;
    bool confirm;
    bool credited;
};
// Printed by name: the default printer shows the bytes of the pointers inside.
void PrintTo(const GemPackCase& value, std::ostream* out) {
    *out << value.name;
}

class GemPackTest : public ShopTest, public ::testing::WithParamInterface<GemPackCase> {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        if (GetParam().serverChecksReceipts) {
            // The store signs with its key in the data folder; the server checks with the public half.
            SimulatedStoreKey::LoadOrCreate(SimulatedStoreKey::PrivateFileIn(dataFolder),
                                            SimulatedStoreKey::PublicFileIn(dataFolder));
            server = std::make_unique<DevServerProcess>(nlohmann::json{
                {"store_public_key_file", SimulatedStoreKey::PublicFileIn(dataFolder).string()}});
        }
    }
};

TEST_P(GemPackTest, APackIsCreditedOnlyWhenPaidAndAccepted) {
    const GemPackCase c = GetParam();
    StartPlayedGame();
    OpenShop();
    EXPECT_EQ(TextOf(std::string(GemPack) + "/SubtitleText"), "120 Gems");
    EXPECT_EQ(Cta(GemPack), app->Store().getProductPrice("idlerig.gems.120"));
    EXPECT_NE(Cta(GemPack), "undefined");

    Tap(std::string(GemPack) + "/ActiveButton");
    EXPECT_TRUE(OverlayUp());
    ASSERT_TRUE(
        PumpUntil([&] { return Find("PurchaseDialog")->GetComponent<CanvasGroup>()->alpha > 0.99f; }));
    EXPECT_EQ(TextOf("PurchaseDialog/ProductTitle"), "120 Gems");
    Tap(c.confirm ? "PurchaseDialog/ConfirmButton" : "PurchaseDialog/CancelButton");
    ASSERT_TRUE(WaitForOverlay());

    const auto bought = Events("purchased_gems");
    if (!c.credited) {
        EXPECT_EQ(Player().PremiumCredits().Value(), 0);
        EXPECT_TRUE(bought.empty());
        EXPECT_FALSE(IsShown("InfoPopup"));
        EXPECT_EQ(ServerGems(), 0);
        return;
    }
    EXPECT_EQ(Player().PremiumCredits().Value(), 120);
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0]["product_name"], "Pouch of Gems");
    EXPECT_EQ(bought[0]["gems_amount"], 120);
    EXPECT_EQ(bought[0]["price_usd"], 499);
    Step(0.5);
    ASSERT_TRUE(IsShown("InfoPopup"));
    EXPECT_EQ(TextOf("InfoPopup/Title"), "congratulations!");
    EXPECT_EQ(TextOf("InfoPopup/GemsPurchased"), "120");
    EXPECT_EQ(ServerGems(), 120); // credited once
}

INSTANTIATE_TEST_SUITE_P(Store, GemPackTest,
                         ::testing::Values(GemPackCase{"Bought", true, true, true},
                                           GemPackCase{"RefusedByTheServer", false, true, false},
                                           GemPackCase{"Cancelled", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace idlerig::testing
