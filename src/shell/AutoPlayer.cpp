#include "game/AutoPlayer.h"

#include "economy/PlayerData.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/SceneManager.h"
#include "game/GameApp.h"
#include "game/GameController.h"
#include "mining/MinerGenerator.h"
#include "numbers/Utils.h"

#include <cmath>
#include <functional>

namespace idlerig {

AutoPlayer::AutoPlayer(GameApp& app) : _app(app) {
    _timer = app.Loop().GetTimers().Interval(ActSeconds, [this] { Act(); });
}

void AutoPlayer::Act() {
    if (!_app.InMainScene() || !_app.Player().IsDataReady().Value())
        return;
    auto& player = _app.Player();
    for (auto& generator : _app.Generators()) {
        if (generator->IsOwned().Value() && !generator->IsAutoMiner() && !generator->IsActivated())
            generator->Activate();
    }
    if (!player.IsAutoExchange().Value() && player.BtcAmount().Value() > LargeNumber())
        player.ExchangeCurrentBitcoins();
    BuyBestNext();
    ResetForInvestorsWhenItPays();
}

void AutoPlayer::BuyBestNext() {
    auto& player = _app.Player();
    for (int round = 0; round < 20; ++round) {
        LargeNumber bestPrice;
        std::function<void()> bestStep;
        auto consider = [&](const LargeNumber& btcPrice, std::function<void()> step) {
            const LargeNumber usd = Utils::ExchangeBtcToUsd(btcPrice);
            if (usd > player.UsdAmount().Value())
                return;
            if (!bestStep || usd < bestPrice) {
                bestPrice = usd;
                bestStep = std::move(step);
            }
        };
        for (auto& generator : _app.Generators()) {
            MinerGenerator* g = generator.get();
            if (!g->IsOwned().Value()) {
                consider(g->GetBasePrice(), [g] { g->Own(); });
                continue;
            }
            LargeNumber rigPrice;
            g->GetPriceForRigCount(rigPrice, g->GetMinerCount().Value() + 1);
            consider(rigPrice, [g] { g->IncrementMinerCount(1); });
            consider(g->GetNextUpgradePrice(), [g] { g->IncrementUpgradeLevel(1); });
            if (!g->IsAutoMiner())
                consider(g->GetBotPrice(), [g] { g->SetAutomaticMiner(true); });
        }
        if (!bestStep)
            return;
        bool bought = false;
        player.TryToBuyForUsd(bestPrice, [&] {
            bestStep();
            bought = true;
        });
        if (!bought)
            return;
        ++_purchases;
        player.CheckUpgradeAvailable();
        player.CheckBotsAvailable();
        if (auto* controller = _app.Controller())
            controller->ForceSaveData();
    }
}

void AutoPlayer::ResetForInvestorsWhenItPays() {
    auto& player = _app.Player();
    LargeNumber expected = player.CalculateExpectedInvestorsAmount();
    // The investors screen offers the expected amount cut to a whole-number coefficient.
    expected = LargeNumber(std::floor(expected.coefficient), expected.magnitude);
    const LargeNumber owned = player.PrestigeAmount().Value();
    if (expected < LargeNumber(10.0) || expected < owned * 2.0)
        return;
    Log::Info("Autoplay: reset for {} investors", expected.ToString());
    player.PerformPrestige(expected);
    ++_resets;
    _app.SceneManager().LoadScene(Scenes::LoadingScene, true);
}

} // namespace idlerig
