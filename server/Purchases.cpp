#include "server/Purchases.h"

#include "server/ApiError.h"
#include "server/StoreReceipt.h"

namespace idlerig::devserver {

void Purchases::BuyProduct(Connection& connection, const UserRecord& user, std::string_view sku,
                           std::string_view receiptText) {
    const GemPack* pack = _context.config.FindProduct(sku);
    if (!pack)
        throw ApiError::NotFound("no product with this sku in the market");
    if (_context.config.storePublicKey.empty())
        throw ApiError::Refused("receipt_invalid",
                                "the server has no store public key to check receipts with");
    const auto receipt = StoreReceipt::Parse(receiptText);
    if (!receipt || receipt->productId != sku || !receipt->IsSignedBy(_context.config.storePublicKey))
        throw ApiError::Refused("receipt_invalid", "the store receipt is not valid for this product");

    Transaction transaction(connection);
    // The order id is the receipts' key: of two requests with one receipt, in any processes, one inserts
    // it and the other (waiting for the first to commit) finds it there.
    auto record = connection.Prepare("INSERT INTO receipts (order_id, user_id, sku, points, created_at) "
                                     "VALUES (?, ?, ?, ?, ?) ON CONFLICT (order_id) DO NOTHING");
    record.Bind(1, receipt->orderId)
        .Bind(2, user.id)
        .Bind(3, sku)
        .Bind(4, pack->points)
        .Bind(5, _context.clock.Now());
    record.Run();
    if (connection.Changes() != 1)
        throw ApiError::Refused("receipt_used", "this receipt has been used already");
    _accounts.AddPointsLocked(connection, user.id, pack->points);
    transaction.Commit();
}

} // namespace idlerig::devserver
