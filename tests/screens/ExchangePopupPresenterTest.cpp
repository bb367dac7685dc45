// The exchange popup as a player uses it, by taps on its views: each share of the BTC balance
// with the USD it brings and its exchange (the popup stays open), a zero balance, the live rate;
// and the price chart from a history reply, an empty one and a failed one, asked for once per
// scene load however often the popup opens.

#include "ScreenFixture.h"

#include "TestPaths.h"
#include "numbers/ITextField.h"
#include "numbers/Utils.h"
#include "persistence/PlayerPrefsHelper.h"
#include "screens/exchange/ExchangePopupPresenter.h"
#include "ui/LineChart.h"
#include "ui/NavigationSystem.h"

#include <atomic>
#include <fmt/format.h>

namespace idlerig::testing {
namespace {

struct Field : ITextField {
    std::string text;
    void SetText(std::string t) override { text = std::move(t); }
    const std::string& GetText() const override { return text; }
};

class ExchangePopupTest : public ScreenTest {
protected:
    void StartPlayedGame() {
        StartGame();
        PlayerPrefsHelper::SaveTutorFinished();
        RestartGame(); // past the tutorial, whose overlay would take the taps
    }
    void Open() {
        Main().Navigation().ShowExchangePopup();
        Step(0.5);
        ASSERT_TRUE(IsShown("ExchangePopup"));
    }
    ExchangePopupPresenter& Popup() const { return *Main().Container().Resolve<ExchangePopupPresenter>(); }
    LineChart& Chart() const { return *Find("ExchangePopup/LineChart")->GetComponent<LineChart>(); }
    // The popup's text of a USD amount: the number with "$".
    static std::string UsdText(const LargeNumber& usd) {
        Field number, unit;
        Utils::PlaceLNToTMP(usd, &number, &unit, false);
        return number.text + "$";
    }
};

TEST_F(ExchangePopupTest, EachShareShowsWhatItBringsAndExchangesItWhileThePopupStaysOpen) {
    StartPlayedGame();
    Player().ExchangeCurrentBitcoins();
    Open();
    EXPECT_EQ(TextOf("ExchangePopup/RateText"), fmt::format("1 BTC = ${}", Player().CurrentRate().Value()));

    // Nothing to exchange: zero dollars, and the exchange is still reported.
    ASSERT_TRUE(Player().BtcAmount().Value() == LargeNumber());
    EXPECT_EQ(TextOf("ExchangePopup/IncomeText"), UsdText(LargeNumber()));
    const LargeNumber usdBefore = Player().UsdAmount().Value();
    Tap("ExchangePopup/ExchangeButton");
    EXPECT_TRUE(Player().UsdAmount().Value() == usdBefore);
    ASSERT_EQ(Events("manual_exchanged_btc").size(), 1u);

    const struct {
        const char* toggle;
        double share;
        const char* reported;
    } cases[] = {{"Toggle50", 0.5, "0.5"},
                 {"Toggle25", 0.25, "0.25"},
                 {"Toggle75", 0.75, "0.75"},
                 {"Toggle100", 1, "share100"}};
    for (const auto& c : cases) {
        Player().AddMinedAmount(LargeNumber(2));
        Tap(std::string("ExchangePopup/") + c.toggle);
        EXPECT_FLOAT_EQ(Popup().LastPart(), static_cast<float>(c.share)) << c.toggle;
        const LargeNumber btc = Player().BtcAmount().Value();
        const LargeNumber brings = Player().GetExchangePart(c.share);
        EXPECT_EQ(TextOf("ExchangePopup/IncomeText"), UsdText(brings)) << c.toggle;
        const LargeNumber usd = Player().UsdAmount().Value();
        Tap("ExchangePopup/ExchangeButton");
        EXPECT_TRUE(Player().BtcAmount().Value() == btc * (1 - c.share)) << c.toggle;
        EXPECT_TRUE(Player().UsdAmount().Value() == usd + brings) << c.toggle;
        EXPECT_EQ(Events("manual_exchanged_btc").back()["share"], c.reported);
        // The income follows the new balance; the popup stays open.
        EXPECT_EQ(TextOf("ExchangePopup/IncomeText"), UsdText(Player().GetExchangePart(c.share))) << c.toggle;
        EXPECT_TRUE(IsShown("ExchangePopup"));
    }
    EXPECT_EQ(Events("manual_exchanged_btc").size(), 5u);
}

// The price history from a feed of our own: a week of candles, newest first (as the feed sends
// them), none, or a failure.
struct History {
    const char* name;
    int status;
    std::string body;
};
// Printed by name: the default printer shows the bytes of the pointers inside.
void PrintTo(const History& value, std::ostream* out) {
    *out << value.name;
}

class ExchangeChartTest : public ExchangePopupTest, public ::testing::WithParamInterface<History> {
protected:
    // The game with its price history from `feed` (everything else from the development server).
    void StartWithHistoryFrom(const StubServer& feed) {
        std::ifstream in(std::filesystem::path(idlerig::SourceDir()) / "config" / "idlerig.json");
        auto config = nlohmann::json::parse(in);
        auto& env = config["environments"]["LocalHost"];
        env["base_address"] = server->BaseAddress();
        env["price_api_host"] = server->BaseAddress();
        env["exchange_api_host"] = feed.BaseAddress();
        const auto file = dataFolder / "idlerig.json";
        std::ofstream(file) << config.dump(2);

        loop = std::make_unique<MainLoop>(std::make_shared<ManualClock>());
        screens = std::make_shared<WindowedScreens>(WindowedScreens::Settings{});
        GameAppSettings settings;
        settings.dataFolder = dataFolder;
        settings.configFile = file;
        settings.fastSimulators = true;
        settings.connectTimeoutSeconds = 1;
        settings.totalTimeoutSeconds = 5;
        settings.screens = screens;
        app = std::make_unique<GameApp>(*loop, settings);
        app->Start();
        ASSERT_TRUE(PumpUntil([this] { return app->InMainScene() && Playground().MinerStatesConfigured(); }));
    }
};

TEST_P(ExchangeChartTest, TheChartShowsTheWeekFromTheHistoryReplyAndStaysEmptyWithoutOne) {
    const History history = GetParam();
    std::atomic<int> requests{0};
    StubServer feed([&](httplib::Server& s) {
        s.Get("/products/BTC-USD/candles", [&](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.status = history.status;
            res.set_content(history.body, "application/json");
        });
    });
    StartWithHistoryFrom(feed);
    const bool answered = history.status == 200 && history.body != "[]";
    ASSERT_TRUE(PumpUntil([&] { return requests.load() == 1; }));
    // The chart is filled a second after the reply, the marker placed a second after that.
    const bool filled = answered ? PumpUntil([&] { return !Chart().dataSets[0].points.empty(); }) : false;
    PumpFor(2.5);
    Open();
    Main().Navigation().ForceCloseCurrentScreen();
    Open();
    EXPECT_EQ(requests.load(), 1); // once per scene load, not per opening
    EXPECT_EQ(Events("exchange_showed").size(), 2u);

    if (!answered) {
        EXPECT_TRUE(Chart().dataSets[0].points.empty());
        EXPECT_TRUE(IsActive("ExchangePopup/ChartNote"));
        EXPECT_FALSE(IsActive("ExchangePopup/BigDot"));
        return;
    }
    ASSERT_TRUE(filled);
    const auto& points = Chart().dataSets[0].points;
    ASSERT_EQ(points.size(), 7u);
    for (std::size_t i = 1; i < points.size(); ++i)
        EXPECT_EQ(points[i].x - points[i - 1].x, 86400.f); // day by day
    // Closes from 41200 to 43900: 39200 cut to 39000, 45900 cut to 45000.
    EXPECT_FLOAT_EQ(Chart().axisY.minimum, 39000);
    EXPECT_FLOAT_EQ(Chart().axisY.maximum, 45000);
    EXPECT_EQ(Chart().axisY.valueSuffix, " $");
    EXPECT_EQ(Chart().axisY.horizontalLines, 5);
    EXPECT_FLOAT_EQ(Chart().axisX.minimum, points.front().x);
    EXPECT_FLOAT_EQ(Chart().axisX.maximum, points.back().x);
    EXPECT_FLOAT_EQ(Chart().axisX.gridStep, 86400);
    EXPECT_FLOAT_EQ(points.back().y, 43900); // the newest day's close
    EXPECT_FALSE(IsActive("ExchangePopup/ChartNote"));
    ASSERT_TRUE(IsActive("ExchangePopup/BigDot"));
    const Vec2 dot = Find("ExchangePopup/BigDot")->AnchoredPosition();
    EXPECT_FLOAT_EQ(dot.x, Chart().DrawnPositions(0).back().x);
    EXPECT_FLOAT_EQ(dot.y, Chart().DrawnPositions(0).back().y);
}

std::string WeekOfCandles() {
    const double closes[] = {43900, 42000, 41200, 42500, 43000, 41800, 42200}; // newest first
    nlohmann::json rows = nlohmann::json::array();
    const std::int64_t newest = 1766016000; // a day at 00:00 UTC
    for (int i = 0; i < 7; ++i)
        rows.push_back(
            {newest - i * 86400, closes[i] - 500, closes[i] + 500, closes[i] - 100, closes[i], 1234.5});
    return rows.dump();
}

INSTANTIATE_TEST_SUITE_P(Histories, ExchangeChartTest,
                         ::testing::Values(History{"Reply", 200, WeekOfCandles()},
                                           History{"Empty", 200, "[]"},
                                           History{"Failed", 500, R"({"message":"unavailable"})"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace idlerig::testing
