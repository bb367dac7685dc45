/*
 * Runs a gem purchase from the store catalogue to the listener that hears its outcome.
 * InitializePurchasing hands the gem packs to the store, and the controller that comes back
 * through OnInitialized is what makes BuyProductID possible. A bought product returns through
 * ProcessPurchase, which unpacks its receipt, sends the payload to the verifier and starts a
 * time-out. The answer and the time-out compete for _checkInFlight: whichever finds its own number
 * there clears it and calls the listener, so the loser stays quiet towards the buying screen.
 */
#include "services/Purchaser.h"

#include "engine/Log.h"

#include <nlohmann/json.hpp>

namespace idlerig {

// Only Payload is required. {"Payload":"x"} gives a receipt with empty Store and TransactionID,
// while {"Payload":5} gives none, because a value that is not a string counts as absent.
std::optional<PurchaseReceipt> ParsePurchaseReceipt(const std::string& text) {
    // With exceptions turned off, malformed text yields a discarded value, which fails the object
    // test below instead of throwing.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    auto field = [&](const char* name) -> std::optional<std::string> {
        const auto it = json.find(name);
        if (it == json.end() || !it->is_string())
            return std::nullopt;
        return it->get<std::string>();
    };
    auto payload = field("Payload");
    if (!payload)
        return std::nullopt;
    return PurchaseReceipt{field("Store").value_or(""), field("TransactionID").value_or(""), *payload};
}

Purchaser::Purchaser(std::shared_ptr<IStore> store, std::shared_ptr<IReceiptVerifier> verifier,
                     std::shared_ptr<IAppEventsPurchaseLog> appEvents, Timers& timers,
                     PurchaserSettings settings)
    : _store(std::move(store)), _apiInterface(std::move(verifier)), _appEvents(std::move(appEvents)),
      _timers(timers), _settings(settings), _refusals(timers) {}

// _alive is declared last and so destroyed first. From then on the weak pointers held by receipt
// callbacks are expired, and a late answer returns before it touches this object.
Purchaser::~Purchaser() = default;

// A call while the store is still starting replaces the callback and keeps the first product list.
// After a failed start both guards are clear again, so the call can be repeated.
void Purchaser::InitializePurchasing(std::vector<GemPack> products, std::function<void()> onInitialized) {
    _onInitialized = std::move(onInitialized);
    if (IsInitialized() || _initializing)
        return;
    _currentMarketProducts = std::move(products);
    std::vector<ProductDefinition> definitions;
    for (const auto& product : _currentMarketProducts)
        definitions.push_back({product.sku, ProductType::Consumable});
    // Set before the store is called, because the store may answer from inside Initialize and
    // OnInitialized or OnInitializeFailed must be the last to write the flag.
    _initializing = true;
    _store->Initialize(*this, std::move(definitions));
    Log::Info("Purchasing initialized");
}

// Receiving the controller is what turns IsInitialized true. The list behind getProductPrice is
// rebuilt from the products that are both purchasable and consumable, so other products have no
// price there.
void Purchaser::OnInitialized(std::shared_ptr<IStoreController> controller) {
    _initializing = false;
    Log::Info("OnInitialized: PASS");
    _controller = std::move(controller);
    _consumableProducts.clear();
    for (auto& product : _controller->Products()) {
        if (!product.availableToPurchase || product.type != ProductType::Consumable)
            continue;
        Log::Info("Add consumable product {} price {}", product.id, product.localizedPrice);
        _consumableProducts.push_back(std::move(product));
    }
    // Calls a copy, so the callback may itself call InitializePurchasing and replace
    // _onInitialized while it is running.
    if (auto onInitialized = _onInitialized)
        onInitialized();
}

void Purchaser::OnInitializeFailed(InitializationFailureReason reason, const std::string& /*message*/) {
    _initializing = false;
    Log::Info("OnInitializeFailed InitializationFailureReason:{}", InitializationFailureReasonName(reason));
}

std::string Purchaser::getProductPrice(const std::string& sku) const {
    for (const auto& product : _consumableProducts)
        if (product.id == sku)
            return product.localizedPriceString;
    return "undefined";
}

void Purchaser::BuyProductID(const std::string& productId) {
    if (!IsInitialized()) {
        Log::Error("BuyProductID FAIL. Not initialized.");
        _refusals.After(0, [this] { CallError(); });
        return;
    }
    // Availability is asked of the controller at the moment of buying, not taken from the list
    // filtered in OnInitialized.
    const StoreProduct* product = _controller->WithId(productId);
    if (!product || !product->availableToPurchase) {
        Log::Error("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for "
                   "purchase");
        _refusals.After(0, [this] { CallError(); });
        return;
    }
    Log::Info("Purchasing product asychronously: '{}'", productId);
    _controller->InitiatePurchase(productId);
}

