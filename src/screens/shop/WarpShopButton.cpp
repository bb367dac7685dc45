/*
 * Fills the view of a time-warp offer and runs its purchase and use as a chain of server calls.
 * Configure decides what a tap does: UseAndSkip when the player has a kept item, Purchase when
 * not. Purchase pays first, then passes the id of the bought item to the static UseAndSkip, so a
 * new warp is used at once. The callbacks of the chain hold a copy of Services instead of the
 * button, and check its screen token before they use a service.
 */
#include "screens/shop/WarpShopButton.h"

#include "economy/PlayerData.h"
#include "engine/Log.h"
#include "game/GameController.h"
#include "mining/IMinerManager.h"
#include "net/ApiInterface.h"
#include "net/Messages.h"
#include "numbers/Utils.h"
#include "persistence/AvailableBoosterResponse.h"
#include "screens/shop/ShopGems.h"
#include "services/DevToDevManager.h"
#include "ui/Button.h"
#include "ui/NavigationSystem.h"
#include "ui/Text.h"
#include "ui/View.h"

#include <fmt/format.h>
#include <string>

namespace idlerig {

WarpShopButton::WarpShopButton() = default;
WarpShopButton::~WarpShopButton() = default;

void WarpShopButton::Construct(IMinerManager& minerManager, PlayerData& playerData,
                               NavigationSystem& navigationSystem, GameController& gameController,
                               ApiInterface& apiInterface, std::weak_ptr<void> screen) {
    // The screen token is held weakly, so neither this button nor a pending server answer keeps
    // the shop alive.
    _services = {&minerManager,   &playerData,   &navigationSystem,
                 &gameController, &apiInterface, std::move(screen)};
}

void WarpShopButton::Configure(std::shared_ptr<BoosterResponse> warpEffect) {
    _currentWarpTimeEffect = std::move(warpEffect);
    const BoosterResponse& offer = *_currentWarpTimeEffect;
    GetView().SetName("WarpShopButton" + std::to_string(offer.id));
    periodText->SetText(offer.title);
    subtitleText->SetText(fmt::format("{} Time Warp", offer.title));
    descriptionText->SetText(offer.description);

    // The old click handler goes before a new one is chosen, so a button configured again cannot
    // run both "use" and "buy" on one tap.
    _activeButtonDisposable.Dispose();
    std::shared_ptr<AvailableBoosterResponse> kept;
    // The first kept item in the list is the one a tap will use; null entries and items of another
    // status are passed over.
    for (auto& item : offer.available)
        if (item && item->GetStatus() == BoosterStatus::kept) {
            kept = item;
            break;
        }
    if (kept) {
        if (offer.available.size() >= 2) {
            badgeText->SetText(std::to_string(offer.available.size()));
            badge->SetActive(true);
        }
        ctaText->SetText("USE");
        // Only the item's id is captured, by value, so the handler does not depend on the list it
        // came from.
        _activeButtonDisposable =
            activeButton->OnClickThrottled(1.0, [this, id = kept->id] { UseAndSkip(id); });
    } else {
        badge->SetActive(false);
        ctaText->SetText(fmt::format("{} Gems", offer.points));
        _activeButtonDisposable = activeButton->OnClickThrottled(1.0, [this] { Purchase(); });
    }
    RecalculateForecast();
    _boosterApplied = _services.minerManager->onBoosterAppliedSubject().Subscribe(
        [this](const std::shared_ptr<FiniteBooster>&) { RecalculateForecast(); });
}

void WarpShopButton::RecalculateForecast() {
    // Nothing to forecast until Configure has set an offer.
    if (!_currentWarpTimeEffect)
        return;
    const LargeNumber value =
        _services.minerManager->ForecastSkipMining(static_cast<float>(_currentWarpTimeEffect->duration));
    Utils::PlaceLNToTMP(value, profitText, profitDescriptionText, false);
}

void WarpShopButton::Purchase() {
    const BoosterResponse& offer = *_currentWarpTimeEffect;
    const std::int32_t points = offer.points, duration = offer.duration;
    // Pay comes before the request, so the gems are already gone while the server works; that is
    // why the error answer below has to add `points` back.
    if (!ShopGems::Pay(*_services.playerData, *_services.navigationSystem, points))
        return;
    // The callbacks capture this copy and plain numbers, not `this`: the catalogue may be rebuilt,
    // and the button with it, before the answer comes.
    Services s = _services;
    s.navigationSystem->EnableOverlay(true);
    s.apiInterface->BuyBooster(
        offer.id,
        [s, duration, points](std::shared_ptr<AvailableBoosterResponse> item) {
            // The services are raw pointers, so the token is tested before they are touched.
            if (s.screen.expired())
                return;
            if (!item) {
                Log::Error("Time warp purchase: the server's answer is empty");
                s.navigationSystem->EnableOverlay(false);
                return;
            }
            // Continues with the duration and price read before the request, so the offer itself
            // is no longer needed.
            UseAndSkip(s, item->id, duration, points);
        },
        [s, points](const ErrorData& error) {
            Log::Error("Time warp purchase failed: {}", error.ToString());
            if (s.screen.expired())
                return;
            // The server refused the purchase: it took no gems, so the balance shows them again.
            s.playerData->AddPremiumAmount(points);
            s.navigationSystem->EnableOverlay(false);
        });
}

void WarpShopButton::UseAndSkip(std::int32_t id) {
    UseAndSkip(_services, id, _currentWarpTimeEffect->duration, _currentWarpTimeEffect->points);
}

void WarpShopButton::UseAndSkip(const Services& s, std::int32_t id, std::int32_t duration,
                                std::int32_t price) {
    // A purchase arrives here with the overlay already on, a tap on "USE" with it off. Both paths
    // lift it once, so EnableOverlay has to act as a switch and not as a counter.
    s.navigationSystem->EnableOverlay(true);
    s.apiInterface->UseBooster(
        id,
        [s, duration, price](std::shared_ptr<AvailableBoosterResponse> item) {
            if (s.screen.expired())
                return;
            if (!item) {
                Log::Error("Time warp use: the server's answer is empty");
                s.navigationSystem->EnableOverlay(false);
                s.playerData->FetchMarket();
                return;
            }
            // SkipAll gives its result through a callback, so the token is tested once more inside
            // it.
            s.minerManager->SkipAll(item->ParseToWarp(), [s, duration, price](const LargeNumber& result) {
                if (s.screen.expired())
                    return;
                s.navigationSystem->EnableOverlay(false);
                s.navigationSystem->ShowTimeWarpReward({}, result, true, false);
                s.gameController->ForceSaveData();
                s.playerData->FetchMarket();
                // `price` is the offer's gem price in both cases: a kept warp used now reports the
                // same figure as one just bought.
                DevToDevManager::SetEventWithParams(DevToDevKeys::purchased_time_warp,
                                                    {{DevToDevKeys::duration, duration},
                                                     {DevToDevKeys::price, price},
                                                     {DevToDevKeys::profit, result.ToString()}});
            });
        },
        [s](const ErrorData& error) {
            Log::Error("Time warp use failed: {}", error.ToString());
            if (s.screen.expired())
                return;
            s.navigationSystem->EnableOverlay(false);
            s.playerData->FetchMarket(); // a bought warp the server keeps shows as kept again
        });
}

} // namespace idlerig
