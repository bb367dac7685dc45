/*
 * Loads a game state from the local file and the server, repairs it, picks one copy, and saves
 * progress to both places. A load runs from RetrieveSaveData through RetrieveLocalSave and the
 * server request to Choose, which holds both copies to the clock and validates the winner.
 * SaveCurrentData does nothing while _canSaveData is false; loads set it. It writes the local file
 * first and then calls Upload, which with UploadEnded keeps one request in flight. Callbacks given
 * to the save controller and the server go through WhileAlive, as they may arrive late.
 */
#include "persistence/SaveManager.h"

#include "engine/Log.h"
#include "engine/ServerTime.h"
#include "numbers/LargeNumber.h"
#include "persistence/PlayerPrefsHelper.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace idlerig {

namespace {

constexpr const char* kWrongPlayerState = "wrong player state";

// Wraps a member callback so it does nothing once the manager is gone.
template <typename F> auto WhileAlive(const std::shared_ptr<bool>& alive, F f) {
    // Holds the flag weakly: a strong copy would keep it alive and the test would always pass. The
    // test is made once, on entry, and does not keep the manager alive while f runs.
    return [weak = std::weak_ptr<bool>(alive), f = std::move(f)](auto&&... args) {
        if (weak.lock())
            f(std::forward<decltype(args)>(args)...);
    };
}

} // namespace

SaveManager::SaveManager(ISaveServer& apiInterface, LocalSaveController& localSaveController,
                         std::vector<MinerSettings> minerSettings)
    : _apiInterface(apiInterface), _localSaveController(localSaveController),
      _minerSettings(std::move(minerSettings)) {}

SaveManager::~SaveManager() = default;

// A new game: one active line with one rig. The save time stays 0, the least a clamped time can
// be, so in Choose the server's copy wins against it.
std::shared_ptr<PlayerSaveInfo> SaveManager::FreshSaveInfo() const {
    auto info = std::make_shared<PlayerSaveInfo>();
    auto first = std::make_shared<MinerSaveInfo>();
    first->miner_type = std::string(
        MinerTypeName(_minerSettings.empty() ? MinerType::Junkcoin : _minerSettings.front().name));
    first->is_active = true;
    first->rig_count = 1;
    info->miners.push_back(std::move(first));
    return info;
}

bool SaveManager::ValidateInfo(PlayerSaveInfo& info) {
    return ValidateInfo(info, PlayerPrefsHelper::IsTutorFinished());
}

namespace {

// Skips null entries. The iterator is const but the line it points to is not, which lets
// ValidateInfo repair that line.
std::vector<std::shared_ptr<MinerSaveInfo>>::const_iterator FirstLine(const PlayerSaveInfo& info) {
    const std::string junkcoin(MinerTypeName(MinerType::Junkcoin));
    return std::find_if(info.miners.begin(), info.miners.end(),
                        [&](const auto& miner) { return miner && miner->miner_type == junkcoin; });
}

bool HasFirstLine(const PlayerSaveInfo& info) {
    return FirstLine(info) != info.miners.end();
}

} // namespace

// Repairs the record in place. It returns false only when the first line is missing, and then
// nothing has been changed.
bool SaveManager::ValidateInfo(PlayerSaveInfo& info, bool tutorFinished) {
    const auto it = FirstLine(info);
    if (it == info.miners.end())
        return false;
    // Until the tutorial is finished, a player without BTC gets 0.2 x 1000^-1, that is 0.0002.
    if (info.btc_coof == 0.0F && !tutorFinished) {
        info.btc_coof = 0.2F;
        info.btc_magnitude = -1;
    }
    if (!(*it)->is_active) {
        (*it)->is_active = true;
        (*it)->rig_count = 1;
    }
    // The lines take the record's save time in place of their own, so that time must be final
    // before this call; Choose runs HoldToClock first.
    for (const auto& miner : info.miners)
        if (miner)
            miner->lastSaveTime = info.file_updated_time;
    return true;
}

