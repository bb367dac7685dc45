#pragma once
// The platform store of this machine. It lists the products of its catalogue (by default every
// configured id, priced in USD), initialises after a set time (or fails on command), and runs a
// purchase through a SimulatedPurchaseDialog that the UI draws (through DialogShown)
// and the player confirms or cancels; tests and headless runs answer it on command. A confirmed
// purchase carries a receipt whose payload the game server verifies:
//   receipt = {"Store":"GooglePlay","TransactionID":<order id>,"Payload":<payload text>}
//   payload = {"product_id":..,"order_id":..,"signature":hex Ed25519 signature of product_id + "|" +
//   order_id}
// signed with the store's own key (SimulatedStoreKey, a file of its own); the server holds only the
// public key. All products are consumables; one purchase at a time. Callbacks come on later frames,
// on the main thread.

#include "engine/Timers.h"
#include "reactive/EventStream.h"
#include "services/DeferredActions.h"
#include "services/IStore.h"
#include "services/SimulatedStoreKey.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace idlerig {

struct SimulatedStoreSettings {
    std::shared_ptr<const SimulatedStoreKey> signingKey; // signs receipts; none: receipts carry no signature
    double initializeSeconds = 0.5;
    double purchaseSeconds = 0.5; // from confirming to the store's answer
    // Prices in US cents of the products the store lists; empty: every configured id is listed at
    // a price of 99 cents.
    std::map<std::string, std::int32_t> catalogue;
    // Titles the store shows for products; a product without one is titled from the gem count its
    // id ends with ("idlerig.gems.120" is "120 Gems"), else by its id.
    std::map<std::string, std::string> titles;
    std::optional<InitializationFailureReason> initializationFailure;
    // When set, an open dialog confirms itself after this many seconds (runs without a drawn dialog).
    std::optional<double> autoConfirmSeconds;
};

// The receipt text of a paid purchase, as the store hands it to the game (see above).
std::string MakeStoreReceipt(const SimulatedStoreKey* key, const std::string& productId,
                             const std::string& orderId);

// The store's title and description of a product by its id: "120 Gems" and "A pack of 120 gems."
// for an id ending in a count after a dot or underscore; the id and an empty text otherwise.
std::pair<std::string, std::string> DefaultProductTitle(const std::string& productId);

class SimulatedStore;

// The store's purchase dialog: the product and its price; the player confirms or cancels.
class SimulatedPurchaseDialog {
public:
    const StoreProduct& Product() const { return _product; }
    bool IsOpen() const { return _open; }
    void Confirm();
    void Cancel();

private:
    friend class SimulatedStore;
    SimulatedPurchaseDialog(SimulatedStore& store, StoreProduct product)
        : _store(&store), _product(std::move(product)) {}
    SimulatedStore* _store;
    StoreProduct _product;
    bool _open = true;
};

class SimulatedStore final : public IStore,
                             public IStoreController,
                             public std::enable_shared_from_this<SimulatedStore> {
public:
    SimulatedStore(Timers& timers, SimulatedStoreSettings settings);
    ~SimulatedStore() override;

    // IStore
    void Initialize(IStoreListener& listener, std::vector<ProductDefinition> products) override;
    // IStoreController
    std::vector<StoreProduct> Products() const override { return _products; }
    const StoreProduct* WithId(std::string_view id) const override;
    void InitiatePurchase(const std::string& productId) override;

    // Commands for tests and tools.
    void ConfirmPurchase(); // confirms the open dialog
    void CancelPurchase();  // cancels the open dialog
    void FailNextPurchase(PurchaseFailureReason reason) { _failNextPurchase = reason; }
    void SetAvailable(const std::string& productId, bool available);
    // The prices (US cents) of the products the store lists; takes effect at the next Initialize.
    void SetCatalogue(std::map<std::string, std::int32_t> catalogue) {
        _settings.catalogue = std::move(catalogue);
    }
    // Delivers a paid purchase as the store does for a transaction left over from an earlier run.
    void DeliverPurchase(const std::string& productId);

    const EventStream<std::shared_ptr<SimulatedPurchaseDialog>>& DialogShown() const { return _dialogShown; }
    std::shared_ptr<SimulatedPurchaseDialog> OpenDialog() const { return _dialog; }
    int InitializeCalls() const { return _initializeCalls; }
    int DialogsShown() const { return _dialogsShown; }
    // The receipt text the store made for its last paid purchase.
    const std::string& LastReceipt() const { return _lastReceipt; }

private:
    friend class SimulatedPurchaseDialog;
    void Answer(SimulatedPurchaseDialog& dialog, bool confirmed);
    StoreProduct* Find(std::string_view id);
    std::string MakeReceipt(const std::string& productId);

    DeferredActions _later;
    SimulatedStoreSettings _settings;
    IStoreListener* _listener = nullptr;
    std::vector<StoreProduct> _products;
    bool _initialized = false;
    std::shared_ptr<SimulatedPurchaseDialog> _dialog;
    EventStream<std::shared_ptr<SimulatedPurchaseDialog>> _dialogShown;
    std::optional<PurchaseFailureReason> _failNextPurchase;
    int _initializeCalls = 0;
    int _dialogsShown = 0;
    std::string _lastReceipt;
};

} // namespace idlerig
