#include "ServerFixture.h"

#include "server/CalendarTime.h"
#include "server/PriceFeed.h"

namespace idlerig::devserver::test {
namespace {

class FeedAndPagesTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        StartServer();
    }
};

TEST_F(FeedAndPagesTest, TheSpotPriceHasThePublicApisFormAndMovesWithTheClock) {
    const json spot = Get("/v2/prices/BTC-USD/sell/").Json();
    EXPECT_EQ(spot["data"]["base"], "BTC");
    EXPECT_EQ(spot["data"]["currency"], "USD");
    const std::string amount = spot["data"]["amount"];
    const double price = std::stod(amount);
    EXPECT_GT(price, 1000.0);
    EXPECT_LT(price, 1e6);
    EXPECT_EQ(amount.find('.'), amount.size() - 3); // cents
    EXPECT_EQ(Get("/v2/prices/BTC-USD/sell/").body, Get("/v2/prices/BTC-USD/sell").body);
    // The price moves in five-minute steps: within a step every request sees the same rate.
    const std::int64_t intoStep = clock->Now() % 300;
    clock->Advance(299 - intoStep);
    EXPECT_EQ(Get("/v2/prices/BTC-USD/sell/").Json()["data"]["amount"], amount);
    clock->Advance(6 * 3600);
    EXPECT_NE(Get("/v2/prices/BTC-USD/sell/").Json()["data"]["amount"], amount);
}

TEST_F(FeedAndPagesTest, TheWeekOfCandlesIsNewestFirstConsistentAndRepeatable) {
    // The request the game makes on server time 1 700 000 000.
    const std::string path = "/products/BTC-USD/candles?start=2023-11-07&end=2023-11-14&granularity=86400";
    const Reply reply = Get(path);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const json candles = reply.Json();
    ASSERT_EQ(candles.size(), 8u);
    std::int64_t expectedDay = *ParseDateOrDateTime("2023-11-14");
    for (std::size_t i = 0; i < candles.size(); ++i, expectedDay -= SecondsPerDay) {
        const json& c = candles[i];
        ASSERT_EQ(c.size(), 6u);
        EXPECT_EQ(c[0].get<std::int64_t>(), expectedDay);
        const double low = c[1], high = c[2], open = c[3], close = c[4], volume = c[5];
        EXPECT_LE(low, std::min(open, close));
        EXPECT_GE(high, std::max(open, close));
        EXPECT_GT(volume, 0.0);
        if (i + 1 < candles.size()) {
            EXPECT_DOUBLE_EQ(open, candles[i + 1][4].get<double>()); // opens at the day before's close
        }
    }
    // Today's candle closes at the spot price.
    EXPECT_DOUBLE_EQ(candles[0][4].get<double>(),
                     std::stod(Get("/v2/prices/BTC-USD/sell/").Json()["data"]["amount"].get<std::string>()));
    EXPECT_EQ(Get(path).body, reply.body);
    // Days after today are not invented.
    EXPECT_EQ(
        Get("/products/BTC-USD/candles?start=2023-11-14&end=2023-11-20&granularity=86400").Json().size(), 1u);
}

TEST_F(FeedAndPagesTest, TheWalkStaysPlausibleOverYears) {
    PriceFeed feed(config.priceFeed);
    const auto candles = feed.DailyCandles(StartTime - 3 * 365 * SecondsPerDay, StartTime,
                                           StartTime + 2 * 365 * SecondsPerDay);
    double lowest = 1e12, highest = 0, largestDayMove = 0;
    for (const auto& candle : candles) {
        lowest = std::min(lowest, candle.low);
        highest = std::max(highest, candle.high);
        largestDayMove = std::max(largestDayMove, std::abs(std::log(candle.close / candle.open)));
    }
    EXPECT_EQ(candles.size(), 3u * 365 + 1);
    EXPECT_GT(lowest, config.priceFeed.longRunPrice / 20);
    EXPECT_LT(highest, config.priceFeed.longRunPrice * 20);
    EXPECT_LT(largestDayMove, 0.25);
}

TEST_F(FeedAndPagesTest, BadCandleRequestsGetTheExchangeApisErrorForm) {
    const char* bad[] = {
        "/products/BTC-USD/candles?start=2023-11-07&end=2023-11-14&granularity=3600",
        "/products/BTC-USD/candles?start=2023-11-14&end=2023-11-07&granularity=86400",
        "/products/BTC-USD/candles?start=yesterday&end=2023-11-14&granularity=86400",
        "/products/BTC-USD/candles?start=2020-01-01&end=2023-11-14&granularity=86400",
    };
    for (const char* path : bad) {
        const Reply reply = Get(path);
        EXPECT_EQ(reply.status, 400) << path;
        EXPECT_TRUE(reply.Json().contains("message")) << path;
    }
}

TEST_F(FeedAndPagesTest, BannersAreOfferedServedAndCounted) {
    const std::string token = SignIn("device-a");
    const json banner = Get("/api/v2/banners/get", token).Json()["banner"];
    EXPECT_EQ(banner["id"], config.banners.front().id);
    EXPECT_EQ(banner["status"], "active");

    const Reply image = Get(banner["image"].get<std::string>());
    ASSERT_EQ(image.status, 200);
    EXPECT_EQ(image.body.substr(1, 3), "PNG");
    EXPECT_EQ(Get("/banners/images/../../devserver.json").status, 404);

    const std::string id = std::to_string(banner["id"].get<int>());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Post("/api/v2/banners/show", token, {{"id", id}}).status, 200);
    EXPECT_EQ(Post("/api/v2/banners/click", token, {{"id", id}}).status, 200);
    EXPECT_EQ(Post("/api/v2/banners/click", token, {{"id", "77"}}).status, 404);
    EXPECT_EQ(Post("/api/v2/banners/show", token, {{"id", "one"}}).status, 400);
    auto connection = Store().database.Acquire();
    const auto stats = Store().banners.Stats(*connection);
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].views, 2);
    EXPECT_EQ(stats[0].clicks, 1);
}

TEST_F(FeedAndPagesTest, TheInfoPagesAreServed) {
    for (const char* page : {"/pages/privacy_policy", "/pages/terms", "/pages/licenses"}) {
        auto client = Client();
        const auto result = client.Get(page);
        ASSERT_TRUE(result) << page;
        EXPECT_EQ(result->status, 200) << page;
        EXPECT_NE(result->get_header_value("Content-Type").find("text/html"), std::string::npos);
        EXPECT_NE(result->body.find("<h1>"), std::string::npos);
    }
}

TEST_F(FeedAndPagesTest, PushTokensAreKeptPerUser) {
    const std::string alice = SignIn("alice"), bob = SignIn("bob");
    EXPECT_EQ(Post("/api/v2/devices/create", alice, {{"device[token]", "fcm-token-1"}}).status, 200);
    EXPECT_EQ(Post("/api/v2/devices/create", alice, {{"device[token]", "fcm-token-1"}}).status, 200);
    EXPECT_EQ(Post("/api/v2/devices/create", alice, {{"device[token]", ""}}).status, 422);
    auto connection = Store().database.Acquire();
    EXPECT_EQ(Store().devices.CountFor(*connection, UserId(alice)), 1);
    EXPECT_EQ(Store().devices.CountFor(*connection, UserId(bob)), 0);
}

} // namespace
} // namespace idlerig::devserver::test
