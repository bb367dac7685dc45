/*
 * Builds, reads and checks signed receipts. Make and IsSignedBy both rebuild the signed message
 * from the two ids, so the signature does not depend on the JSON's spacing or key order. Parse
 * checks form only; call IsSignedBy before relying on the ids.
 */
#include "server/StoreReceipt.h"

#include "server/Crypto.h"

#include <nlohmann/json.hpp>

namespace idlerig::devserver {
namespace {

// Product "gems" with order "A7" gives "gems|A7".
std::string SignedText(std::string_view productId, std::string_view orderId) {
    std::string message(productId);
    message += '|';
    message += orderId;
    return message;
}

} // namespace

std::optional<StoreReceipt> StoreReceipt::Parse(std::string_view text) {
    // With exceptions off, malformed text gives a discarded value, which the object check rejects.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    StoreReceipt receipt;
    for (auto [key, target] :
         {std::pair{"product_id", &receipt.productId}, std::pair{"order_id", &receipt.orderId},
          std::pair{"signature", &receipt.signature}}) {
        const auto found = json.find(key);
        // The type is tested first because get_ref throws on a non-string. Other keys are ignored.
        if (found == json.end() || !found->is_string() || found->get_ref<const std::string&>().empty())
            return std::nullopt;
        *target = found->get<std::string>();
    }
    return receipt;
}

std::string StoreReceipt::Make(std::string_view privateKeyPem, std::string_view productId,
                               std::string_view orderId) {
    return nlohmann::json{
        {"product_id", productId},
        {"order_id", orderId},
        {"signature", crypto::Ed25519SignHex(privateKeyPem, SignedText(productId, orderId))}}
        .dump();
}

bool StoreReceipt::IsSignedBy(std::string_view publicKeyPem) const {
    return !publicKeyPem.empty() &&
           crypto::Ed25519Verify(publicKeyPem, SignedText(productId, orderId), signature);
}

} // namespace idlerig::devserver
