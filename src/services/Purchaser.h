#pragma once
// In-app purchases of gem packs. Registers the market's gem packs as consumable store products,
// knows their localised prices, starts a purchase, has the game server check the store receipt
// (through IReceiptVerifier, wired by the composition to the server client's BuyProduct), reports
// the purchase to the social app events and tells the buying screen's listeners how it ended.
// Every purchase the buying screen starts ends in exactly one listener call, also when it is
// refused at once (the error listener runs on the next frame, so listeners added right after
// BuyProductID hear it) and when the receipt check gets no answer within receiptCheckTimeout
// (an answer that comes later is only logged; gems the server credited then reach the balance with
// the next user record).
// App-wide single instance, main thread only. Log lines start "PRODTEST " where the game's
// diagnostics look for them.

#include "engine/Timers.h"
#include "reactive/Subscription.h"
#include "services/DeferredActions.h"
#include "services/IStore.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace idlerig {

// A gem pack of the market catalogue, as far as purchasing needs it.
struct GemPack {
    std::string sku;            // the store's product id
    std::int32_t price_usd = 0; // US cents
    std::int32_t points = 0;    // gems granted
    std::string title;
};

// The game server's receipt check (POST /market/android/buy_product with sku and receipt).
// Exactly one of the callbacks runs when the server answers; neither when the request is lost.
class IReceiptVerifier {
public:
    virtual ~IReceiptVerifier() = default;
    virtual void BuyProduct(const std::string& sku, const std::string& receipt,
                            std::function<void(std::int32_t userPoints)> onSuccess,
                            std::function<void(const std::string& errorMessage)> onFailure) = 0;
};

// The social SDK's app-events purchase log.
class IAppEventsPurchaseLog {
public:
    virtual ~IAppEventsPurchaseLog() = default;
    virtual void LogPurchase(float amount, const std::string& currency,
                             const std::map<std::string, std::string>& parameters) = 0;
};

// The store receipt's JSON: {"Store": ..., "TransactionID": ..., "Payload": ...}.
struct PurchaseReceipt {
    std::string Store;
    std::string TransactionID;
    std::string Payload; // what the server checks
};
// Reads a receipt text; none when it is not such a JSON object.
std::optional<PurchaseReceipt> ParsePurchaseReceipt(const std::string& text);

struct PurchaserSettings {
    // Seconds to wait for the server's answer: longer than the HTTP client's whole-request time-out
    // (60 s), so only checks that will never be answered are ended by it.
    double receiptCheckTimeout = 70;
};

class Purchaser final : public IStoreListener {
public:
    Purchaser(std::shared_ptr<IStore> store, std::shared_ptr<IReceiptVerifier> verifier,
              std::shared_ptr<IAppEventsPurchaseLog> appEvents, Timers& timers,
              PurchaserSettings settings = {});
    ~Purchaser() override;
    Purchaser(const Purchaser&) = delete;
    Purchaser& operator=(const Purchaser&) = delete;

    void InitializePurchasing(std::vector<GemPack> products, std::function<void()> onInitialized);
    bool IsInitialized() const { return static_cast<bool>(_controller); }
    std::string getProductPrice(const std::string& sku) const; // localised text, or "undefined"

    void BuyProductID(const std::string& productId);
    void BuyConsumableProduct(const std::string& sku) { BuyProductID(sku); }
    // The buying screen's outcome listeners; each call replaces the earlier pair.
    void AddListeners(std::function<void()> onSuccessBuyProduct, std::function<void()> onError);

    // Store listener.
    void OnInitialized(std::shared_ptr<IStoreController> controller) override;
    void OnInitializeFailed(InitializationFailureReason reason, const std::string& message) override;
    PurchaseProcessingResult ProcessPurchase(const StoreProduct& product) override;
    void OnPurchaseFailed(const StoreProduct& product, PurchaseFailureReason reason) override;

    void TrackConsumableBoughtEvent(const StoreProduct& product);

    const std::vector<StoreProduct>& consumableProducts() const { return _consumableProducts; }
    const std::vector<GemPack>& currentMarketProducts() const { return _currentMarketProducts; }
    bool IsWaitingForReceiptCheck() const { return _checkInFlight != 0; }

private:
    void CallError();
    void CallSuccess();
    const GemPack* FindMarketProduct(const std::string& sku) const;

    std::shared_ptr<IStore> _store;
    std::shared_ptr<IReceiptVerifier> _apiInterface;
    std::shared_ptr<IAppEventsPurchaseLog> _appEvents;
    Timers& _timers;
    PurchaserSettings _settings;

    std::shared_ptr<IStoreController> _controller;
    bool _initializing = false;
    std::vector<StoreProduct> _consumableProducts;
    std::vector<GemPack> _currentMarketProducts;
    std::function<void()> _onSuccessBuyProduct;
    std::function<void()> _onErrorBuyProduct;
    std::function<void()> _onInitialized;

    std::uint64_t _checkInFlight = 0; // the receipt check whose answer still counts; 0: none
    std::uint64_t _nextCheck = 0;
    Subscription _receiptTimeout;
    DeferredActions _refusals; // refusals told to the listeners on the next frame
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace idlerig
