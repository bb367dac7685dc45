/*
 * Configure fills the card from one offer and binds its button either to using a kept booster or
 * to buying a new one. A purchase takes the gems locally, asks the server, and on success goes
 * straight on to Use, the same path a kept booster takes. Use applies the booster to mining, shows
 * the reward, saves and reloads the market. useBoosterId links the card to the miner manager's
 * cooldown signals, which switch it between its running and available faces. Server answers may
 * outlive the button or the shop, so they work on copied services and weak references.
 */
#include "screens/shop/BoostShopButton.h"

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

namespace {
// Returns the first match in the list's order, skipping null entries, or null when no item has the
// status.
std::shared_ptr<AvailableBoosterResponse> FirstWithStatus(const BoosterResponse& offer,
                                                          BoosterStatus status) {
    for (auto& item : offer.available)
        if (item && item->GetStatus() == status)
            return item;
    return nullptr;
}
} // namespace

BoostShopButton::BoostShopButton() = default;
BoostShopButton::~BoostShopButton() = default;

void BoostShopButton::Construct(IMinerManager& minerManager, PlayerData& playerData,
                                NavigationSystem& navigationSystem, GameController& gameController,
                                ApiInterface& apiInterface, std::weak_ptr<void> screen) {
    // The screen is held weakly: server callbacks check it to see whether the shop still exists,
    // without keeping it alive.
    _services = {&minerManager,   &playerData,   &navigationSystem,
                 &gameController, &apiInterface, std::move(screen)};
}

void BoostShopButton::Configure(std::shared_ptr<BoosterResponse> booster) {
    // Stored because Purchase and UseBooster read the offer's id and price later, when the button
    // is tapped.
    _booster = std::move(booster);
    const BoosterResponse& offer = *_booster;
    GetView().SetName("BoostShopButton" + std::to_string(offer.id));
    const std::string multiplier = fmt::format("x{}", offer.coof);
    boostText->SetText(multiplier);
    subtitleText->SetText(fmt::format("Daily {} Multiplier", multiplier));
    descriptionText->SetText(offer.description);
    ctaText->SetText(fmt::format("{} Gems", offer.points));

    // With two kept items the badge shows 2 and the button reads USE; with none the badge is
    // hidden and the gem price stays on the button.
    std::int32_t kept = 0;
    for (auto& item : offer.available)
        if (item && item->GetStatus() == BoosterStatus::kept)
            ++kept;
    if (kept > 0) {
        badgeText->SetText(std::to_string(kept));
        badge->SetActive(true);
    }
    if (auto running = FirstWithStatus(offer, BoosterStatus::active)) {
        // Remembered so that Start's subscriptions can tell this card's booster from the others
        // that are running.
        useBoosterId = running->id;
        ShowRunning(true);
    }
    // Configure can run again on the same card; without this the old click handler could stay
    // bound beside the new one, and one tap would act twice.
    _activeButtonDisposable.Dispose();
    if (auto first = FirstWithStatus(offer, BoosterStatus::kept)) {
        ctaText->SetText("USE");
        // The id and multiplier are copied into the handler, so a tap uses the item chosen here
        // whatever happens to the list afterwards.
        _activeButtonDisposable = activeButton->OnClickThrottled(
            1.0, [this, id = first->id, coof = first->coof] { UseBooster(id, coof); });
    } else {
        badge->SetActive(false);
        _activeButtonDisposable = activeButton->OnClickThrottled(1.0, [this] { Purchase(); });
    }
}

void BoostShopButton::Start() {
    // Without a prior Construct there is no miner manager to listen to, so the card stays without
    // cooldown updates.
    if (!_services.minerManager)
        return;
    _cooldowns += _services.minerManager->GetCooldownProcessing().Subscribe(
        [this](const std::shared_ptr<TimeLeftInfo>& info) {
            // The signal carries the cooldowns of all boosters; only the one this card started or
            // found active may change its timer.
            if (!info || info->id != useBoosterId)
                return;
            ShowRunning(true);
            timerText->SetText(Utils::GenerateShotTimeTextHours(info->timeLeft));
        });
    _cooldowns += _services.minerManager->GetCooldownFinished().Subscribe([this](const std::int32_t& id) {
        if (id == useBoosterId)
            ShowRunning(false);
    });
}

