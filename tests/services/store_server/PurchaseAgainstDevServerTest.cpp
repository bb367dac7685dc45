// Gem purchases end to end on this machine: the simulated store signs the receipt, the purchaser
// sends it through the game-server client to the development server (started in-process on a free
// loopback port), and the server's verdict reaches the buying screen's listeners.

#include "TestPaths.h"
#include "engine/AppConfig.h"
#include "engine/HttpTransport.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "net/ApiInterface.h"
#include "net/ApiReceiptVerifier.h"
#include "net/FacebookManager.h"
#include "net/SimulatedGamesSignInService.h"
#include "net/SimulatedSocialSdk.h"
#include "server/DevServer.h"
#include "server/ServerConfig.h"
#include "services/Purchaser.h"
#include "services/ServicesConfig.h"
#include "services/SimulatedStore.h"
#include "services/SimulatedStoreKey.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace idlerig {
namespace {

const std::string kPack = "idlerig.gems.120";

// One server with one database serves the whole suite, while the client side is built anew for
// each test. Gems credited by one test may therefore still be there in the next, which is why the
// tests compare points with a value read at their start.
class PurchaseAgainstDevServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder =
            std::filesystem::temp_directory_path() / ("idlerig-store-server-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The store's key file, made as the game makes it in its data folder; the server gets the
        // public key only.
        SimulatedStoreKey::LoadOrCreate(SimulatedStoreKey::PrivateFileIn(folder),
                                        SimulatedStoreKey::PublicFileIn(folder));
        // The server's ordinary configuration is used, with only the store's public key replaced
        // by the one just made.
        auto serverConfig = devserver::ServerConfig::Load(std::filesystem::path(idlerig::SourceDir()) /
                                                          "server" / "devserver.json");
        serverConfig.storePublicKey =
            devserver::ServerConfig::ReadStorePublicKey(SimulatedStoreKey::PublicFileIn(folder));
        server = new devserver::DevServer(serverConfig, (folder / "devserver.sqlite").string());
        // Port 0 lets the system pick a free port; Environment() asks the server afterwards which
        // one it got.
        server->Start("127.0.0.1", 0);
    }
    static void TearDownTestSuite() {
        // The server goes first, because its database file lies in the folder that is removed
        // next.
        delete server;
        server = nullptr;
        std::filesystem::remove_all(folder);
    }

    // Needs SetUpTestSuite() to have run. The key files exist by then, so LoadOrCreate() reads the
    // pair whose public half the server holds. The lambdas given to `api` read the token and
    // device when they are called, so a token stored by SignIn() is picked up without rebuilding
    // the client.
    PurchaseAgainstDevServerTest()
        : config(AppConfig::Load(std::filesystem::path(idlerig::SourceDir()) / "config/idlerig.json")),
          storeKey(SimulatedStoreKey::LoadOrCreate(SimulatedStoreKey::PrivateFileIn(folder),
                                                   SimulatedStoreKey::PublicFileIn(folder))),
          transport(loop, CurlHttpTransport::Settings{2.0, 10.0, 16}),
          api(loop, transport, gamesSignIn,
              {Environment(), "0.1.0", [this] { return token; }, [this] { return device; }}) {
        gamesSignIn.GetSettings().answerDelaySeconds = 0.01;
        gamesSignIn.GetSettings().outcome = SimulatedGamesSignInService::Outcome::Unusable;
        api.Start();
    }

    // The price and exchange hosts also point at the local server, so these settings name no
    // outside address. `config` must be ready before this is called.
    EnvironmentSettings Environment() const {
        const std::string base = "http://127.0.0.1:" + std::to_string(server->Port());
        EnvironmentSettings env;
        env.base_address = base;
        env.client_id = config.GetString("/environments/LocalHost/client_id");
        env.client_secret = config.GetString("/environments/LocalHost/client_secret");
        env.price_api_host = base;
        env.exchange_api_host = base;
        return env;
    }

    // Steps frames of the manual clock until `done` holds, for at most `seconds` of real time.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 10) {
        // The limit is in real time, because the server and the network do not follow the manual
        // clock. A server that never answers would otherwise hang the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            loop.StepFrame(0.01);
            // Gives the server time to work between frames. The loop's clock moves 0.01 s for
            // about 1 ms of real time, so delays on its timers pass faster than they state.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Either callback ends the wait. A refusal or an empty response leaves the token empty, and
    // the last check reports it.
    void SignIn() {
        bool done = false;
        api.TryToSignIn(
            facebook,
            [&](std::shared_ptr<SignInResponse> r) { token = r ? r->access_token : "", done = true; },
            [&](const ErrorData&) { done = true; });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
        ASSERT_FALSE(token.empty());
    }

    // No error callback is passed, so a failed request shows up as a wait that times out, and the
    // list comes back empty.
    std::vector<GemPack> Market() {
        std::shared_ptr<MarketResponse> market;
        api.GetMarket([&](auto r) { market = r; }, {});
        EXPECT_TRUE(PumpUntil([&] { return market != nullptr; }));
        std::vector<GemPack> packs;
        if (market)
            for (const auto& p : market->products)
                packs.push_back({p->sku, p->price_usd, p->points, p->title});
        return packs;
    }

    // Returns -1 when no user arrived, so that a failed request is not taken for a balance of
    // zero.
    int Points() {
        std::shared_ptr<UserResponse> me;
        api.GetMe([&](auto r) { me = r; }, {});
        EXPECT_TRUE(PumpUntil([&] { return me && me->user; }));
        return me && me->user ? me->user->points : -1;
    }

