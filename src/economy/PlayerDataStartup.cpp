// Start-up sequence, the data-ready gate, the server clock and the user record.

#include "economy/PlayerData.h"

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Routine.h"
#include "engine/ServerTime.h"
#include "mining/MinerType.h"
#include "net/ApiInterface.h"
#include "net/FCMHelper.h"
#include "net/GlobalConstant.h"
#include "persistence/LocalStorageHelper.h"
#include "persistence/PlayerPrefsHelper.h"
#include "persistence/SaveManager.h"
#include "services/ApplovinManager.h"

#include <algorithm>
#include <cmath>

namespace idlerig {

namespace {

// Anything a first start does not come with: the fresh record has the first line with one rig and
// the starter BTC only.
bool HoldsProgress(const PlayerSaveInfo& r) {
    const LargeNumber zero;
    if (LargeNumber(r.usd_coof, r.usd_magnitude) > zero ||
        LargeNumber(r.investors_coof, r.investors_magnitude) > zero ||
        LargeNumber(r.lifetime_btc_coof, r.lifetime_btc_magnitude) > zero)
        return true;
    for (const auto& miner : r.miners) {
        if (!miner || !miner->is_active)
            continue;
        if (miner->GetMinerType() != MinerType::Junkcoin || miner->rig_count > 1 || miner->level > 0 ||
            miner->is_auto)
            return true;
    }
    return false;
}

} // namespace

void PlayerData::SetDataIsDirty() {
    Log::Info("GAME STATE: SET DATA IS DIRTY");
    // Sign-in, save, clock and banner replies still on their way carry the old number and are
    // dropped when they arrive.
    ++_loadGeneration;
    // The gate closes before the values below are zeroed, so code that tests IsDataReady does not
    // take the zeros for real balances.
    _isDataReady.SetAndForceNotify(false);
    // Only the save has to be loaded again to reopen the gate: the user and market flags are not
    // lowered here.
    _saveIsReady = false;
    // The mirrors must go before the balances are zeroed. Otherwise the zeros would be written
    // into currentSaveInfo, which still holds the player's record.
    _saveMirrors.Dispose();
    _btcAmount.Set(LargeNumber());
    _usdAmount.Set(LargeNumber());
    _prestigeAmount.Set(LargeNumber());
    _premiumCredits.Set(0);
    _currentBuyRigModifier.Set(static_cast<std::int32_t>(BuyRigModifier::X1));
    _currentRate.Set(0.0F);
    lifetimeBtc = LargeNumber();
    thisrunBtc = LargeNumber();
    for (auto& generator : _generators) {
        generator->Reset();
        generator->ClearExternalCoefs();
    }
}

// Starts a load at once and, if the client is not active yet, a second one on its activation. The
// second raises _loadGeneration, so late sign-in and save replies of the first are ignored.
void PlayerData::InitializeGame() {
    Log::Info("GAME STATE: INITIALIZE GAME");
    ConfigureGame();
    if (_apiInterface.IsStarted()) {
        // The client is active already (it is started once per app run), so its activation will not
        // come again: watch the connection for this load without configuring a second time.
        WatchConnection();
        return;
    }
    _activationWatch = _apiInterface.OnStarted().Subscribe([this](const Unit&) {
        // Giving up the subscription here makes the reaction a one-time one.
        _activationWatch = Subscription();
        WatchConnection();
        FetchExchangeRate();
        ConfigureGame();
    });
}

// While a load runs, a lost connection asks for the no-internet popup with a retry, and a working
// one hides it, unless a step of the start-up has failed: that popup stays until its retry. A
// game-server request that ends without any answer fails the start-up too. The watch ends when the
// data are ready.
void PlayerData::WatchConnection() {
    _connectionWatch = _apiInterface.internetConnectionStatus().Subscribe([this](const bool& connected) {
        if (_isDataReady.Value())
            return;
        if (!connected)
            StartupFailed("the game server cannot be reached");
        else if (!_startupFailed)
            needShowNoInternetPopup.Push(Action());
    });
    _unansweredWatch = _apiInterface.UnansweredRequests().Subscribe([this](const UnansweredRequest& request) {
        // Requests to other addresses do not concern the start-up. The common prefix is cut off,
        // so the reason reads like "/market: " followed by what went wrong.
        if (request.url.starts_with(_apiInterface.MainUrl()))
            StartupFailed(request.url.substr(_apiInterface.MainUrl().size()) + ": " + request.reason);
    });
}

// A start-up step that cannot complete (no reply, an error reply, a record that cannot be used)
// stops the start-up with the no-internet popup, whose retry runs the start-up again. Nothing
// happens once the data are ready: the main scene watches the connection by itself.
void PlayerData::StartupFailed(const std::string& reason) {
    if (_isDataReady.Value())
        return;
    Log::Error("GAME STATE: start-up failed: {}", reason);
    // The reason is replaced even while a popup is waiting, so LastStartupError gives the newest
    // failure although the popup is pushed once.
    _lastStartupError = reason;
    if (_startupFailed)
        return;
    _startupFailed = true;
    needShowNoInternetPopup.Push([this] {
        // The flag is lowered before the new attempt; left up, it would keep a second failure from
        // showing the popup again.
        _startupFailed = false;
        ConfigureGame();
    });
}

void PlayerData::ConfigureGame() {
    FetchExchangeRate();
    // Replies of an earlier attempt are dropped: only the newest start-up goes on.
    const auto generation = ++_loadGeneration;
    std::weak_ptr<bool> alive = _alive;
    _apiInterface.TryToSignIn(
        _facebookManager,
        [this, alive, generation](std::shared_ptr<SignInResponse> response) {
            if (alive.expired() || generation != _loadGeneration)
                return;
            if (response)
                OnSignIn(response);
            else
                StartupFailed("/users/sign_in: the reply is empty");
        },
        [this, alive](const ErrorData& error) {
            if (!alive.expired())
                OnSignInFailure(error);
        });
}

void PlayerData::OnSignIn(const std::shared_ptr<SignInResponse>& response) {
    _clickBoosterMultiplier = response->click_booster_multiplier;
    _clickBoosterTimer = response->click_booster_timer;
    _clickBoosterCooldown = response->click_booster_cooldown;
    _eventClickBoosterMultiplier = response->event_click_booster_multiplier;
    _eventClickBoosterTimer = response->event_click_booster_timer;
    _eventClickBoosterCooldown = response->event_click_booster_cooldown;
    Log::Info("GAME STATE: access_token ");

    if (response->app_version > GlobalConstant::APP_VERSION) {
        needForceUpdatePopup.Push(response->update_url);
        return;
    }
    PlayerPrefsHelper::SavePlayerToken(response->access_token);
    PlayerPrefsHelper::SaveInvestorsCoefs(*response);

    const std::string stateName =
        response->user ? response->user->current_state_name : std::string("default");
    const auto generation = _loadGeneration;
    std::weak_ptr<bool> alive = _alive;
    auto banner = response->banner;
    // The server clock is read before the two copies are compared, so a copy stamped past it
    // cannot win by its stamp.
    auto readServerClock = [this, alive, generation](std::function<void()> then) {
        UpdateServerTimer([alive, generation, this, then = std::move(then)] {
            if (!alive.expired() && generation == _loadGeneration)
                then();
        });
    };
    _saveManager.RetrieveSaveData(
        stateName.empty() ? std::string("default") : stateName,
        [this, alive, generation, banner](std::shared_ptr<PlayerSaveInfo> save) {
            if (alive.expired() || generation != _loadGeneration)
                return;
            if (banner && !banner->image.empty()) {
                _routines->Start(_localStorageHelper.loadSpriteImage(
                    banner->image,
                    [this, alive, generation, banner, save](std::shared_ptr<const Picture> sprite) {
                        if (alive.expired() || generation != _loadGeneration)
                            return;
                        // A banner whose picture cannot be had goes on as if there were none,
                        // so the start-up never waits for it.
                        if (sprite) {
                            auto data = std::make_shared<CustomAdData>();
                            data->Id = banner->id;
                            data->Sprite = std::move(sprite);
                            data->Title = banner->name;
                            data->Url = banner->url;
                            _customAdData = std::move(data);
                        } else {
                            _customAdData = nullptr;
                        }
                        OnDataRetrieved(save);
                    },
                    ""));
            } else {
                _customAdData = nullptr;
                OnDataRetrieved(save);
            }
        },
        [this, alive, generation](const std::string& reason) {
            if (alive.expired() || generation != _loadGeneration)
                return;
            Log::Error("GAME STATE: save could not be loaded: {}", reason);
            StartupFailed("the saved game: " + reason);
        },
        readServerClock);

    TryToGetMarket();
    TryToGetMe();
    TryToGetLeaderboards();
    _applovinManager.Initialize();
    _fcmHelper.InitializeFirebase();
}

void PlayerData::OnSignInFailure(const ErrorData& error) {
    Log::Error("Sign in failed: {}", error.ToString());
    // A ban is final for this start-up, so it gets its own popup without a retry; other errors go
    // through StartupFailed, which offers one.
    if (error.ErrorType == ErrorType::banned_user || error.ErrorType == ErrorType::banned_country)
        needNoAccessPopup.Push(true);
    else
        StartupFailed("/users/sign_in: HTTP " + std::to_string(error.errorCode));
}

void PlayerData::OnDataRetrieved(std::shared_ptr<PlayerSaveInfo> save) {
    Log::Info("GAME STATE: RETRIEVE DATA");
    InitializeSubjectsFromSave(std::move(save));
    // Raised only after the record and the generators are set, because OpenGateIfReady may open
    // the gate at once.
    _saveIsReady = true;
    OpenGateIfReady();
}

// Called after each of the three parts arrives, in whatever order, so the last one opens the gate.
// The test of _isDataReady makes later refreshes of the user record or market do nothing here.
void PlayerData::OpenGateIfReady() {
    if (_saveIsReady && _userInfoIsReady && _marketIsReady && !_isDataReady.Value()) {
        _connectionWatch.Dispose();
        _unansweredWatch.Dispose();
        _startupFailed = false;
        _lastStartupError.clear();
        // Comes last, so that observers of the gate find the watches ended and the old error
        // cleared.
        _isDataReady.Set(true);
    }
}

// The record becomes current together with the lines' states: it is completed to one entry per
// generator, in generator order, and each generator is given its entry before the gate can open.
// Every save takes the generators' records, which are these very entries, so no save (not even an
// immediate one at the main scene's start) can carry a line that the load did not set.
void PlayerData::InitializeSubjectsFromSave(std::shared_ptr<PlayerSaveInfo> save) {
    currentSaveInfo = std::move(save);
    SetNewMoneyValues();
    CompleteMinerEntries();
    _loadedWithProgress = HoldsProgress(*currentSaveInfo);
    const LargeNumber investors(currentSaveInfo->investors_coof, currentSaveInfo->investors_magnitude);
    for (auto& miner : currentSaveInfo->miners)
        miner->prestige = investors;
    for (std::size_t i = 0; i < _generators.size(); ++i)
        _generators[i]->SetState(currentSaveInfo->miners[i]);

    _saveMirrors.Dispose();
    _saveMirrors += _btcAmount.Subscribe([this](const LargeNumber& b) {
        if (!currentSaveInfo)
            return;
        currentSaveInfo->btc_coof = static_cast<float>(b.coefficient);
        currentSaveInfo->btc_magnitude = b.magnitude;
        currentSaveInfo->lifetime_btc_coof = static_cast<float>(lifetimeBtc.coefficient);
        currentSaveInfo->lifetime_btc_magnitude = lifetimeBtc.magnitude;
        currentSaveInfo->leaderboard_btc_coof = static_cast<float>(thisrunBtc.coefficient);
        currentSaveInfo->leaderboard_btc_magnitude = thisrunBtc.magnitude;
    });
    _saveMirrors += _usdAmount.Subscribe([this](const LargeNumber& u) {
        if (!currentSaveInfo)
            return;
        currentSaveInfo->usd_coof = static_cast<float>(u.coefficient);
        currentSaveInfo->usd_magnitude = u.magnitude;
        CheckUpgradeAvailable();
        CheckBotsAvailable();
    });
}

// Copies the record into the live values; currentSaveInfo must not be null. The totals come before
// _btcAmount because its mirror writes them back into the record. In the other order, a prestige
// that has just zeroed the this-run total would have the old total written over the zero and then
// read back.
void PlayerData::SetNewMoneyValues() {
    const auto& r = *currentSaveInfo;
    lifetimeBtc = LargeNumber(r.lifetime_btc_coof, r.lifetime_btc_magnitude);
    thisrunBtc = LargeNumber(r.leaderboard_btc_coof, r.leaderboard_btc_magnitude);
    _btcAmount.Set(LargeNumber(r.btc_coof, r.btc_magnitude));
    _usdAmount.Set(LargeNumber(r.usd_coof, r.usd_magnitude));
    _prestigeAmount.Set(LargeNumber(r.investors_coof, r.investors_magnitude));
}

void PlayerData::TryToGetMe() {
    std::weak_ptr<bool> alive = _alive;
    _apiInterface.GetMe(
        [this, alive](std::shared_ptr<UserResponse> r) {
            if (alive.expired())
                return;
            if (!r) {
                // Once a record has been accepted, an empty or failed reply is no start-up failure
                // and the previous record stays in use.
                if (!_userInfoIsReady)
                    StartupFailed("/users/me: the reply is empty");
                return;
            }
            // The record is stored before the gate can open, so the gem balance is in place when
            // the data are reported ready.
            SetUserResponse(std::move(r));
            _userInfoIsReady = true;
            OpenGateIfReady();
        },
        [this, alive](const ErrorData& error) {
            Log::Error("User record request failed: {}", error.ToString());
            if (!alive.expired() && !_userInfoIsReady)
                StartupFailed("/users/me: HTTP " + std::to_string(error.errorCode));
        });
}

// Shared by TryToGetMe and the reward claim. r must not be null, and both callers test it first; a
// record without a user gives 0 gems.
void PlayerData::SetUserResponse(std::shared_ptr<UserResponse> r) {
    std::int32_t points = r->user ? r->user->points : 0;
    // A balance of -5 is shown as 0, while the stored record keeps the -5.
    if (points < 0) {
        Log::Warning("the server's gem balance of {} is held at 0", points);
        points = 0;
    }
    _premiumCredits.Set(points);
    // Stored before the push, so a subscriber that calls GetLastUserResponse gets the same record
    // it was handed.
    _userResponse = r;
    UserResponseSubject.Push(r);
}

void PlayerData::TryToGetLeaderboards() {
    std::weak_ptr<bool> alive = _alive;
    _apiInterface.GetLeaderboard(
        [this, alive](std::shared_ptr<LeaderboardResponse> r) {
            // An empty reply is passed on as a null pointer, so observers have to test for it. A
            // failed request leaves the previous table in place.
            if (!alive.expired())
                _leaderboard.SetAndForceNotify(std::move(r));
        },
        [](const ErrorData& error) { Log::Error("Leaderboard request failed: {}", error.ToString()); });
}

// callback runs only after a usable reply. On an empty or failed one the start-up is stopped
// instead, which has no effect once the data are ready.
void PlayerData::UpdateServerTimer(Action callback) {
    std::weak_ptr<bool> alive = _alive;
    _apiInterface.GetServerTime(
        [this, alive, callback = std::move(callback)](std::shared_ptr<ServerTimeResponse> t) {
            if (alive.expired())
                return;
            if (!t) {
                StartupFailed("/users/server_time: the reply is empty");
                return;
            }
            ServerTime::UtcNowTotalSeconds = t->time;
            _serverTimeAtReply = t->time;
            // Read at the moment of the reply, so that later differences measure the real time
            // since the server's answer.
            if (_realSeconds)
                _realSecondsAtReply = _realSeconds();
            // A repeated call corrects the clock but starts no second ticker, which would make it
            // run at double speed.
            if (!_serverTimeCounter.IsActive())
                _serverTimeCounter = _loop.GetTimers().Interval(1.0, [this] { TickServerClock(); });
            if (callback)
                callback();
        },
        [this, alive](const ErrorData& error) {
            Log::Error("Server time request failed: {}", error.Message);
            if (!alive.expired())
                StartupFailed("/users/server_time: HTTP " + std::to_string(error.errorCode));
        });
}

// Install the clock before the first server time reply: the starting point for the real seconds is
// taken only when a reply arrives.
void PlayerData::KeepServerClockToRealTime(std::function<double()> realSeconds) {
    _realSeconds = std::move(realSeconds);
}

void PlayerData::TickServerClock() {
    std::int64_t next = ServerTime::UtcNowTotalSeconds + 1;
    if (_realSeconds) {
        // With a reply of 1000 taken at real second 50.0, real second 53.7 gives floor(3.7) = 3
        // and a limit of 1003. A clock at 1001 moves to 1002, while one already at 1003 stays
        // there until the limit rises.
        const auto real = static_cast<std::int64_t>(std::floor(_realSeconds() - _realSecondsAtReply));
        next = std::min(next, _serverTimeAtReply + real);
    }
    ServerTime::UtcNowTotalSeconds = next;
}

void PlayerData::SaveCurrentData(const std::vector<std::shared_ptr<MinerSaveInfo>>& minersStateInfo) {
    if (!PlayerPrefsHelper::IsTutorFinished() && !_loadedWithProgress)
        return;
    std::weak_ptr<bool> alive = _alive;
    _saveManager.SaveCurrentData(minersStateInfo, currentSaveInfo, false, [this, alive] {
        if (!alive.expired())
            TryToGetLeaderboards();
    });
}

bool PlayerData::IsPastTheTutorial() const {
    if (!currentSaveInfo)
        return false;
    if (LargeNumber(currentSaveInfo->investors_coof, currentSaveInfo->investors_magnitude) > LargeNumber())
        return true;
    for (const auto& miner : currentSaveInfo->miners) {
        const auto type = miner ? miner->GetMinerType() : std::nullopt;
        if (!type || !miner->is_active)
            continue;
        if (miner->is_auto || miner->level > 0 || static_cast<int>(*type) > static_cast<int>(MinerType::NEM))
            return true;
    }
    return false;
}

std::int64_t PlayerData::GetLastSaveTime() const {
    // 0 stands for no record loaded, so callers should not read it as a real time.
    return currentSaveInfo ? currentSaveInfo->file_updated_time : 0;
}

} // namespace idlerig
