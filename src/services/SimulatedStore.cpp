/*
 * Stands in for a platform store: Initialize builds the product list, InitiatePurchase opens a
 * dialog, and the dialog's answer becomes a failure or a delivered receipt. Initialize has to come
 * first, since it stores the listener that hears every later result, and that listener must stay
 * alive as long as callbacks can run. Refusals are deferred through the timers, so a caller does
 * not hear of them inside its own call. DeliverPurchase is the one step that calls the listener
 * directly, both for confirmed dialogs and for deliveries on command.
 */
#include "services/SimulatedStore.h"

#include "engine/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <random>

namespace idlerig {
namespace {

// Failures and deliveries must name a product even when the id is not listed; this one carries
// only the id.
StoreProduct UnlistedProduct(const std::string& id) {
    StoreProduct product;
    product.id = id;
    product.storeSpecificId = id;
    return product;
}

} // namespace

std::pair<std::string, std::string> DefaultProductTitle(const std::string& productId) {
    // Takes what follows the last dot or underscore: "idlerig.gems.120" gives "120", while an id
    // with neither gives an empty count and keeps its own text as title.
    const auto cut = productId.find_last_of("._");
    const std::string count = cut == std::string::npos ? std::string() : productId.substr(cut + 1);
    // Nine digits at most keep std::stol within a 32-bit long: 999999999 fits, a longer count is
    // treated as plain text. Leading zeros vanish, so "007" becomes 7 Gems.
    const bool digits = !count.empty() && count.size() <= 9 &&
                        std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits)
        return {productId, {}};
    const long n = std::stol(count);
    return {fmt::format("{} Gems", n), fmt::format("A pack of {} gems.", n)};
}

std::string MakeStoreReceipt(const SimulatedStoreKey* key, const std::string& productId,
                             const std::string& orderId) {
    // The signature covers the product id, "|" and the order id, not the JSON text, so key order
    // and spacing do not affect it. The payload is nested as a string, so a reader parses JSON
    // twice.
    const nlohmann::json payload = {
        {"product_id", productId},
        {"order_id", orderId},
        {"signature", key ? key->Sign(productId + "|" + orderId) : std::string()}};
    const nlohmann::json receipt = {
        {"Store", "GooglePlay"}, {"TransactionID", orderId}, {"Payload", payload.dump()}};
    return receipt.dump();
}

void SimulatedPurchaseDialog::Confirm() {
    // Answer clears `_open`, so only the first answer counts. `_store` is null once the store has
    // been destroyed.
    if (_open && _store)
        _store->Answer(*this, true);
}

void SimulatedPurchaseDialog::Cancel() {
    if (_open && _store)
        _store->Answer(*this, false);
}

SimulatedStore::SimulatedStore(Timers& timers, SimulatedStoreSettings settings)
    : _later(timers), _settings(std::move(settings)) {}

SimulatedStore::~SimulatedStore() {
    if (_dialog)
        _dialog->_store = nullptr;
}

void SimulatedStore::Initialize(IStoreListener& listener, std::vector<ProductDefinition> products) {
    ++_initializeCalls;
    _listener = &listener;
    // The settings are read when the timer fires, so a catalogue or failure set during the wait
    // still applies to this call.
    _later.After(_settings.initializeSeconds, [this, products = std::move(products)] {
        if (_settings.initializationFailure) {
            _listener->OnInitializeFailed(*_settings.initializationFailure,
                                          "simulated store refused to initialise");
            return;
        }
        // Rebuilding the list invalidates pointers that WithId returned earlier.
        _products.clear();
        for (const auto& definition : products) {
            std::int32_t cents = 99;
            // An empty catalogue lists every id at the default price; otherwise an id that is not
            // in it is left out.
            if (!_settings.catalogue.empty()) {
                const auto it = _settings.catalogue.find(definition.id);
                if (it == _settings.catalogue.end())
                    continue; // the store does not list it
                cents = it->second;
            }
            StoreProduct product;
            product.id = definition.id;
            product.storeSpecificId = definition.id;
            product.type = definition.type;
            product.availableToPurchase = true;
            product.localizedPrice = cents / 100.0;
            // Whole-number arithmetic with two padded digits: 1205 cents gives "$12.05" and 5
            // cents gives "$0.05".
            product.localizedPriceString = fmt::format("${}.{:02}", cents / 100, cents % 100);
            product.isoCurrencyCode = "USD";
            auto [title, description] = DefaultProductTitle(definition.id);
            if (auto it = _settings.titles.find(definition.id); it != _settings.titles.end())
                title = it->second;
            product.localizedTitle = std::move(title);
            product.localizedDescription = std::move(description);
            _products.push_back(std::move(product));
        }
        // Reached when no ids were passed in or the catalogue matches none of them.
        if (_products.empty()) {
            _listener->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable,
                                          "no products listed");
            return;
        }
        _initialized = true;
        // The store must be owned by a std::shared_ptr here, otherwise shared_from_this throws.
        _listener->OnInitialized(shared_from_this());
    });
}

