#pragma once
// The purchaser's receipt check answered by the game server (ApiInterface::BuyProduct): success
// gives the user's gem balance from the returned user record;
// a reply without a user record counts as a failure. The ApiInterface must outlive it.

#include "net/ApiInterface.h"
#include "services/Purchaser.h"

namespace idlerig {

class ApiReceiptVerifier final : public IReceiptVerifier {
public:
    explicit ApiReceiptVerifier(ApiInterface& api) : _api(api) {}

    void BuyProduct(const std::string& sku, const std::string& receipt,
                    std::function<void(std::int32_t)> onSuccess,
                    std::function<void(const std::string&)> onFailure) override {
        _api.BuyProduct(
            sku, receipt,
            [onSuccess, onFailure](std::shared_ptr<UserResponse> reply) {
                if (reply && reply->user) {
                    if (onSuccess)
                        onSuccess(reply->user->points);
                } else if (onFailure) {
                    onFailure("the receipt check's reply carries no user record");
                }
            },
            [onFailure](const ErrorData& error) {
                if (onFailure)
                    onFailure(error.ToString());
            });
    }

private:
    ApiInterface& _api;
};

} // namespace idlerig
