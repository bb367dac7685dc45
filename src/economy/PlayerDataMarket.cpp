// Gems, the market catalogue and the owned boosters.

#include "economy/PlayerData.h"

#include "engine/Log.h"
#include "net/ApiInterface.h"
#include "services/Purchaser.h"

namespace idlerig {

// The change is local: a balance of 50 with 20 added shows 70 until SetUserResponse puts the
// server's number in its place.
void PlayerData::AddPremiumAmount(std::int32_t count) {
    _premiumCredits.Set(_premiumCredits.Value() + count);
}

void PlayerData::SpentPremium(std::int32_t cost) {
    _premiumCredits.Set(_premiumCredits.Value() - cost);
}

static std::vector<GemPack> GemPacksOf(const MarketResponse& market) {
    std::vector<GemPack> packs;
    for (auto& product : market.products) {
        // Blank products are skipped, so a pack's index need not match the product's index in the
        // reply.
        if (!product)
            continue;
        GemPack pack;
        pack.sku = product->sku;
        pack.price_usd = product->price_usd;
        pack.points = product->points;
        pack.title = product->title;
        packs.push_back(std::move(pack));
    }
    return packs;
}

void PlayerData::TryToGetMarket() {
    std::weak_ptr<bool> alive = _alive;
    _apiInterface.GetMarket(
        [this, alive](std::shared_ptr<MarketResponse> r) {
            if (alive.expired())
                return;
            if (!r) {
                // An empty reply stops the start-up only while no catalogue has been accepted.
                // SetDataIsDirty leaves this flag as it is.
                if (!_marketIsReady)
                    StartupFailed("/market: the reply is empty");
                return;
            }
            _marketIsReady = true;
            OpenGateIfReady();
            _marketResponse = r;
            Log::Info("Try to initialize purchasing");
            // MarketRP gets the catalogue only when the purchaser calls back, while
            // GetMarketProducts returns it already. The captured r keeps the reply alive until
            // then.
            _purchaser.InitializePurchasing(GemPacksOf(*r), [this, alive, r] {
                if (!alive.expired())
                    _marketReactiveProperty.Set(r);
            });
        },
        [this, alive](const ErrorData& error) {
            Log::Error("Market request failed: {}", error.ToString());
            if (!alive.expired() && !_marketIsReady)
                StartupFailed("/market: HTTP " + std::to_string(error.errorCode));
        });
}

// Unlike TryToGetMarket, this leaves the gate and the purchaser alone, and a failed or empty reply
// keeps the previous catalogue.
void PlayerData::FetchMarket() {
    std::weak_ptr<bool> alive = _alive;
    _apiInterface.GetMarket(
        [this, alive](std::shared_ptr<MarketResponse> r) {
            if (alive.expired() || !r)
                return;
            _marketResponse = r;
            _marketReactiveProperty.Set(r);
        },
        [](const ErrorData& error) { Log::Error("Market request failed: {}", error.ToString()); });
}

std::vector<std::shared_ptr<AvailableBoosterResponse>> PlayerData::GetAvailableBoosters() const {
    if (!currentSaveInfo || !currentSaveInfo->available_boosters)
        return {};
    // The list is copied, but its entries are shared with the save record.
    return *currentSaveInfo->available_boosters;
}

} // namespace idlerig
