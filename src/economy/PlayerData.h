#pragma once
// The one service that holds the player's state and moves money: BTC and USD balances with the
// lifetime and this-run totals, exchange at the stored rate, gems, investors, the market, the
// user record and contest state, the start-up sequence that gathers all of it, and the server
// clock tick. App-wide (made once by the composition root); main thread only. The services handed
// in must outlive it. Disposing (or destroying) it stops the server clock tick.
//
// Behaviour by subject: wallet in PlayerData.cpp, start-up and server clock in
// PlayerDataStartup.cpp, investors in PlayerDataInvestors.cpp, market and gems in
// PlayerDataMarket.cpp, contests in PlayerDataContest.cpp.

#include "economy/BuyRigModifier.h"
#include "economy/CustomAdData.h"
#include "mining/IMinerGenerator.h"
#include "mining/MinerSaveInfo.h"
#include "net/Messages.h"
#include "numbers/LargeNumber.h"
#include "persistence/PlayerSaveInfo.h"
#include "reactive/EventStream.h"
#include "reactive/LNReactiveProperty.h"
#include "reactive/ObservableValue.h"
#include "reactive/Subscription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace idlerig {

class ApiInterface;
class ApplovinManager;
class FacebookManager;
class FCMHelper;
class LocalStorageHelper;
class MainLoop;
class Purchaser;
class RoutineRunner;
class SaveManager;
struct ErrorData;

using LeaderBoardReactiveProperty = ObservableValue<std::shared_ptr<LeaderboardResponse>>;
using MarketReactiveProperty = ObservableValue<std::shared_ptr<MarketResponse>>;

class PlayerData {
public:
    using Action = std::function<void()>;

    PlayerData(ApiInterface& apiInterface, SaveManager& saveManager, FCMHelper& fcmHelper,
               ApplovinManager& applovinManager, std::vector<std::shared_ptr<IMinerGenerator>> generators,
               Purchaser& purchaser, LocalStorageHelper& localStorageHelper, FacebookManager& facebookManager,
               MainLoop& loop);
    PlayerData(const PlayerData&) = delete;
    PlayerData& operator=(const PlayerData&) = delete;
    ~PlayerData();

    // --- start-up event streams (read by the loading scene) ---
    EventStream<Action> needShowNoInternetPopup;   // a retry action to show, or an empty one to hide
    EventStream<std::string> needForceUpdatePopup; // the update address
    EventStream<bool> needNoAccessPopup;
    EventStream<bool> PresigePerfomed; // a prestige reset has just been done
    EventStream<std::shared_ptr<UserResponse>> UserResponseSubject;

    // --- read-only observable views ---
    const ObservableValue<bool>& IsDataReady() const { return _isDataReady; }
    const ObservableValue<bool>& IsAutoExchange() const { return _isAutoExchange; }
    const LNReactiveProperty& BtcAmount() const { return _btcAmount; }
    const LNReactiveProperty& UsdAmount() const { return _usdAmount; }
    const ObservableValue<std::int32_t>& PremiumCredits() const { return _premiumCredits; }
    const LNReactiveProperty& PrestigeAmount() const { return _prestigeAmount; }
    const LeaderBoardReactiveProperty& LeaderboardRP() const { return _leaderboard; }
    const ObservableValue<std::int32_t>& CurrentBuyRigModifier() const { return _currentBuyRigModifier; }
    const ObservableValue<float>& CurrentRate() const { return _currentRate; }
    const ObservableValue<bool>& UpgradeBuyAvailable() const { return upgradeBuyAvailable; }
    const ObservableValue<bool>& AutoBotBuyAvailable() const { return autoBotBuyAvailable; }
    const MarketReactiveProperty& MarketRP() const { return _marketReactiveProperty; }

    // --- wallet ---
    void AddMinedAmount(const LargeNumber& btcMinedAmount);
    void ExchangeCurrentBitcoins();
    void ExchangeBitcoinsPart(double part);   // part of the BTC balance, 0 ... 1
    LargeNumber GetExchangePart(double part); // the USD ExchangeBitcoinsPart(part) would credit
    LargeNumber GetThisRunBtc() const { return thisrunBtc; }
    LargeNumber GetLifetimeBtc() const { return lifetimeBtc; }
    // Pays cost USD when cost <= the balance, then onSuccess; otherwise onError (if any).
    void TryToBuyForUsd(const LargeNumber& cost, const Action& onSuccess, const Action& onError = {});
    void SwitchBuyRigModifier();
    void SetAutoExchange(bool b);
    void CheckUpgradeAvailable();
    void CheckBotsAvailable();
    void FetchExchangeRate();
    std::shared_ptr<MinerSaveInfo> getStateForMinerType(MinerType type) const;

    // --- start-up, server clock, user record ---
    void SetDataIsDirty();
    void InitializeGame();
    void ConfigureGame();
    void UpdateServerTimer(Action callback);
    // For a game whose frames run ahead of real time (the fast-forwarded headless game): the
    // one-second tick then never takes the server clock past the server's time at its last reply
    // plus the real seconds since, so saves are not stamped in the future. realSeconds is a
    // monotonic clock in seconds.
    void KeepServerClockToRealTime(std::function<double()> realSeconds);
    void TryToGetMe();
    std::shared_ptr<UserResponse> GetLastUserResponse() const { return _userResponse; }
    void TryToGetLeaderboards();
    bool IsCustomAdAvailable() const { return static_cast<bool>(_customAdData); }
    std::shared_ptr<CustomAdData> GetCustomAdData() const { return _customAdData; }
    void SetCustomAdData(std::shared_ptr<CustomAdData> data) { _customAdData = std::move(data); }
    // Saves now; held back while the tutorial runs for a player whose loaded record held no
    // progress (a first start), so a half-played first tutorial is never stored.
    void SaveCurrentData(const std::vector<std::shared_ptr<MinerSaveInfo>>& minersStateInfo);
    std::int64_t GetLastSaveTime() const;
    // Whether the record of the last load held any progress: money, mined BTC, investors, or more
    // than the first line with its one rig.
    bool LoadedWithProgress() const { return _loadedWithProgress; }
    // Whether the current record is past what the first tutorial teaches: a bot, a line after NEM,
    // an upgrade or investors.
    bool IsPastTheTutorial() const;
    // Why the start-up last stopped with the no-internet popup; empty once the data are ready.
    const std::string& LastStartupError() const { return _lastStartupError; }
    std::shared_ptr<PlayerSaveInfo> CurrentSaveInfo() const { return currentSaveInfo; }
    void Dispose();