void Purchaser::AddListeners(std::function<void()> onSuccessBuyProduct, std::function<void()> onError) {
    _onSuccessBuyProduct = std::move(onSuccessBuyProduct);
    _onErrorBuyProduct = std::move(onError);
}

// The pointer leads into _currentMarketProducts and is valid until InitializePurchasing replaces
// that list. With duplicate skus the first pack wins.
const GemPack* Purchaser::FindMarketProduct(const std::string& sku) const {
    for (const auto& product : _currentMarketProducts)
        if (product.sku == sku)
            return &product;
    return nullptr;
}

PurchaseProcessingResult Purchaser::ProcessPurchase(const StoreProduct& product) {
    if (!FindMarketProduct(product.id)) {
        Log::Info("SUBTEST ProcessPurchase: FAIL. Unrecognized product: '{}'", product.id);
        return PurchaseProcessingResult::Complete;
    }
    const auto receipt = ParsePurchaseReceipt(product.receipt);
    if (!receipt) {
        Log::Error("PRODTEST receipt of '{}' is not readable; purchase not validated", product.id);
        CallError();
        return PurchaseProcessingResult::Complete;
    }

    // Numbers start at 1, since 0 means no check is running. If check 7 times out, _checkInFlight
    // becomes 0, so an answer to 7 arriving later no longer matches and calls no listener.
    const auto check = ++_nextCheck;
    _checkInFlight = check;
    std::weak_ptr<bool> alive = _alive;
    // The time-out is armed before the request goes out, so a verifier that answers inside
    // BuyProduct already finds the check number and the timer in place.
    _receiptTimeout = _timers.Once(_settings.receiptCheckTimeout, [this, check] {
        if (_checkInFlight != check)
            return;
        _checkInFlight = 0;
        Log::Error("PRODTEST server validation got no answer");
        CallError();
    });
    _apiInterface->BuyProduct(
        product.id, receipt->Payload,
        [this, alive, check, product](std::int32_t points) {
            if (alive.expired())
                return;
            const bool current = _checkInFlight == check;
            // Runs before the test for a late answer: the server has accepted the purchase, so it
            // is reported to the app events even when the buying screen was already told of an
            // error.
            TrackConsumableBoughtEvent(product);
            Log::Info("PRODTEST server validation success {}", points);
            if (!current) {
                Log::Warning("PRODTEST server validation answered after the purchase had ended");
                return;
            }
            // The check is closed and its timer disposed before the listener runs. A listener that
            // starts another purchase would otherwise have the new check cleared by these lines.
            _checkInFlight = 0;
            _receiptTimeout.Dispose();
            CallSuccess();
        },
        [this, alive, check](const std::string& message) {
            if (alive.expired())
                return;
            const bool current = _checkInFlight == check;
            if (current) {
                _checkInFlight = 0;
                _receiptTimeout.Dispose();
                CallError();
            }
            Log::Info("PRODTEST server validation failure");
            Log::Info("{}", message);
        });
    return PurchaseProcessingResult::Complete;
}

void Purchaser::OnPurchaseFailed(const StoreProduct& product, PurchaseFailureReason reason) {
    CallError();
    Log::Info("OnPurchaseFailed: FAIL. Product: '{}', PurchaseFailureReason: {}", product.storeSpecificId,
              PurchaseFailureReasonName(reason));
}

void Purchaser::TrackConsumableBoughtEvent(const StoreProduct& product) {
    const GemPack* pack = FindMarketProduct(product.id);
    // Prices are kept in cents and reported in dollars: 499 becomes 4.99. A product without a pack
    // is reported with amount 0.
    const float amount = pack ? static_cast<float>(pack->price_usd) / 100.0f : 0.0f;
    if (_appEvents)
        _appEvents->LogPurchase(amount, "USD", {{"product_id", product.id}});
}

void Purchaser::CallError() {
    // The listener is copied before the call, so it can call AddListeners without destroying the
    // function that is executing.
    if (auto listener = _onErrorBuyProduct)
        listener();
}

void Purchaser::CallSuccess() {
    if (auto listener = _onSuccessBuyProduct)
        listener();
}

} // namespace idlerig
