/*
 * Takes purchases through Purchaser from the tap to the listeners, with a simulated store on one
 * side and a fake receipt check on the other. The store answers over timer frames, so tests run
 * frames between steps. A confirmed purchase hands its signed payload to the verifier, and
 * success, failure or silence there decides which listener is called. Purchases that end earlier
 * never reach the verifier. The fixture counts listener calls, which shows that a purchase ends
 * once.
 */
#include "services/Purchaser.h"
#include "services/SimulatedStore.h"

#include "ServiceTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace idlerig {
namespace {

using test::FrameStepper;
using test::LogCapture;

// The store simulator's signing key for these tests.
std::shared_ptr<const SimulatedStoreKey> StoreKey() {
    // Generated once and shared, because every generated key signs differently: a test can compare
    // its own signature with the store's only if both use this key.
    static const auto key = SimulatedStoreKey::Generate();
    return key;
}

// The game server's receipt check, answered on command.
struct FakeVerifier : IReceiptVerifier {
    // Holds the callbacks instead of answering, so a test chooses the answer and its moment, even
    // after the purchaser has stopped waiting.
    struct Call {
        std::string sku, receipt;
        std::function<void(std::int32_t)> onSuccess;
        std::function<void(const std::string&)> onFailure;
    };
    std::vector<Call> calls;
    void BuyProduct(const std::string& sku, const std::string& receipt,
                    std::function<void(std::int32_t)> onSuccess,
                    std::function<void(const std::string&)> onFailure) override {
        calls.push_back({sku, receipt, std::move(onSuccess), std::move(onFailure)});
    }
};

struct FakeAppEvents : IAppEventsPurchaseLog {
    struct Purchase {
        float amount;
        std::string currency;
        std::map<std::string, std::string> parameters;
    };
    std::vector<Purchase> purchases;
    void LogPurchase(float amount, const std::string& currency,
                     const std::map<std::string, std::string>& parameters) override {
        purchases.push_back({amount, currency, parameters});
    }
};

class PurchaserTest : public ::testing::Test {
protected:
    // Prices are whole cents, so 499 is shown as $4.99. Each call returns a fresh copy that a test
    // may change.
    static SimulatedStoreSettings StoreSettings() {
        SimulatedStoreSettings settings;
        settings.signingKey = StoreKey();
        settings.catalogue = {{"gems_100", 499}, {"gems_500", 1999}}; // the store does not list gems_900
        return settings;
    }

    PurchaserTest() {
        store = std::make_shared<SimulatedStore>(frames.timers, StoreSettings());
        purchaser =
            std::make_unique<Purchaser>(store, verifier, appEvents, frames.timers, PurchaserSettings{30});
        // Tests that never call Tap, such as the one with an unreadable receipt, are counted
        // through these listeners.
        purchaser->AddListeners([this] { ++successes; }, [this] { ++errors; });
    }

    void Initialize() {
        purchaser->InitializePurchasing(market, [this] { ++initializedCalls; });
        frames.Run(1);
        ASSERT_TRUE(purchaser->IsInitialized());
    }

    // What the buying screen does on a tap.
    void Tap(const std::string& sku) {
        // The purchase starts before the listeners are added. A refusal that is known at once,
        // such as a missing initialization, must therefore still reach listeners that arrive after
        // the call.
        purchaser->BuyProductID(sku);
        purchaser->AddListeners([this] { ++successes; }, [this] { ++errors; });
    }

