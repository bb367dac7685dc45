/*
 * Holds the player's bitcoin and dollar balances and the operations that change them: mining adds
 * bitcoins, exchanging turns them into dollars at the stored rate, and purchases test the dollar
 * balance. FetchExchangeRate renews that stored rate. Calculations share tempLargeNumber as
 * scratch space, so a result needed later is copied before the next one. Two checks compare
 * generator prices with the balance and set availability flags.
 */
#include "economy/PlayerData.h"

#include "engine/MainLoop.h"
#include "engine/Routine.h"
#include "mining/MinerType.h"
#include "net/ApiInterface.h"
#include "numbers/Utils.h"
#include "persistence/PlayerPrefsHelper.h"
#include "services/SoundManager.h"

namespace idlerig {

// The services are kept as references and must outlive this object; only the generator list is
// taken over.
PlayerData::PlayerData(ApiInterface& apiInterface, SaveManager& saveManager, FCMHelper& fcmHelper,
                       ApplovinManager& applovinManager,
                       std::vector<std::shared_ptr<IMinerGenerator>> generators, Purchaser& purchaser,
                       LocalStorageHelper& localStorageHelper, FacebookManager& facebookManager,
                       MainLoop& loop)
    : _apiInterface(apiInterface), _saveManager(saveManager), _fcmHelper(fcmHelper),
      _applovinManager(applovinManager), _generators(std::move(generators)), _purchaser(purchaser),
      _localStorageHelper(localStorageHelper), _facebookManager(facebookManager), _loop(loop),
      _routines(std::make_unique<RoutineRunner>(loop)) {}

PlayerData::~PlayerData() {
    *_alive = false;
    Dispose();
}

void PlayerData::Dispose() {
    _serverTimeCounter.Dispose();
}

// The stored exchange rate, widened to 64 bits; 10000 until a rate was fetched.
static double StoredRate() {
    return static_cast<double>(PlayerPrefsHelper::GetLastExchangeRate());
}

void PlayerData::AddMinedAmount(const LargeNumber& btcMinedAmount) {
    lifetimeBtc = LargeNumber::AddNonAlloc(lifetimeBtc, lifetimeBtc, btcMinedAmount);
    thisrunBtc = LargeNumber::AddNonAlloc(thisrunBtc, thisrunBtc, btcMinedAmount);
    // The sum is built in the scratch number so that the balance changes only through Set.
    _btcAmount.Set(LargeNumber::AddNonAlloc(tempLargeNumber, _btcAmount.Value(), btcMinedAmount));
}

void PlayerData::ExchangeCurrentBitcoins() {
    const double rate = StoredRate();
    // Copied into a local because the next line writes to tempLargeNumber again.
    LargeNumber gained = LargeNumber::MulDoubleNonAlloc(tempLargeNumber, _btcAmount.Value(), rate);
    _usdAmount.Set(LargeNumber::AddNonAlloc(tempLargeNumber, gained, _usdAmount.Value()));
    _btcAmount.Set(LargeNumber());
}

// Part is a fraction from 0 to 1. With 8 BTC, a rate of 10000 and part 0.25, the share is 2 BTC,
// 20000 USD are added and 6 BTC remain.
void PlayerData::ExchangeBitcoinsPart(double part) {
    const double rate = StoredRate();
    LargeNumber share = LargeNumber::MulDoubleNonAlloc(tempLargeNumber, _btcAmount.Value(), part);
    LargeNumber gained = LargeNumber::MulDoubleNonAlloc(tempLargeNumber, share, rate);
    _usdAmount.Set(LargeNumber::AddNonAlloc(tempLargeNumber, _usdAmount.Value(), gained));
    // Comes after the share was taken, since it replaces the balance that the share is computed
    // from.
    _btcAmount.Set(LargeNumber::MulDoubleNonAlloc(tempLargeNumber, _btcAmount.Value(), 1.0 - part));
    if (SoundManager::instance)
        SoundManager::instance->PlaySound(Audio::exchange, false, 1);
}

// Gives the dollars ExchangeBitcoinsPart would add for the same part, without changing a balance.
LargeNumber PlayerData::GetExchangePart(double part) {
    LargeNumber share = LargeNumber::MulDoubleNonAlloc(tempLargeNumber, _btcAmount.Value(), part);
    return LargeNumber::MulDoubleNonAlloc(tempLargeNumber, share, StoredRate());
}

void PlayerData::TryToBuyForUsd(const LargeNumber& cost, const Action& onSuccess, const Action& onError) {
    // A cost equal to the balance is accepted. Either callback may be empty, and the new balance
    // is set before onSuccess runs.
    if (cost <= _usdAmount.Value()) {
        _usdAmount.Set(LargeNumber::DivNonAlloc(tempLargeNumber, _usdAmount.Value(), cost));
        if (onSuccess)
            onSuccess();
    } else if (onError) {
        onError();
    }
}

void PlayerData::SwitchBuyRigModifier() {
    // Steps through 0 to 4 and wraps: from 4, (4 + 1) % 5 gives 0.
    _currentBuyRigModifier.Set((_currentBuyRigModifier.Value() + 1) % BuyRigModifierCount);
}

void PlayerData::SetAutoExchange(bool b) {
    _isAutoExchange.Set(b);
}

void PlayerData::CheckUpgradeAvailable() {
    // The loop only raises the flag, so it is lowered first; with no generators it stays false.
    upgradeBuyAvailable.Set(false);
    for (auto& generator : _generators) {
        if (Utils::ExchangeBtcToUsd(generator->GetNextUpgradePrice()) < _usdAmount.Value())
            upgradeBuyAvailable.Set(true);
    }
}

void PlayerData::CheckBotsAvailable() {
    autoBotBuyAvailable.Set(false);
    for (auto& generator : _generators) {
        // A generator that already mines by itself needs no bot, so its price must not raise the
        // flag.
        if (generator->IsAutoMiner())
            continue;
        if (Utils::ExchangeBtcToUsd(generator->GetBotPrice()) < _usdAmount.Value())
            autoBotBuyAvailable.Set(true);
    }
}

void PlayerData::FetchExchangeRate() {
    std::weak_ptr<bool> alive = _alive;
    _apiInterface.GetExchangeRate([this, alive](double rate) {
        // The answer may come after this object is gone; the weak pointer has then expired, and no
        // member may be touched.
        if (alive.expired())
            return;
        const auto r = static_cast<float>(rate);
        _currentRate.Set(r);
        // The exchange methods read this stored value, not _currentRate, so both are updated
        // together.
        PlayerPrefsHelper::SaveLastExchangeRate(r);
    });
}

// Returns the first entry of that type, shared with the save data rather than copied. Null entries
// and those without a recognised type are skipped; the result is null if none matches or no save
// is loaded.
std::shared_ptr<MinerSaveInfo> PlayerData::getStateForMinerType(MinerType type) const {
    if (!currentSaveInfo)
        return nullptr;
    for (auto& miner : currentSaveInfo->miners) {
        auto minerType = miner ? miner->GetMinerType() : std::nullopt;
        if (minerType && *minerType == type)
            return miner;
    }
    return nullptr;
}

} // namespace idlerig
