#pragma once
// The store receipt that `buy_product` checks before it credits gems. The receipt text (the
// `receipt` form field, the store's payload) is a JSON object:
//
//   {"product_id": "<sku>", "order_id": "<unique order id>", "signature": "<hex>"}
//
// where signature = lower-case hex of the store's Ed25519 signature of product_id + "|" + order_id.
// The store signs with its private key, which only the store holds; the server checks with the
// store's public key (the setting "store_public_key_file"). A receipt is accepted once: its order id
// is recorded, and a replay, a bad signature, or a product id other than the posted sku is refused.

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
    // A signed receipt text, as the store would hand it to the game, under the store's PEM private key.
    static std::string Make(std::string_view privateKeyPem, std::string_view productId,
                            std::string_view orderId);

    // False also when the public key is empty or no Ed25519 key.
    bool IsSignedBy(std::string_view publicKeyPem) const;
};

} // namespace idlerig::devserver