    // The timers are declared first and so destroyed last, after the store and the purchaser that
    // were built on them.
    FrameStepper frames;
    std::shared_ptr<SimulatedStore> store;
    std::shared_ptr<FakeVerifier> verifier = std::make_shared<FakeVerifier>();
    std::shared_ptr<FakeAppEvents> appEvents = std::make_shared<FakeAppEvents>();
    std::unique_ptr<Purchaser> purchaser;
    std::vector<GemPack> market = {{"gems_100", 499, 100, "Handful"},
                                   {"gems_500", 1999, 550, "Pile"},
                                   {"gems_900", 2999, 1000, "Mountain"}};
    int successes = 0, errors = 0, initializedCalls = 0;
};

// The second InitializePurchasing must neither ask the store again nor run its callback, so both
// counts stay at 1. gems_900 is in the market but not in the store's catalogue and keeps the price
// "undefined".
TEST_F(PurchaserTest, RegistersTheMarketOnceAndKnowsPrices) {
    LogCapture log;
    EXPECT_EQ(purchaser->getProductPrice("gems_100"), "undefined"); // before initialisation
    Initialize();
    purchaser->InitializePurchasing(market, [this] { ++initializedCalls; }); // a scene reload
    frames.Run(1);

    EXPECT_EQ(store->InitializeCalls(), 1);
    EXPECT_EQ(initializedCalls, 1);
    EXPECT_EQ(purchaser->getProductPrice("gems_100"), "$4.99");
    EXPECT_EQ(purchaser->getProductPrice("gems_500"), "$19.99");
    EXPECT_EQ(purchaser->getProductPrice("gems_900"), "undefined");
    EXPECT_TRUE(log.Has(LogLevel::Info, "Purchasing initialized"));
    EXPECT_TRUE(log.Has(LogLevel::Info, "OnInitialized: PASS"));
    EXPECT_TRUE(log.Has(LogLevel::Info, "Add consumable product gems_100 price 4.99"));
}

// The failure is written to the log but the ready callback is not run, so a caller waiting for
// that callback hears nothing.
TEST_F(PurchaserTest, AFailedStoreInitializationRefusesPurchasesWithUndefinedPrices) {
    auto settings = StoreSettings();
    settings.initializationFailure = InitializationFailureReason::AppNotKnown;
    store = std::make_shared<SimulatedStore>(frames.timers, settings);
    purchaser = std::make_unique<Purchaser>(store, verifier, appEvents, frames.timers);
    LogCapture log;
    purchaser->InitializePurchasing(market, [this] { ++initializedCalls; });
    frames.Run(1);
    EXPECT_FALSE(purchaser->IsInitialized());
    EXPECT_EQ(initializedCalls, 0);
    EXPECT_EQ(purchaser->getProductPrice("gems_100"), "undefined");
    EXPECT_TRUE(log.Has(LogLevel::Info, "OnInitializeFailed InitializationFailureReason:AppNotKnown"));
}

TEST_F(PurchaserTest, EveryWayAPurchaseEndsReachesTheListenersOnce) {
    // The order matters, because the checks below compare these values. From Accepted on, a
    // purchase reaches the verifier. From Cancelled on, the store opens its dialog, with Declined
    // as the one exception. A new way has to be placed to suit both comparisons.
    enum class Way {
        NotInitialized,
        NotListed,
        Unavailable,
        Cancelled,
        Declined,
        Accepted,
        Refused,
        NoAnswer
    };
    struct Case {
        Way way;
        const char* sku;
        int successes;
        int errors;
        const char* logLine; // a line the purchase must have written
    };
    const Case cases[] = {
        {Way::NotInitialized, "gems_100", 0, 1, "BuyProductID FAIL. Not initialized."},
        {Way::NotListed, "gems_900", 0, 1,
         "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase"},
        {Way::Unavailable, "gems_500", 0, 1,
         "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase"},
        {Way::Cancelled, "gems_100", 0, 1,
         "OnPurchaseFailed: FAIL. Product: 'gems_100', PurchaseFailureReason: UserCancelled"},
        {Way::Declined, "gems_100", 0, 1,
         "OnPurchaseFailed: FAIL. Product: 'gems_100', PurchaseFailureReason: PaymentDeclined"},
        {Way::Accepted, "gems_100", 1, 0, "PRODTEST server validation success 1234"},
        {Way::Refused, "gems_100", 0, 1, "PRODTEST server validation failure"},
        {Way::NoAnswer, "gems_100", 0, 1, "PRODTEST server validation got no answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.way));
        // Each case gets a new store and purchaser, so no initialization, listener or forced
        // failure carries over. The new purchaser has no listeners until Tap adds them.
        store = std::make_shared<SimulatedStore>(frames.timers, StoreSettings());
        verifier->calls.clear();
        appEvents->purchases.clear();
        purchaser =
            std::make_unique<Purchaser>(store, verifier, appEvents, frames.timers, PurchaserSettings{30});
        successes = errors = 0;
        LogCapture log;

        if (c.way != Way::NotInitialized)
            Initialize();
        if (c.way == Way::Unavailable)
            store->SetAvailable("gems_500", false);
        // The store is set to fail before the tap, and the purchase then ends without a dialog.
        if (c.way == Way::Declined)
            store->FailNextPurchase(PurchaseFailureReason::PaymentDeclined);
        Tap(c.sku);
        frames.Frame();
        const bool dialog = store->OpenDialog() != nullptr;
        EXPECT_EQ(dialog, c.way >= Way::Cancelled && c.way != Way::Declined);
        if (c.way == Way::Cancelled)
            store->CancelPurchase();
        // Confirming closes the store's part; the frames let the purchase travel on to the
        // verifier, whose answer is still open at this point.
        if (c.way >= Way::Accepted) {
            store->ConfirmPurchase();
            frames.Run(1);
            ASSERT_EQ(verifier->calls.size(), 1u);
            EXPECT_EQ(successes, 0) << "nothing is reported before the server has answered";
            auto& call = verifier->calls[0];
            if (c.way == Way::Accepted)
                call.onSuccess(1234);
            if (c.way == Way::Refused)
                call.onFailure("receipt signature invalid");
            if (c.way == Way::NoAnswer) {
                // 31 seconds pass the limit of 30 given to the purchaser, so the error is reported
                // first. The success that follows must change neither count: they stay at 0 and 1.
                frames.Run(31);
                call.onSuccess(1234); // a late answer ends nothing a second time
            }
        }
        frames.Run(1);
        EXPECT_EQ(successes, c.successes);
        EXPECT_EQ(errors, c.errors);
        EXPECT_TRUE(log.Contains(c.logLine)) << c.logLine;
        // The store holds a private signing key, and its PEM header would contain these words if
        // the key were ever logged.
        EXPECT_FALSE(log.Contains("PRIVATE KEY"));
        if (c.way == Way::Refused) {
            EXPECT_TRUE(log.Has(LogLevel::Info, "receipt signature invalid"));
        }
        if (c.way < Way::Accepted) {
            EXPECT_TRUE(verifier->calls.empty());
        }
    }
}

// The verifier receives the inner payload, not the whole store receipt around it. The signature
// covers the product and the order joined by a bar, and the order id equals the receipt's
// TransactionID, so both layers speak of the same purchase.
TEST_F(PurchaserTest, TheServerGetsASignedPayloadAndAnAcceptedPackIsReportedToAppEvents) {
    Initialize();
    Tap("gems_100");
    frames.Frame();
    store->ConfirmPurchase();
    frames.Run(1);
    ASSERT_EQ(verifier->calls.size(), 1u);
    EXPECT_EQ(verifier->calls[0].sku, "gems_100");

    const auto payload = nlohmann::json::parse(verifier->calls[0].receipt);
    EXPECT_EQ(payload["product_id"], "gems_100");
    const std::string orderId = payload["order_id"];
    EXPECT_EQ(payload["signature"], StoreKey()->Sign("gems_100|" + orderId));
    const auto receipt = ParsePurchaseReceipt(store->LastReceipt());
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->TransactionID, orderId);

    EXPECT_TRUE(appEvents->purchases.empty()) << "reported only after the server accepted";
    verifier->calls[0].onSuccess(100);
    ASSERT_EQ(appEvents->purchases.size(), 1u);
    // 499 cents become 4.99 in the currency's main unit; the number passed to onSuccess plays no
    // part in the amount.
    EXPECT_FLOAT_EQ(appEvents->purchases[0].amount, 4.99f);
    EXPECT_EQ(appEvents->purchases[0].currency, "USD");
    EXPECT_EQ(appEvents->purchases[0].parameters,
              (std::map<std::string, std::string>{{"product_id", "gems_100"}}));
}

// An Ed25519 signature has 64 bytes, which makes 128 hex digits. A changed product or another key
// must give a different signature.
TEST(SimulatedStoreKeyTest, SignsAsLowercaseHexEd25519WithItsOwnKeyOnly) {
    const std::string message = "gems_100|GPA.1111-2222-3333-44444";
    const std::string signature = StoreKey()->Sign(message);
    EXPECT_EQ(signature.size(), 128u);
    EXPECT_EQ(signature.find_first_not_of("0123456789abcdef"), std::string::npos) << signature;
    EXPECT_EQ(StoreKey()->Sign(message), signature); // Ed25519 is deterministic
    EXPECT_NE(SimulatedStoreKey::Generate()->Sign(message), signature);
    EXPECT_NE(StoreKey()->Sign("gems_500|GPA.1111-2222-3333-44444"), signature);
    EXPECT_EQ(StoreKey()->PublicKeyPem().rfind("-----BEGIN PUBLIC KEY-----", 0), 0u);
}

TEST_F(PurchaserTest, AnUnrecognisedOrUnreadablePurchaseIsCompletedWithoutCredit) {
    Initialize();
    LogCapture log;
    store->DeliverPurchase("gems_unknown");
    EXPECT_TRUE(
        log.Has(LogLevel::Info, "SUBTEST ProcessPurchase: FAIL. Unrecognized product: 'gems_unknown'"));
    EXPECT_TRUE(verifier->calls.empty());

    // A copy of a listed product, so it passes the product check and fails at its receipt. It is
    // handed straight to ProcessPurchase to see the return value.
    StoreProduct bad = *store->WithId("gems_100");
    bad.receipt = "not json";
    EXPECT_EQ(purchaser->ProcessPurchase(bad), PurchaseProcessingResult::Complete);
    EXPECT_TRUE(verifier->calls.empty());
    // One error for both deliveries together: the unreadable receipt is reported to the listeners,
    // the unknown product is just logged.
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(successes, 0);
}

// A Payload of type text is the one required member; Store and TransactionID may be absent. The
// text "p" passes although it is not JSON, because the payload is not parsed here. A number, an
// array or broken JSON gives an empty result, not an exception.
TEST(ParsePurchaseReceiptTest, NeedsAnObjectWithATextPayload) {
    const std::pair<const char*, bool> cases[] = {
        {R"({"Store":"GooglePlay","TransactionID":"T1","Payload":"{}"})", true},
        {R"({"Payload":"p"})", true},
        {R"({"Payload":5})", false},
        {R"(["Payload"])", false},
        {"", false},
        {"{", false},
    };
    for (auto [text, ok] : cases)
        EXPECT_EQ(ParsePurchaseReceipt(text).has_value(), ok) << text;
}

} // namespace
} // namespace idlerig
