#pragma once
// The store receipt that `buy_product` checks before it credits gems. The receipt text (the
// `receipt` form field, the store's payload) is a JSON object:
//
//   {"product_id": "<sku>", "order_id": "<unique order id>", "signature": "<hex>"}
//
// where signature = lower-case hex of HMAC-SHA256(store receipt key, product_id + "|" + order_id).
// The key is the setting "store_receipt_key" (environments.LocalHost in config/idlerig.json, shared
// with the game's store simulator). A receipt is accepted once: its order id is recorded, and a
// replay, a forged signature, or a product id other than the posted sku is refused.

#include <optional>
#include <string>
#include <string_view>

namespace idlerig::devserver {

struct StoreReceipt {
    std::string productId;
    std::string orderId;
    std::string signature;

    // Reads the receipt text; empty when it is not such a JSON object with three non-empty texts.
    static std::optional<StoreReceipt> Parse(std::string_view text);
    // The signature of a product and order under the key.
    static std::string Sign(std::string_view key, std::string_view productId, std::string_view orderId);
    // A signed receipt text, as the store would hand it to the game.
    static std::string Make(std::string_view key, std::string_view productId, std::string_view orderId);

    bool IsSignedWith(std::string_view key) const;
};

} // namespace idlerig::devserver