namespace {

void ClampAmount(const char* name, float& coefficient, std::int32_t& magnitude) {
    const float oldCoefficient = coefficient;
    const std::int32_t oldMagnitude = magnitude;
    if (!(coefficient > 0.0F)) { // negative, zero or not a number
        coefficient = 0.0F;
        magnitude = 0;
    } else {
        // The limits apply to the form LargeNumber gives the pair, not to the raw saved magnitude.
        const LargeNumber value(coefficient, magnitude);
        if (value.magnitude > SaveManager::MaxMagnitude) {
            coefficient = 1.0F;
            magnitude = SaveManager::MaxMagnitude;
        } else if (value.magnitude < -SaveManager::MaxMagnitude) {
            // An amount that is too small keeps its coefficient and only the magnitude is raised;
            // one that is too large becomes 1 x 1000^MaxMagnitude.
            magnitude = -SaveManager::MaxMagnitude;
            coefficient = static_cast<float>(value.coefficient);
        } else {
            coefficient = static_cast<float>(value.coefficient);
            magnitude = value.magnitude;
            // For example 1000 x 1000^2 is rewritten as 1 x 1000^3.
            if (coefficient >= 1000.0F) { // the float rounds 999.99997 up
                coefficient = 1.0F;
                ++magnitude;
            }
        }
    }
    // Bit-for-bit: a not-a-number coefficient is never equal to itself.
    if (std::memcmp(&coefficient, &oldCoefficient, sizeof coefficient) != 0 || magnitude != oldMagnitude)
        Log::Warning("the saved {} of {} x 1000^{} is held at {} x 1000^{}", name, oldCoefficient,
                     oldMagnitude, coefficient, magnitude);
}

// Callers name Int, since a plain 0 beside a 64-bit value would make deduction fail. low must not
// exceed high.
template <typename Int> void ClampCount(const std::string& name, Int& value, Int low, Int high) {
    const Int old = value;
    value = std::clamp(value, low, high);
    if (value != old)
        Log::Warning("the saved {} of {} is held at {}", name, old, value);
}

} // namespace

void SaveManager::ClampValues(PlayerSaveInfo& info) {
    ClampAmount("BTC balance", info.btc_coof, info.btc_magnitude);
    ClampAmount("USD balance", info.usd_coof, info.usd_magnitude);
    ClampAmount("investors", info.investors_coof, info.investors_magnitude);
    ClampAmount("lifetime BTC", info.lifetime_btc_coof, info.lifetime_btc_magnitude);
    ClampAmount("this run's BTC", info.leaderboard_btc_coof, info.leaderboard_btc_magnitude);
    // A negative id becomes 0. Both name the main game, so the state's name does not change.
    ClampCount<std::int32_t>("event id", info.event_id, 0, std::numeric_limits<std::int32_t>::max());
    // A quarter of the 64-bit range, so the sum or difference of two such times cannot overflow.
    constexpr auto maxTime = std::numeric_limits<std::int64_t>::max() / 4; // far past any clock
    ClampCount<std::int64_t>("save time", info.file_updated_time, 0, maxTime);
    for (const auto& miner : info.miners) {
        if (!miner)
            continue;
        const std::string line = miner->miner_type.empty() ? std::string("blank line") : miner->miner_type;
        ClampCount<std::int32_t>(line + " rig count", miner->rig_count, 0, MaxRigCount);
        ClampCount<std::int32_t>(line + " level", miner->level, 0, MaxUpgradeLevel);
        ClampCount<std::int64_t>(line + " period start", miner->started_at, 0, maxTime);
    }
}

