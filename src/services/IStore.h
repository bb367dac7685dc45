#pragma once
// The platform store as the game sees it: consumable products configured by id, initialisation
// with a listener, the product collection (id, availability, type, localised price and price text,
// receipt), starting a purchase. Every listener call comes on the main thread on a later frame.
// SimulatedStore is the stand-in for this machine.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace idlerig {

enum class ProductType { Consumable, NonConsumable, Subscription };

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
std::string_view InitializationFailureReasonName(InitializationFailureReason reason);

enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown,
};
std::string_view PurchaseFailureReasonName(PurchaseFailureReason reason);

enum class PurchaseProcessingResult { Complete, Pending };

struct StoreProduct {
    std::string id;              // the game's product id (the market's sku)
    std::string storeSpecificId; // the store's own id of the product
    ProductType type = ProductType::Consumable;
    bool availableToPurchase = false;
    double localizedPrice = 0;        // in the store's currency
    std::string localizedPriceString; // e.g. "$4.99"
    std::string localizedTitle;       // the store's name of the product, e.g. "120 Gems"
    std::string localizedDescription; // e.g. "A pack of 120 gems."
    std::string isoCurrencyCode;      // e.g. "USD"
    std::string receipt;              // the receipt text of the purchase being processed, else empty
};

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
};

// The store once initialised.
class IStoreController {
public:
    virtual ~IStoreController() = default;
    virtual std::vector<StoreProduct> Products() const = 0;
    virtual const StoreProduct* WithId(std::string_view id) const = 0; // none when not listed
    virtual void InitiatePurchase(const std::string& productId) = 0;
};

class IStoreListener {
public:
    virtual ~IStoreListener() = default;
    virtual void OnInitialized(std::shared_ptr<IStoreController> controller) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason, const std::string& message) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const StoreProduct& product) = 0;
    virtual void OnPurchaseFailed(const StoreProduct& product, PurchaseFailureReason reason) = 0;
};

class IStore {
public:
    virtual ~IStore() = default;
    // Starts initialisation with these products; the listener must outlive the store's use of it.
    virtual void Initialize(IStoreListener& listener, std::vector<ProductDefinition> products) = 0;
};

} // namespace idlerig