    // A purchaser on a store that signs with `key`; its outcome lands in successes / errors.
    std::unique_ptr<Purchaser> MakePurchaser(std::shared_ptr<SimulatedStore>& store,
                                             std::shared_ptr<const SimulatedStoreKey> key) {
        SimulatedStoreSettings settings;
        settings.signingKey = std::move(key);
        // Counted on the loop's timers: 0.05 s is about five frames of PumpUntil().
        settings.initializeSeconds = 0.05;
        settings.purchaseSeconds = 0.05;
        // Handed back through the parameter, because the test itself has to confirm the dialog and
        // read the last receipt.
        store = std::make_shared<SimulatedStore>(loop.GetTimers(), settings);
        auto purchaser = std::make_unique<Purchaser>(store, verifier, appEvents, loop.GetTimers());
        const auto market = Market();
        std::map<std::string, std::int32_t> prices; // the store lists the packs at the market's prices
        for (const auto& pack : market)
            prices[pack.sku] = pack.price_usd;
        // The catalogue is filled before the purchaser initializes, so the store already knows the
        // packs when it is asked about them.
        store->SetCatalogue(prices);
        bool ready = false;
        purchaser->InitializePurchasing(market, [&] { ready = true; });
        EXPECT_TRUE(PumpUntil([&] { return ready; }));
        return purchaser;
    }

    // What the buying screen does: tap, then the player confirms the store's dialog.
    void Buy(Purchaser& purchaser, SimulatedStore& store, const std::string& sku) {
        purchaser.BuyProductID(sku);
        // No frame is stepped between the tap and this line, and the purchase still waits for the
        // confirmation below, so the listeners are in place before the outcome.
        purchaser.AddListeners([this] { ++successes; }, [this] { ++errors; });
        ASSERT_TRUE(PumpUntil([&] { return store.OpenDialog() != nullptr; }));
        store.ConfirmPurchase();
        // The counters are not reset here, so this waits properly only for the first purchase of a
        // test; after that the sum is already above zero.
        ASSERT_TRUE(PumpUntil([&] { return successes + errors > 0; }));
    }

    static inline std::filesystem::path folder;
    static inline devserver::DevServer* server = nullptr;

    // Members are built in this order and destroyed in reverse. `api` uses the loop, transport,
    // sign-in service, token and device, so it stands after them; the verifier uses `api` and
    // follows it.
    AppConfig config;
    std::shared_ptr<const SimulatedStoreKey> storeKey;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    MainLoop loop{clock};
    CurlHttpTransport transport;
    SimulatedGamesSignInService gamesSignIn{loop.GetTimers()};
    SimulatedSocialSdk socialSdk{loop.GetTimers(), {0.01, true, 0}};
    // The SDK is a member of the fixture, so the shared pointer gets a deleter that does nothing;
    // the default one would delete an object that was not allocated on its own.
    std::shared_ptr<FacebookManager> appEvents = std::make_shared<FacebookManager>(
        std::shared_ptr<ISocialSdk>(&socialSdk, [](ISocialSdk*) {}), nullptr);
    FacebookManager& facebook = *appEvents;
    std::string token;
    std::string device = "store-device-" + std::to_string(::getpid());
    ApiInterface api;
    std::shared_ptr<ApiReceiptVerifier> verifier = std::make_shared<ApiReceiptVerifier>(api);
    int successes = 0, errors = 0;
};

TEST_F(PurchaseAgainstDevServerTest, GemsAreCreditedOnlyAfterTheServerAcceptsTheReceipt) {
    SignIn();
    std::vector<std::string> lines;
    // The subscription is held in a variable so that it lasts for the test. `lines` is declared
    // before it and so outlives it.
    auto log = Log::AddListener([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    const int before = Points();

    std::shared_ptr<SimulatedStore> store;
    auto purchaser = MakePurchaser(store, storeKey);
    EXPECT_EQ(purchaser->getProductPrice(kPack), "$4.99");
    Buy(*purchaser, *store, kPack);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(Points(), before + 120);
    // The logged number is the new total, not the amount bought: a balance of 500 before would
    // give 620.
    const std::string expected = "PRODTEST server validation success " + std::to_string(before + 120);
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end());
    for (const auto& line : lines)
        EXPECT_EQ(line.find("PRIVATE KEY"), std::string::npos) << "the store key reached the log";

    // The same receipt sent again is a replay: refused, nothing credited.
    const auto receipt = ParsePurchaseReceipt(store->LastReceipt());
    ASSERT_TRUE(receipt);
    // Empty means that no answer has come yet, which a plain bool could not tell from a refusal.
    std::optional<bool> accepted;
    // Calls the verifier directly, past the purchaser and the store, so the refusal has to come
    // from the server and the counters stay as they were.
    verifier->BuyProduct(
        kPack, receipt->Payload, [&](std::int32_t) { accepted = true; },
        [&](const std::string&) { accepted = false; });
    ASSERT_TRUE(PumpUntil([&] { return accepted.has_value(); }));
    EXPECT_FALSE(*accepted);
    EXPECT_EQ(Points(), before + 120);
}

TEST_F(PurchaseAgainstDevServerTest, AReceiptSignedWithAnotherKeyIsRefused) {
    SignIn();
    const int before = Points();
    std::shared_ptr<SimulatedStore> store;
    // A new pair whose public half the server never got. The store and the purchase run as usual,
    // and only the signature check can tell the difference.
    auto purchaser = MakePurchaser(store, SimulatedStoreKey::Generate());
    Buy(*purchaser, *store, kPack);
    EXPECT_EQ(successes, 0);
    // The refusal reaches the buying screen as one error, and the unchanged balance below shows
    // that the server credited nothing.
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(Points(), before);
}

} // namespace
} // namespace idlerig