// With no known clock (0 or less) the record is left alone. A save time up to ClockMargin ahead is
// accepted; one beyond that becomes now, as it could otherwise beat a newer copy in Choose.
void SaveManager::HoldToClock(PlayerSaveInfo& info, std::int64_t now) {
    if (now <= 0)
        return;
    if (info.file_updated_time > now + ClockMargin) {
        Log::Warning("the save time {} is past the server's clock ({}); it counts as {}",
                     info.file_updated_time, now, now);
        info.file_updated_time = now;
    }
    // Comes after the save time is settled, because lines are held to it: with a save time of 100,
    // a start of 130 becomes 100 and one of 90 stays.
    for (const auto& miner : info.miners) {
        if (!miner || miner->started_at <= info.file_updated_time)
            continue;
        Log::Warning("the {} period start {} is past its save time; it is held at {}", miner->miner_type,
                     miner->started_at, info.file_updated_time);
        miner->started_at = info.file_updated_time;
    }
}

namespace {

// Counts active lines only. The sum is 64 bits wide because several 32-bit counts together may not
// fit in 32.
std::int64_t TotalRigs(const PlayerSaveInfo& info) {
    std::int64_t rigs = 0;
    for (const auto& miner : info.miners)
        if (miner && miner->is_active)
            rigs += std::max(miner->rig_count, 0);
    return rigs;
}

} // namespace

// One lower figure is enough: more lifetime BTC but 5 rigs against 6 gives true, while equal
// figures give false. Amounts are compared as LargeNumber because coefficients alone mislead: 2 x
// 1000^3 is more than 900 x 1000^2.
bool SaveManager::HoldsLessProgress(const PlayerSaveInfo& replacement, const PlayerSaveInfo& record) {
    const LargeNumber lifetime(replacement.lifetime_btc_coof, replacement.lifetime_btc_magnitude);
    const LargeNumber investors(replacement.investors_coof, replacement.investors_magnitude);
    return lifetime < LargeNumber(record.lifetime_btc_coof, record.lifetime_btc_magnitude) ||
           investors < LargeNumber(record.investors_coof, record.investors_magnitude) ||
           TotalRigs(replacement) < TotalRigs(record);
}

// SaveCurrentData takes the file name from the record's own id, so a record loaded for one state
// but naming another would be saved over that other state.
void SaveManager::NameTheState(PlayerSaveInfo& info, const std::string& stateName) {
    if (info.CurrentStateName() == stateName)
        return;
    std::int32_t eventId = 0;
    if (stateName != "default") {
        const auto* end = stateName.data() + stateName.size();
        // The whole name must be a number: "12x" stops at the x. One too big for 32 bits leaves
        // eventId at 0 and is refused by the same test.
        if (std::from_chars(stateName.data(), end, eventId).ptr != end || eventId <= 0)
            return; // not a state name the game makes; the record keeps its own
    }
    Log::Warning("the save loaded for the state {} names the state {}; it is made to name {}", stateName,
                 info.CurrentStateName(), stateName);
    info.event_id = eventId;
}

void SaveManager::RetrieveLocalSave(const std::string& stateName,
                                    std::function<void(std::shared_ptr<PlayerSaveInfo>, bool)> onLoaded) {
    // Used when the file cannot be loaded or fails validation. The false tells the caller that no
    // file stands behind the record.
    auto useFresh = [this, onLoaded]() {
        Log::Info("create empty save file");
        _canSaveData = true;
        onLoaded(FreshSaveInfo(), false);
    };
    _localSaveController.LoadSaveFile(
        stateName,
        WhileAlive(_alive,
                   [this, stateName, onLoaded, useFresh](std::shared_ptr<PlayerSaveInfo> record) {
                       Log::Info("Local Save retrive Done");
                       ClampValues(*record);
                       if (!ValidateInfo(*record)) {
                           Log::Error("local save rejected: {}", kWrongPlayerState);
                           // The rejected file is moved away before the fresh record is handed
                           // out, since a later save of this state would replace it.
                           _localSaveController.KeepAside(stateName, kWrongPlayerState,
                                                          WhileAlive(_alive, useFresh));
                           return;
                       }
                       _canSaveData = true;
                       onLoaded(std::move(record), true);
                   }),
        WhileAlive(_alive, [useFresh](const std::string&) { useFresh(); }));
}