// The two faces exclude each other: while a booster runs, the button that buys or uses is hidden.
void BoostShopButton::ShowRunning(bool running) {
    activeButton->GetView().SetActive(!running);
    inactiveButton->SetActive(running);
}

void BoostShopButton::Purchase() {
    const std::int32_t points = _booster->points;
    ctaText->SetText(fmt::format("{} Gems", points));
    // Payment comes before the request. If it fails, nothing is sent to the server; if the server
    // refuses later, the error handler gives the same number of points back.
    if (!ShopGems::Pay(*_services.playerData, *_services.navigationSystem, points))
        return;
    // The button may be destroyed before the answer comes, so the callbacks work on this copy and
    // not on the member.
    Services s = _services;
    std::weak_ptr<bool> self = _alive;
    // The shop waits behind the overlay until the purchase has ended (a slow answer would let a
    // tap after the button's throttle buy a second booster).
    s.navigationSystem->EnableOverlay(true);
    s.apiInterface->BuyBooster(
        _booster->id,
        [this, s, self, points](std::shared_ptr<AvailableBoosterResponse> item) {
            if (s.screen.expired() || !item)
                return;
            // The overlay is still up here and stays up through the second request, so the shop is
            // blocked from the purchase until the booster is in use.
            Use(s, self, this, item->id, item->coof, points);
        },
        [s, points](const ErrorData& error) {
            Log::Error("Booster purchase failed: {}", error.ToString());
            if (s.screen.expired())
                return;
            // The server refused the purchase: it took no gems, so the balance shows them again.
            s.playerData->AddPremiumAmount(points);
            s.navigationSystem->EnableOverlay(false);
        });
}

void BoostShopButton::UseBooster(std::int32_t id, std::int32_t coof) {
    // The price goes no further than the analytics event; no gems are taken on this path.
    Use(_services, _alive, this, id, coof, _booster ? _booster->points : 0);
}

// The button pointer may be stale when the answer arrives, so it is used only while self is alive.
// The rest needs just the screen and the copied services.
void BoostShopButton::Use(const Services& s, std::weak_ptr<bool> self, BoostShopButton* button,
                          std::int32_t id, std::int32_t coof, std::int32_t price) {
    s.navigationSystem->EnableOverlay(true);
    s.apiInterface->UseBooster(
        id,
        [s, self, button, coof, price](std::shared_ptr<AvailableBoosterResponse> item) {
            if (s.screen.expired())
                return;
            s.navigationSystem->EnableOverlay(false);
            // An empty answer leaves the booster's state unknown, so nothing is applied and the
            // market is loaded again from the server.
            if (!item) {
                Log::Error("Booster use: the server's answer is empty");
                s.playerData->FetchMarket();
                return;
            }
            auto booster = item->ParseToFiniteBooster();
            if (!self.expired()) {
                // Set before the booster is applied, so that cooldown signals for the new id
                // already match this card.
                button->useBoosterId = booster->id;
                button->ShowRunning(true);
            }
            s.minerManager->ApplyFiniteBooster(booster);
            s.navigationSystem->ShowBoostShopReward({}, booster->id, coof);
            s.gameController->ForceSaveData();
            s.playerData->FetchMarket();
            DevToDevManager::SetEventWithParams(
                DevToDevKeys::purchased_booster,
                {{DevToDevKeys::duration, static_cast<std::int32_t>(booster->duration)},
                 {DevToDevKeys::price, price}});
        },
        [s](const ErrorData& error) {
            // Unlike a refused purchase, a failed use returns no gems: the item is already the
            // player's.
            Log::Error("Booster use failed: {}", error.ToString());
            if (s.screen.expired())
                return;
            s.navigationSystem->EnableOverlay(false);
            s.playerData->FetchMarket(); // a bought item the server keeps shows as kept again
        });
}

} // namespace idlerig
