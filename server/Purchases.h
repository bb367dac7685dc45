#pragma once
// Gem packs bought in the store: the receipt (see StoreReceipt.h) is checked against the store
// receipt key and the posted sku, its order id is recorded so it is honoured only once, and the
// pack's gems are credited in the same transaction.

#include <string_view>

#include "server/Accounts.h"
#include "server/StoreContext.h"

namespace idlerig::devserver {

class Purchases {
public:
    Purchases(StoreContext context, Accounts& accounts) : _context(context), _accounts(accounts) {}

    // 404 for an sku outside the catalogue; 422 receipt_invalid for a forged or mismatched receipt,
    // receipt_used for one already honoured.
    void BuyProduct(Connection& connection, const UserRecord& user, std::string_view sku,
                    std::string_view receipt);

private:
    StoreContext _context;
    Accounts& _accounts;
};

} // namespace idlerig::devserver