// Reads the local copy, then the server's, then the clock if a reader is given. A failed server
// request fails the load even when a local file was read.
void SaveManager::RetrieveSaveData(const std::string& eventId, SaveCallback onSuccess,
                                   FailureCallback onFailure, ClockReader readServerClock) {
    Log::Info("GAME STATE: get state {}", eventId);
    RetrieveLocalSave(eventId, [this, eventId, onSuccess, onFailure,
                                readServerClock](std::shared_ptr<PlayerSaveInfo> local, bool localFromFile) {
        _apiInterface.GetPlayerEventState(
            eventId,
            WhileAlive(_alive,
                       [this, eventId, local, localFromFile, onSuccess, onFailure,
                        readServerClock](std::shared_ptr<PlayerSaveInfo> server) {
                           // An empty record has save time 0, so a local file with a later time
                           // beats it.
                           if (!server)
                               server = std::make_shared<PlayerSaveInfo>();
                           ClampValues(*server);
                           // Against a fresh record the server's copy wins whatever the clock says:
                           // one that cannot be played fails the load at once.
                           if (!localFromFile && !HasFirstLine(*server)) {
                               Log::Error("{}", kWrongPlayerState);
                               if (onFailure)
                                   onFailure(kWrongPlayerState);
                               return;
                           }
                           auto choose = WhileAlive(_alive, [=, this] {
                               Choose(eventId, local, localFromFile, server, onSuccess, onFailure);
                           });
                           // Choose reads ServerTime, so the reader runs first and gets choose as
                           // its continuation.
                           if (readServerClock)
                               readServerClock(choose);
                           else
                               choose();
                       }),
            WhileAlive(_alive, [onFailure](const std::string& message) {
                Log::Error("ERROR RETRIEVING STATE {}", message);
                if (onFailure)
                    onFailure("ERROR RETRIEVING STATE " + message);
            }));
    });
}

// Keeps the newer copy (a tie goes to the server) with the server's owned boosters. A local file
// that loses to a copy with less progress is kept aside before anything can write over it.
void SaveManager::Choose(const std::string& eventId, std::shared_ptr<PlayerSaveInfo> local,
                         bool localFromFile, std::shared_ptr<PlayerSaveInfo> server,
                         const SaveCallback& onSuccess, const FailureCallback& onFailure) {
    const std::int64_t now = ServerTime::UtcNowTotalSeconds;
    HoldToClock(*server, now);
    HoldToClock(*local, now);
    // With times 500 and 500 the server's copy is taken; with 500 on the server and 501 locally,
    // the local one.
    auto chosen = server->file_updated_time >= local->file_updated_time ? server : local;
    chosen->available_boosters = server->available_boosters;
    NameTheState(*chosen, eventId);
    if (!ValidateInfo(*chosen)) {
        Log::Error("{}", kWrongPlayerState);
        if (onFailure)
            onFailure(kWrongPlayerState);
        return;
    }
    // Saving is allowed before onSuccess runs, so that callback may already save.
    auto hand = [this, chosen, onSuccess] {
        _canSaveData = true;
        if (onSuccess)
            onSuccess(chosen);
    };
    // A fresh local record has no file to keep, hence localFromFile. onSuccess waits for
    // KeepReplaced, so the game gets no record to save before the old file has been dealt with.
    if (chosen == server && localFromFile && HoldsLessProgress(*server, *local)) {
        _localSaveController.KeepReplaced(eventId, WhileAlive(_alive, hand));
        return;
    }
    hand();
}