const StoreProduct* SimulatedStore::WithId(std::string_view id) const {
    for (const auto& product : _products)
        if (product.id == id)
            return &product;
    return nullptr;
}

StoreProduct* SimulatedStore::Find(std::string_view id) {
    for (auto& product : _products)
        if (product.id == id)
            return &product;
    return nullptr;
}

void SimulatedStore::SetAvailable(const std::string& productId, bool available) {
    if (auto* product = Find(productId))
        product->availableToPurchase = available;
}

void SimulatedStore::InitiatePurchase(const std::string& productId) {
    const StoreProduct* found = WithId(productId);
    // A copy, because the dialog and the delayed callbacks can outlast this entry of the list.
    StoreProduct product = found ? *found : UnlistedProduct(productId);
    auto fail = [this, product](PurchaseFailureReason reason) {
        _later.After(0, [this, product, reason] { _listener->OnPurchaseFailed(product, reason); });
    };
    if (!_initialized || !_listener)
        return fail(PurchaseFailureReason::PurchasingUnavailable);
    if (_dialog)
        return fail(PurchaseFailureReason::ExistingPurchasePending);
    if (!found || !found->availableToPurchase)
        return fail(PurchaseFailureReason::ProductUnavailable);
    // Tested after the other refusals, so a purchase they turn away leaves the commanded failure
    // waiting for the next one.
    if (_failNextPurchase) {
        const auto reason = *_failNextPurchase;
        _failNextPurchase.reset();
        return fail(reason);
    }
    _dialog = std::shared_ptr<SimulatedPurchaseDialog>(new SimulatedPurchaseDialog(*this, product));
    ++_dialogsShown;
    if (_settings.autoConfirmSeconds) {
        // The timer does not keep the dialog alive. If the player answered first, the lock fails
        // or Confirm finds the dialog closed.
        std::weak_ptr<SimulatedPurchaseDialog> weak = _dialog;
        _later.After(*_settings.autoConfirmSeconds, [weak] {
            if (auto dialog = weak.lock())
                dialog->Confirm();
        });
    }
    // Pushed last, so a listener already sees the dialog through OpenDialog and may answer it at
    // once.
    _dialogShown.Push(_dialog);
}

void SimulatedStore::ConfirmPurchase() {
    // Answer resets `_dialog`; this copy keeps the object alive until Confirm returns.
    if (auto dialog = _dialog)
        dialog->Confirm();
}

void SimulatedStore::CancelPurchase() {
    if (auto dialog = _dialog)
        dialog->Cancel();
}

void SimulatedStore::Answer(SimulatedPurchaseDialog& dialog, bool confirmed) {
    dialog._open = false;
    // Copied before the reset below, which can destroy the dialog when the store was its last
    // owner.
    StoreProduct product = dialog._product;
    if (_dialog.get() == &dialog)
        _dialog.reset();
    if (!confirmed) {
        _later.After(0, [this, product] {
            _listener->OnPurchaseFailed(product, PurchaseFailureReason::UserCancelled);
        });
        return;
    }
    // Only the id is carried over the wait; the product is looked up again at delivery, so the
    // listener gets its state at that time.
    _later.After(_settings.purchaseSeconds, [this, id = product.id] { DeliverPurchase(id); });
}

std::string SimulatedStore::MakeReceipt(const std::string& productId) {
    static std::random_device device;
    std::uniform_int_distribution<int> digit(0, 9);
    std::string orderId = "GPA.";
    // Builds an id shaped like GPA.1234-5678-9012-34567. The prefix is 4 characters long, so the
    // size test puts no dash before the first group.
    for (int group : {4, 4, 4, 5}) {
        if (orderId.size() > 4)
            orderId += '-';
        for (int i = 0; i < group; ++i)
            orderId += static_cast<char>('0' + digit(device));
    }
    return MakeStoreReceipt(_settings.signingKey.get(), productId, orderId);
}

void SimulatedStore::DeliverPurchase(const std::string& productId) {
    if (!_listener)
        return;
    StoreProduct* found = Find(productId);
    // An id that is no longer listed is still delivered. Each delivery makes a new order id, so
    // delivering the same product twice gives two different receipts.
    StoreProduct product = found ? *found : UnlistedProduct(productId);
    product.receipt = MakeReceipt(productId);
    _lastReceipt = product.receipt;
    const auto result = _listener->ProcessPurchase(product);
    // The store keeps no list of pending purchases; another delivery takes another call.
    if (result == PurchaseProcessingResult::Pending)
        Log::Info("Store: purchase of '{}' left pending by the game", productId);
}

} // namespace idlerig