    std::int32_t ClickBoosterMultiplier() const { return _clickBoosterMultiplier; }
    std::int32_t ClickBoosterTimer() const { return _clickBoosterTimer; }
    std::int32_t ClickBoosterCooldown() const { return _clickBoosterCooldown; }
    std::int32_t EventClickBoosterMultiplier() const { return _eventClickBoosterMultiplier; }
    std::int32_t EventClickBoosterTimer() const { return _eventClickBoosterTimer; }
    std::int32_t EventClickBoosterCooldown() const { return _eventClickBoosterCooldown; }

    // --- investors ---
    LargeNumber CalculateExpectedInvestorsAmount();
    void PerformPrestige(const LargeNumber& lastExpectedInvestors);

    // --- market, gems, boosters ---
    void AddPremiumAmount(std::int32_t count);
    void SpentPremium(std::int32_t cost);
    void FetchMarket();
    std::shared_ptr<MarketResponse> GetMarketProducts() const { return _marketResponse; }
    std::vector<std::shared_ptr<AvailableBoosterResponse>> GetAvailableBoosters() const;

    // --- contests ---
    bool CheckIsWrongState() const;
    void TryToJoinEvent(Action onDone);
    void SwitchToState(const std::string& eventId, Action onDone);
    bool CheckEventRewardIsReady() const;
    void TryToClaimEventReward();

private:
    void OnSignIn(const std::shared_ptr<SignInResponse>& response);
    void OnSignInFailure(const ErrorData& error);
    void OnSave(std::shared_ptr<PlayerSaveInfo> save);
    void OnDataRetrieved(std::shared_ptr<PlayerSaveInfo> save);
    void InitializeSubjectsFromSave(std::shared_ptr<PlayerSaveInfo> save);
    void SetNewMoneyValues();
    void SetUserResponse(std::shared_ptr<UserResponse> r);
    void TryToGetMarket();
    void OpenGateIfReady();
    void WatchConnection();
    void StartupFailed(const std::string& reason);
    void TickServerClock();
    void CompleteMinerEntries();

    ApiInterface& _apiInterface;
    SaveManager& _saveManager;
    FCMHelper& _fcmHelper;
    ApplovinManager& _applovinManager;
    std::vector<std::shared_ptr<IMinerGenerator>> _generators;
    Purchaser& _purchaser;
    LocalStorageHelper& _localStorageHelper;
    FacebookManager& _facebookManager;
    MainLoop& _loop;
    std::unique_ptr<RoutineRunner> _routines;

    ObservableValue<bool> _isDataReady{false};
    ObservableValue<bool> _isAutoExchange{false};
    LNReactiveProperty _btcAmount;
    LNReactiveProperty _usdAmount;
    ObservableValue<std::int32_t> _premiumCredits{0};
    LNReactiveProperty _prestigeAmount;
    LeaderBoardReactiveProperty _leaderboard;
    ObservableValue<std::int32_t> _currentBuyRigModifier{static_cast<std::int32_t>(BuyRigModifier::X1)};
    ObservableValue<float> _currentRate{0.0F};
    LargeNumber lifetimeBtc;
    LargeNumber thisrunBtc;
    std::shared_ptr<PlayerSaveInfo> currentSaveInfo;
    LargeNumber tempLargeNumber;
    ObservableValue<bool> upgradeBuyAvailable{false};
    ObservableValue<bool> autoBotBuyAvailable{false};
    std::shared_ptr<MarketResponse> _marketResponse;
    std::shared_ptr<CustomAdData> _customAdData;
    MarketReactiveProperty _marketReactiveProperty;
    Subscription _serverTimeCounter;
    std::function<double()> _realSeconds; // set: the server clock keeps to real time
    std::int64_t _serverTimeAtReply = 0;
    double _realSecondsAtReply = 0;
    bool _saveIsReady = false;
    bool _loadedWithProgress = false;
    bool _userInfoIsReady = false;
    bool _marketIsReady = false;
    std::shared_ptr<UserResponse> _userResponse;
    std::int32_t _clickBoosterMultiplier = 0;
    std::int32_t _clickBoosterTimer = 0;
    std::int32_t _clickBoosterCooldown = 0;
    std::int32_t _eventClickBoosterMultiplier = 0;
    std::int32_t _eventClickBoosterTimer = 0;
    std::int32_t _eventClickBoosterCooldown = 0;

    CompositeSubscription _saveMirrors; // balances written into currentSaveInfo
    Subscription _activationWatch;      // the one-time reaction to the client's activation
    Subscription _connectionWatch;      // connection status while the start-up runs
    Subscription _unansweredWatch;      // game-server requests that end without any answer
    bool _startupFailed = false;        // the no-internet popup waits for its retry
    std::string _lastStartupError;
    std::uint64_t _loadGeneration = 0; // replies of an earlier load are dropped
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace idlerig