// onDone runs only after this record's upload succeeds: not when the save is refused here, when
// the upload fails or when a newer save replaces it in the queue. The given lines are modified, as
// position and save time are written into them.
void SaveManager::SaveCurrentData(std::vector<std::shared_ptr<MinerSaveInfo>> minerSaveInfos,
                                  std::shared_ptr<PlayerSaveInfo> currentSaveInfo, bool /*shouldLocal*/,
                                  std::function<void()> onDone) {
    if (!_canSaveData || !currentSaveInfo)
        return;

    // Local copy. It holds the generators' states too, so an upload that fails loses nothing.
    currentSaveInfo->file_updated_time = ServerTime::UtcNowTotalSeconds;
    // Copying the record copies only the pointers to its lines, so the lines are rebuilt as
    // separate objects from the given list, without null entries.
    auto localCopy = std::make_shared<PlayerSaveInfo>(*currentSaveInfo);
    localCopy->miners.clear();
    for (const auto& miner : minerSaveInfos)
        if (miner)
            localCopy->miners.push_back(std::make_shared<MinerSaveInfo>(*miner));
    _localSaveController.SaveProgress(currentSaveInfo->CurrentStateName(), localCopy->ToJson());
    _lastSaved = std::move(localCopy);

    // Server copy.
    currentSaveInfo->miners = std::move(minerSaveInfos);
    currentSaveInfo->file_updated_time = ServerTime::UtcNowTotalSeconds;
    for (std::size_t i = 0; i < currentSaveInfo->miners.size(); ++i) {
        if (!currentSaveInfo->miners[i])
            continue;
        // The index counts null entries: in a list of A, null, B, the last gets position 2.
        currentSaveInfo->miners[i]->position = static_cast<std::int32_t>(i);
        currentSaveInfo->miners[i]->lastSaveTime = currentSaveInfo->file_updated_time;
    }
    // The live record may change while the upload runs or waits, so a snapshot is sent.
    Upload(Snapshot(*currentSaveInfo), std::move(onDone));
}

// A copy of the record that later changes of the live record (and of its lines) do not reach.
std::shared_ptr<const PlayerSaveInfo> SaveManager::Snapshot(const PlayerSaveInfo& info) {
    auto copy = std::make_shared<PlayerSaveInfo>(info);
    for (auto& miner : copy->miners)
        if (miner)
            miner = std::make_shared<MinerSaveInfo>(*miner);
    return copy;
}

// One upload is in flight at a time; a save made meanwhile waits as the newest of its state, and
// an older one still waiting is dropped: the newer record holds all it held.
void SaveManager::Upload(std::shared_ptr<const PlayerSaveInfo> record, std::function<void()> onDone) {
    // If B and then C of one state are saved during an upload, only C stays waiting and B's onDone
    // is dropped with it. Each state has its own entry.
    if (_uploading) {
        const auto state = record->CurrentStateName();
        if (_waitingUploads.contains(state))
            Log::Info("an older upload of {} is dropped for a newer one", state);
        _waitingUploads[state] = PendingUpload{std::move(record), std::move(onDone)};
        return;
    }
    _uploading = true;
    _apiInterface.SavePlayersState(record,
                                   WhileAlive(_alive,
                                              [this, onDone](const std::string&) {
                                                  Log::Info("data saved");
                                                  // Comes before onDone, so a save made there does not
                                                  // wait for an upload that is already over.
                                                  UploadEnded();
                                                  if (onDone)
                                                      onDone();
                                              }),
                                   WhileAlive(_alive, [this](const std::string& message) {
                                       Log::Error("state upload failed: {}", message);
                                       // The failed record is not sent again; the next waiting one
                                       // goes out.
                                       UploadEnded();
                                   }));
}

void SaveManager::UploadEnded() {
    // Cleared before Upload is called, which would otherwise put the record back among the waiting
    // ones with no request running to release it.
    _uploading = false;
    if (_waitingUploads.empty())
        return;
    // One state is sent per call; the others follow as each upload ends.
    auto next = _waitingUploads.extract(_waitingUploads.begin());
    Upload(std::move(next.mapped().record), std::move(next.mapped().onDone));
}

} // namespace idlerig
